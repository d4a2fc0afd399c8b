/*
 * Decides which rows are offered for the typed text and what taking one does. Typed defers to
 * Offer, which builds the rows from the caller's action and the word list of the given code; a
 * list not yet in memory is made by a job, and its arrival runs Offer again. The key methods
 * return whether they used the key, so the caller can pass on the rest.
 */
#include "ui/search/offers_presenter.h"

#include <algorithm>

#include "core/errors/uncaught.h"
#include "core/search/typed_word.h"

namespace pv::ui::search {

// A comma goes before a digit when the digits left, itself included, are a multiple of three:
// 1234567 becomes 1,234,567, while 120 stays whole because the first digit is exempt.
std::string CountText(int count) {
    std::string digits = std::to_string(count);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

OffersPresenter::OffersPresenter(OffersViewRole& view, ListMaker make) : view_(view), make_(std::move(make)) {}

OffersPresenter::~OffersPresenter() = default;

void OffersPresenter::Prepare(const std::string& code) {
    if (code.empty() || lists_.count(code) || making_.count(code) || failed_.count(code)) return;
    making_.insert(code);
    jobs_.Start([make = make_, code](JobContext&) { return make(code); },
                [this, code](JobResult<pv::search::WordList> result) {
                    making_.erase(code);
                    if (!result.Ok()) {
                        // Not tried again this run: the box works on without offers.
                        failed_.insert(code);
                        LogNote("the words of " + code + " could not be read: " + result.Failure().message);
                        return;
                    }
                    Keep(code, std::move(result.Value()));
                    // Offer reads the text afresh, so typing done while the list was being made
                    // counts; a Close or a change of code in between leaves the list stored but
                    // unshown.
                    if (waiting_ && code == code_) Offer(code);
                });
}

// The front of used_ is the list unused for longest and goes first: after A, B and another use of
// A, B is dropped before A.
void OffersPresenter::Keep(const std::string& code, pv::search::WordList list) {
    lists_[code] = std::make_shared<const pv::search::WordList>(std::move(list));
    Used(code);
    while (lists_.size() > MAX_LISTS && !used_.empty()) {
        lists_.erase(used_.front());
        used_.erase(used_.begin());
    }
}

void OffersPresenter::Used(const std::string& code) {
    std::erase(used_, code);
    used_.push_back(code);
}

void OffersPresenter::Typed(const std::string& code) {
    // The count of closes is taken now and compared later, so a Close in between cancels this
    // offer.
    view_.AfterChange([this, code, closes = closes_] {
        if (closes == closes_) Offer(code);
    });
}

void OffersPresenter::Offer(const std::string& code) {
    code_ = code;
    const std::string text = view_.TypedText();
    if (!view_.InsertionAtEnd()) return Close();
    rows_.clear();
    chosen_ = -1;
    if (actions_) {
        if (auto action = actions_(text)) {
            action->kind = OfferRow::Kind::Action;
            if (action->chosenFirst) chosen_ = 0;
            rows_.push_back(std::move(*action));
        }
    }
    waiting_ = false;
    if (auto typed = pv::search::WordBeingTyped(text)) {
        auto list = lists_.find(code);
        if (list == lists_.end()) {
            waiting_ = true;
            Prepare(code);
        } else {
            Used(code);
            for (auto& word : list->second->Complete(typed->word, MAX_WORDS)) {
                OfferRow& row = rows_.emplace_back();
                row.text = std::move(word.word);
                row.note = CountText(word.count);
            }
        }
    }
    // Not through Close, which would clear waiting_ and keep a list still being made from bringing
    // up its words.
    if (rows_.empty()) {
        if (shown_) view_.CloseOffers();
        shown_ = false;
        return;
    }
    Show();
}

void OffersPresenter::Show() {
    shown_ = true;
    view_.ShowOffers(rows_, chosen_);
}

bool OffersPresenter::Down() {
    if (!shown_) return false;
    // The last row holds the choice, yet the key still counts as used.
    if (chosen_ + 1 < int(rows_.size())) ++chosen_;
    Show();
    return true;
}

bool OffersPresenter::Up() {
    if (!shown_) return false;
    // Up from the first row chooses none: Enter searches again.
    if (chosen_ >= 0) --chosen_;
    Show();
    return true;
}

bool OffersPresenter::Take() {
    if (!shown_ || chosen_ < 0) return false;
    TakeRow(chosen_);
    return true;
}

bool OffersPresenter::Escape() {
    if (!shown_) return false;
    Close();
    return true;
}

void OffersPresenter::TakeRow(int index) {
    if (!shown_ || index < 0 || index >= int(rows_.size())) return;
    // Copied because Close empties rows_.
    OfferRow row = rows_[std::size_t(index)];
    Close();
    if (row.kind == OfferRow::Kind::Action) {
        if (row.run) row.run();
        return;
    }
    const std::string text = pv::search::TakeWord(view_.TypedText(), row.text);
    view_.ReplaceTypedText(text);
    if (onTaken) onTaken(text);
}

void OffersPresenter::Close() {
    // Counted even when nothing is shown, since a deferred offer may still be on its way.
    ++closes_;
    waiting_ = false;
    rows_.clear();
    chosen_ = -1;
    if (!shown_) return;
    shown_ = false;
    view_.CloseOffers();
}

}  // namespace pv::ui::search
