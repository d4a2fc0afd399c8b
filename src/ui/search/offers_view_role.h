// What the presenter of the words offered as a query is typed asks of the search box and of the
// pop-up list under it; the search window implements it, tests use a fake.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pv::ui::search {

// A row of the pop-up: an edition's word with its count, or an action (open what the typed text
// names) that a caller puts first.
struct OfferRow {
    enum class Kind { Word, Action };
    Kind kind = Kind::Word;
    std::string text;  // the word, or what the action does
    std::string note;  // shown at the row's right: a word's count
    // An action row: what Enter, Tab or a click on it does.
    std::function<void()> run;
    // An action row chosen as soon as it is offered: Enter runs it (Up or Escape, then Enter,
    // still searches).
    bool chosenFirst = false;
};

class OffersViewRole {
public:
    virtual ~OffersViewRole() = default;
    // The search box's text, and whether its insertion point is at the end (where words are
    // offered: a word is offered for the word being typed, not for one the reader went back to).
    virtual std::string TypedText() const = 0;
    virtual bool InsertionAtEnd() const = 0;
    // Runs `call` once the box has settled a change of its text (GTK tells of the change before it
    // moves the insertion point past what was typed), while the box still has the focus.
    virtual void AfterChange(std::function<void()> call) = 0;
    // The box shows `text` with the insertion point at its end; the focus stays in the box.
    virtual void ReplaceTypedText(const std::string& text) = 0;
    // The pop-up under the box shows `rows`, `chosen` marked (-1: none); it never takes the focus.
    virtual void ShowOffers(const std::vector<OfferRow>& rows, int chosen) = 0;
    virtual void CloseOffers() = 0;
};

// A view without a pop-up (a search window's stand-in in tools): nothing is offered.
class NoOffersView : public OffersViewRole {
public:
    std::string TypedText() const override { return {}; }
    bool InsertionAtEnd() const override { return true; }
    void AfterChange(std::function<void()>) override {}
    void ReplaceTypedText(const std::string&) override {}
    void ShowOffers(const std::vector<OfferRow>&, int) override {}
    void CloseOffers() override {}
};

}  // namespace pv::ui::search
