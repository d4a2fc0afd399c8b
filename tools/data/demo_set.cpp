/*
 * Makes up a small corpus in memory and writes the databases of the demo from it. One
 * pseudo-random sequence supplies each choice of word, sentence length, speech, variant and page
 * length, so the order of the draws is part of the result: one draw added or moved changes the
 * text after it. The books are built as token streams like those of parsed sources and are
 * assembled into the pivot edition before the writers run.
 */
#include "demo_set.h"

#include <cstdint>

#include "dictionaries.h"
#include "editions.h"
#include "item_starts.h"
#include "loose_indexes.h"

namespace pv::data {

namespace {
const char* const WORDS[] = {"dhamma", "buddha",  "bhikkhu", "nibbāna",   "sīla",   "samādhi",  "paññā",   "sati",
                             "saṅgha", "mettā",   "karuṇā",  "dukkha",    "anicca", "anattā",   "magga",   "phala",
                             "jhāna",  "citta",   "kāya",    "vedanā",    "saññā",  "saṅkhāra", "viññāṇa", "rūpa",
                             "kusala", "akusala", "bhagavā", "tathāgata", "ānanda", "sāvatthi", "ṭhāna",   "ñāṇa",
                             "puñña",  "dāna",    "sacca",   "khandha"};

// A fixed linear congruential sequence: the same set on every machine.
class Sequence {
public:
    // The product wraps modulo 2^32 by unsigned arithmetic. The low eight bits are dropped because
    // in such a generator they repeat after a few steps. The result lies in 0 to bound - 1, and
    // bound must not be 0.
    std::uint32_t Next(std::uint32_t bound) {
        state_ = state_ * 1664525u + 1013904223u;
        return (state_ >> 8) % bound;
    }

private:
    std::uint32_t state_ = 20261215u;
};

// Gives 6 to 14 words, and closes with a space so that sentences can be joined as they are.
std::string Sentence(Sequence& seq) {
    std::string s;
    int n = 6 + int(seq.Next(9));
    for (int i = 0; i < n; ++i) {
        if (i) s += ' ';
        s += WORDS[seq.Next(sizeof WORDS / sizeof *WORDS)];
        if (seq.Next(7) == 0) s += "ṃ";
    }
    return s + ". ";
}

struct DemoBook {
    const char* file;
    const char* name;
    int volume;     // Siam volume
    int items;      // numbered paragraphs
    int restartAt;  // item index where the numbering restarts (a second sub-volume), 0: none
};
const DemoBook BOOKS[] = {
    {"v1m", "pārājikapāḷi", 1, 40, 0},          {"v2m", "pācittiyapāḷi", 2, 40, 0},
    {"d1m", "sīlakkhandhavaggapāḷi", 9, 60, 0}, {"d2m", "mahāvaggapāḷi", 10, 60, 30},
    {"y1m", "dhammasaṅgaṇīpāḷi", 34, 40, 0},    {"y2m", "vibhaṅgapāḷi", 35, 40, 0},
};
}  // namespace

Corpus MakeDemoCorpus() {
    Corpus corpus;
    corpus.demo = true;
    Sequence seq;
    int id = 1;
    for (const auto& b : BOOKS) {
        Book book;
        book.file = b.file;
        book.name = std::string(b.name) + " (demo)";
        // The first letter of the file decides: "v1m" gives 0, "y1m" gives 2, and "d1m" falls
        // through to 1.
        book.basket = b.file[0] == 'v' ? 0 : b.file[0] == 'y' ? 2 : 1;
        int page = 1;
        std::size_t onPage = 0;
        // The first page break stands before the heading, so no text of the book lies outside a
        // page.
        book.tokens.push_back({Token::PageBreak, "", false, false, {}, 0, b.volume, page});
        Token heading{Token::Paragraph};
        heading.heading = true;
        heading.id = id++;
        heading.level = 1;  // the book
        book.tokens.push_back(heading);
        book.tokens.push_back({Token::Text, book.name});
        int item = 0;
        for (int i = 0; i < b.items; ++i) {
            // With restartAt 30, as in "d2m", indexes 0 to 29 get items 1 to 30, index 30 gets
            // item 1 again and index 59 gets item 30. A restartAt of 0 leaves the count running.
            item = (b.restartAt && i == b.restartAt) ? 1 : item + 1;
            if (i % 10 == 0) {
                Token h{Token::Paragraph};
                h.heading = true;
                h.id = id++;
                h.level = 4;  // a vagga
                book.tokens.push_back(h);
                book.tokens.push_back({Token::Text, "vagga " + std::to_string(i / 10 + 1)});
            }
            Token para{Token::Paragraph};
            para.items = {item};
            para.id = id++;
            book.tokens.push_back(para);
            int sentences = 3 + int(seq.Next(4));
            for (int s = 0; s < sentences; ++s) {
                // Drawn before the sentence, whose own draws come next in the sequence.
                bool speech = seq.Next(3) == 0;
                std::string text = Sentence(seq);
                if (speech) text = "“" + text + "” ";
                book.tokens.push_back({Token::Text, text, speech});
                onPage += text.size();
                if (seq.Next(5) == 0)
                    book.tokens.push_back({Token::Variant, std::string(WORDS[seq.Next(10)]) + " (sī.)"});
                // Pages end only between sentences, so a page runs somewhat past 1200 bytes of
                // sentence text and a paragraph may continue on the next one. Headings and
                // variants are not counted.
                if (onPage > 1200) {
                    book.tokens.push_back({Token::PageBreak, "", false, false, {}, 0, b.volume, ++page});
                    onPage = 0;
                }
            }
        }
        corpus.books.push_back(std::move(book));
    }
    AssemblePivot(corpus);
    return corpus;
}

void WriteDemoSet(const std::filesystem::path& out) {
    Corpus corpus = MakeDemoCorpus();
    // The argument is evaluated first, so the editions are written before the item starts that
    // come from them.
    WriteItemStarts(out, WriteEditions(corpus, out).itemStarts);
    WriteLooseIndexes(out);
    WriteDemoDictionaries(out);
}

}  // namespace pv::data
