/*
 * Walks JSON text once by recursive descent and reports its numbers without building a document.
 * Value descends through objects, keeping the keys of the open ones in keys_; at anything else it
 * collects the numbers into numbers_ and calls the callback. Both vectors are reused from leaf to
 * leaf, so the callback must copy what it wants to keep. An error is thrown in the middle of the
 * walk, after earlier leaves have been handed over.
 */
#include "core/catalogue/number_tree.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace pv {

namespace {
class Reader {
public:
    Reader(std::string_view text, const NumberLeaf& leaf) : s_(text), leaf_(leaf) {}

    void Document() {
        Value();
        Space();
        if (pos_ != s_.size()) Fail("text after the document");
    }

private:
    [[noreturn]] void Fail(const char* why) const {
        throw std::runtime_error(std::string("JSON: ") + why + " at offset " + std::to_string(pos_));
    }
    void Space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
            ++pos_;
    }
    char Peek() {
        Space();
        if (pos_ >= s_.size()) Fail("unexpected end");
        return s_[pos_];
    }
    void Expect(char c) {
        if (Peek() != c) Fail("unexpected character");
        ++pos_;
    }

    // A key: a quoted whole number.
    int Key() {
        Expect('"');
        auto end = s_.find('"', pos_);
        if (end == std::string_view::npos) Fail("unterminated key");
        int value = 0;
        // The end pointer must reach the closing quote: "12" gives 12, while "12a" and an empty
        // key fail.
        auto [ptr, ec] = std::from_chars(s_.data() + pos_, s_.data() + end, value);
        if (ec != std::errc() || ptr != s_.data() + end) Fail("key is not a whole number");
        pos_ = end + 1;
        return value;
    }

    int Number() {
        Space();
        int whole = 0;
        auto [end, error] = std::from_chars(s_.data() + pos_, s_.data() + s_.size(), whole);
        // A whole number counts here only when another character follows it, so 12 before a comma
        // takes this path. A number that ends the text is parsed again below, as 1.9 is, whose
        // fraction is then cut off to give 1.
        if (error == std::errc() && end < s_.data() + s_.size() && *end != '.' && *end != 'e' && *end != 'E') {
            pos_ = std::size_t(end - s_.data());
            return whole;
        }
        double value = 0;  // a numeric value written with a fraction or exponent
        auto [ptr, ec] = std::from_chars(s_.data() + pos_, s_.data() + s_.size(), value);
        if (ec != std::errc()) Fail("not a number");
        pos_ = std::size_t(ptr - s_.data());
        return int(value);
    }

    // Every array or object entered; damaged files of deep nesting end here, not in the stack.
    struct Level {
        Level(Reader& r) : r(r) {
            if (++r.depth_ > MAX_DEPTH) r.Fail("nested too deeply");
        }
        ~Level() { --r.depth_; }
        Reader& r;
    };

    void Numbers(std::vector<int>& out) {  // an array, nested arrays flattened
        Level level(*this);
        Expect('[');
        if (Peek() == ']') {
            ++pos_;
            return;
        }
        while (true) {
            // After a comma a value must follow: [1,] fails in Number, while [] has returned
            // above.
            if (Peek() == '[')
                Numbers(out);
            else
                out.push_back(Number());
            char c = Peek();
            ++pos_;
            if (c == ']') return;
            if (c != ',') Fail("expected , or ]");
        }
    }

    void Value() {
        char c = Peek();
        if (c == '{') {
            Level level(*this);
            ++pos_;
            if (Peek() == '}') {
                ++pos_;
                return;
            }
            while (true) {
                // The key stays on the path while its value is read, so {"1":{"2":[3,[4,5]]}}
                // calls the callback with keys 1, 2 and numbers 3, 4, 5.
                keys_.push_back(Key());
                Expect(':');
                Value();
                keys_.pop_back();
                char d = Peek();
                ++pos_;
                if (d == '}') return;
                if (d != ',') Fail("expected , or }");
            }
        }
        numbers_.clear();
        if (c == '[')
            Numbers(numbers_);
        else
            numbers_.push_back(Number());
        leaf_(keys_, numbers_);
    }

    std::string_view s_;
    const NumberLeaf& leaf_;
    std::size_t pos_ = 0;
    int depth_ = 0;
    std::vector<int> keys_, numbers_;
    static constexpr int MAX_DEPTH = 64;
};
}  // namespace

void ReadNumberTree(std::string_view json, const NumberLeaf& leaf) { Reader(json, leaf).Document(); }

}  // namespace pv
