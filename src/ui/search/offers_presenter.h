// The words offered as a query is typed: while the reader types in the search box, a pop-up list
// under it offers the edition's words that begin with the word being typed, most frequent first,
// each with its count; Down and Up choose one, Enter, Tab or a click takes it, Escape closes the
// list. An edition's words are read once, off the UI thread, when the edition is chosen or first
// typed in; until then nothing is offered and typing goes on as without the list. A caller may put
// an action row first (open what the typed text names).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/search/word_list.h"
#include "core/threads/window_jobs.h"
#include "ui/search/offers_view_role.h"

namespace pv::ui::search {

class OffersPresenter {
public:
    // The row put before the words for a typed text (an action on a reference); none when the
    // text is not for it. Asked at each change of the text, on the UI thread.
    using ActionSource = std::function<std::optional<OfferRow>(const std::string& typed)>;
    // How an edition's word list is made, on a worker.
    using ListMaker = std::function<pv::search::WordList(const std::string& code)>;

    // The most words offered at once.
    static constexpr std::size_t MAX_WORDS = 10;
    // The most editions whose lists are kept (about 11 MB each on the full data set); the one
    // typed in least recently goes first.
    static constexpr std::size_t MAX_LISTS = 4;

    explicit OffersPresenter(OffersViewRole& view, ListMaker make = &pv::search::WordList::OfEdition);
    ~OffersPresenter();
    OffersPresenter(const OffersPresenter&) = delete;
    OffersPresenter& operator=(const OffersPresenter&) = delete;

    void SetActionSource(ActionSource source) { actions_ = std::move(source); }
    // A word was taken: the box's new text.
    std::function<void(const std::string& text)> onTaken;

    // Starts making the edition's word list unless it is made, being made, or failed.
    void Prepare(const std::string& code);
    // The box's text changed (the reader typed) while the edition `code` is chosen: the words
    // are offered once the box has settled the change, unless the list was closed meanwhile (a
    // search started).
    void Typed(const std::string& code);

    // The keys of the box; each returns whether it used the key (when not, the box has it as it
    // would without the list: Enter with no row chosen searches, Tab moves on).
    bool Down();
    bool Up();
    bool Take();  // Enter or Tab: the chosen row
    bool Escape();
    // A click on row `index`.
    void TakeRow(int index);
    // The box lost the focus, the window moved or the search started.
    void Close();

    bool Shown() const { return shown_; }
    const std::vector<OfferRow>& Rows() const { return rows_; }
    int Chosen() const { return chosen_; }
    // Whether the edition's list is made, and whether one is being made.
    bool Ready(const std::string& code) const { return lists_.count(code) > 0; }
    bool Busy() const { return jobs_.Running() > 0; }

private:
    void Offer(const std::string& code);
    void Show();
    void Keep(const std::string& code, pv::search::WordList list);
    void Used(const std::string& code);

    OffersViewRole& view_;
    ListMaker make_;
    ActionSource actions_;
    std::map<std::string, std::shared_ptr<const pv::search::WordList>> lists_;
    std::vector<std::string> used_;  // the editions of lists_, least recently typed in first
    std::set<std::string> making_, failed_;
    std::string code_;      // the edition of the latest typing
    bool waiting_ = false;  // typed while its list was being made: offered once it is made
    std::vector<OfferRow> rows_;
    int chosen_ = -1;
    bool shown_ = false;
    unsigned closes_ = 0;  // counts Close: a change settled after it offers nothing
    WindowJobs jobs_;      // last: its workers end before the rest goes
};

// A count as the list shows it, with thousands separated ("12,345").
std::string CountText(int count);

}  // namespace pv::ui::search
