/*
 * Turns a parsed corpus into one database per edition, together with the shared lookup tables and
 * contents that point into them. A single Builder runs the editions one after another: each takes
 * the pivot volumes, or the books for the two script editions, cuts their tokens into pages,
 * renders the pages and writes rows, while names, item pages, page maps and counts gather in the
 * members. The order of the runs matters, because the first edition records where pivot paragraphs
 * begin, the passages take their references from that, and two later editions are put together
 * from the passages. The tables and contents are saved after the last edition.
 */
#include "editions.h"

#include <algorithm>
#include <set>

#include "contents.h"
#include "core/catalogue/constants.h"
#include "core/catalogue/database_layouts.h"
#include "core/catalogue/resource_tables.h"
#include "core/utils/strings.h"
#include "db_writer.h"
#include "pages.h"
#include "script.h"

namespace pv::data {

namespace fs = std::filesystem;

namespace {

// Page sizes (bytes of source text) of the editions with their own pagination.
constexpr std::size_t THAI_PAGE = 1800, MC_PAGE = 1500, MS_PAGE = 1700, DV_PAGE = 1600, MM_PAGE = 1500, VN_PAGE = 1600,
                      ROMAN_PAGE = 2000;

const char* const THAI_BASKETS[3] = {"วินยปิฏเก", "สุตฺตนฺตปิฏเก", "อภิธมฺมปิฏเก"};

std::string Thai(long n) { return RomanToThai(std::to_string(n)); }

// Trailing spaces and line breaks only.
std::string Trim(const std::string& s) { return TrimRight(s, " \n"); }

// The whole build's state: tables filled as the editions are written.
class Builder {
public:
    // Keeps the corpus by reference, so the corpus must outlive the builder. WriteEditions uses
    // the builder as a temporary within one call, which meets this.
    Builder(const Corpus& corpus, const fs::path& out) : corpus_(corpus), out_(out), contents_(corpus) {}

    // Meant for one call per builder: the passages, the volume sets and the report are not cleared
    // between runs, so a second call would count the pages twice.
    BuildReport Run() {
        Pali();
        PaliNew();
        ThaiRoyal();
        MahaChula();
        Supreme();
        Dorvan();
        MahaMakut();
        Vinaya();
        Passages();
        PocketBook();
        FiveBooks();
        Scripts();
        tables_.Save(out_);
        contents_.Save(out_);
        return report_;
    }

private:
    // A paragraph without a pivot position counts as sub-volume 1, so its items still get a usable
    // key.
    int PivotSub(const Token& t) const {
        auto it = corpus_.pivotOfParagraph.find(t.id);
        return it == corpus_.pivotOfParagraph.end() ? 1 : it->second.sub;
    }
    // The callback holds this builder's pointer, so a renderer must not outlive the builder.
    // Scripts() makes its own renderers instead, because there the sub-volumes are counted along
    // the way and not looked up.
    PageRenderer Renderer(RenderOptions options) {
        return PageRenderer(options, [this](const Token& t) { return PivotSub(t); });
    }

    // A volume without a recorded name yields the basket name and a trailing space. The demo mark
    // is taken out before the change of script, since it would otherwise be converted along with
    // the name, and a demo corpus gets a Thai label in front instead.
    std::string PivotName(int volume) {
        auto it = corpus_.pivotNames.find(volume);
        std::string roman = it == corpus_.pivotNames.end() ? "" : it->second;
        // 7 is the length of " (demo)" with its leading space. The search runs again after each
        // cut, so a joined name such as "X (demo), Y (demo)" becomes "X, Y".
        for (auto at = roman.find(" (demo)"); at != std::string::npos; at = roman.find(" (demo)")) roman.erase(at, 7);
        std::string name = RomanToThai(roman);
        std::string label = corpus_.demo ? "[ตัวอย่าง] " : "";
        return label + THAI_BASKETS[BasketOfPivotVolume(volume)] + " " + name;
    }

    // Gathers pages per item until FlushItems(), because an item number can begin on more than one
    // page and its list is put in the table whole: an item begun on pages 3 and 7 ends as {3, 7}.
    // The volume is the edition's own number, which may differ from the pivot's.
    void Items(const std::string& key, int volume, int page, const PageOut& out) {
        for (const auto& ref : out.items) pending_[key][PackKey(volume, ref.sub, ref.item)].push_back(page);
    }
    // Must run after an edition's last page. Clearing the map keeps the next edition from putting
    // these entries a second time.
    void FlushItems() {
        for (auto& [key, entries] : pending_)
            for (auto& [k, pages] : entries) tables_.bookItems[key].Put(k, pages);
        pending_.clear();
    }

    void Starts(const std::string& code, int volume, int page, const PageOut& out) {
        for (const auto& ref : out.items) report_.itemStarts[code].push_back({volume, page, ref.item, ref.offset});
    }

    // Call once per page row. The volume count is the size of a set, so a volume counts once
    // however many pages it has, and one without pages does not count.
    void Count(const std::string& code, int volume) {
        report_.pages[code]++;
        volumes_[code].insert(volume);
        report_.volumes[code] = int(volumes_[code].size());
    }

    // Pivot pages, gaps in the anchors filled with empty pages so that a volume's pages run
    // from 1 without holes.
    std::vector<std::pair<int, Tokens>> PivotPages(const Tokens& tokens) {
        auto pages = PagesAtBreaks(tokens);
        std::vector<std::pair<int, Tokens>> full;
        // Traced on page numbers 1, 2, 2, 5: the second 2 is below the expected 3 and joins page
        // 2, then 3 and 4 are added empty before 5, giving 1, 2, 3, 4, 5. A number that goes
        // backwards is joined in the same way.
        for (auto& [page, toks] : pages) {
            int next = full.empty() ? 1 : full.back().first + 1;
            if (page < next) {  // a repeated page: its text joins the page before
                // A first page numbered below 1 has no page before it to join, so its tokens are
                // left out.
                if (!full.empty()) full.back().second.insert(full.back().second.end(), toks.begin(), toks.end());
                continue;
            }
            while (next < page) full.emplace_back(next++, Tokens{});
            full.emplace_back(page, std::move(toks));
        }
        return full;
    }

    void Pali() {
        DbWriter db(out_, LayoutOf("pali"));
        long id = 0;
        for (const auto& [volume, tokens] : corpus_.pivot) {
            auto render = Renderer({});
            tables_.bookNames["pali_" + std::to_string(volume)] = PivotName(volume);
            // The empty filler pages get rows and are counted like the others, so the row numbers
            // within a volume stay unbroken.
            for (const auto& [page, toks] : PivotPages(tokens)) {
                PageOut p = render.Render(toks);
                db.Row({++id, volume, page, p.ItemsText(), p.content});
                contents_.Page("pali", volume, page, toks);
                Items("pali", volume, page, p);
                Starts("pali", volume, page, p);
                Count("pali", volume);
                // Records the page on which each paragraph begins, even when its text runs on to
                // the next. Passages() skips any paragraph that is not in this map, so it has to
                // run after this method.
                for (const auto& t : toks)
                    if (t.kind == Token::Paragraph) pivotPageOf_[t.id] = page;
            }
        }
        db.Finish();
        FlushItems();
    }

    // Cuts at the same pivot breaks as Pali(), so a page number means the same text in both. No
    // item table or volume names are stored under this key.
    void PaliNew() {
        DbWriter db(out_, LayoutOf("palinew"));
        long id = 0;
        for (const auto& [volume, tokens] : corpus_.pivot) {
            auto render = Renderer({.thai = true, .footnotes = true, .headingTokens = true});
            for (const auto& [page, toks] : PivotPages(tokens)) {
                PageOut p = render.Render(toks);
                db.Row({++id, volume, page, p.ItemsText(), p.content, p.display, p.buddhawaj, p.footer});
                contents_.Page("palinew", volume, page, toks);
                Count("palinew", volume);
            }
        }
        db.Finish();
    }

    void ThaiRoyal() {
        DbWriter db(out_, LayoutOf("thai"));
        for (const auto& [volume, tokens] : corpus_.pivot) {
            tables_.bookNames["thai_" + std::to_string(volume)] = PivotName(volume);
            auto render = Renderer({});
            int page = 0;
            // Pages are cut by size here, so their numbers are this edition's own and restart at 1
            // in each volume.
            for (const auto& toks : Paginate(tokens, THAI_PAGE)) {
                PageOut p = render.Render(toks);
                // A braced list is evaluated from left to right and the increment is done before
                // the next statement, so the calls below use the number of the page just written.
                db.Row({volume, ++page, p.ItemsText(), p.content});
                contents_.Page("thai", volume, page, toks);
                Items("thai", volume, page, p);
                Count("thai", volume);
            }
        }
        db.Finish();
        FlushItems();
    }

    // Page map entries of one page of an edition paged on its own over pivot volumes.
    static void MapPage(PageMap& map, int volume, int page, const PageOut& p, std::set<std::uint64_t>& begun) {
        // A page on which no item begins gets no entry at all.
        if (p.items.empty()) return;
        // The value is stored as item then sub-volume, the reverse of their order in the keys
        // below.
        map.pageToPivot.Put(PackKey(volume, page), {p.items.front().item, p.items.front().sub});
        for (const auto& ref : p.items) {
            auto key = PackKey(volume, ref.sub, ref.item);
            // The insert succeeds just the first time a key is seen, so an item begun on pages 4
            // and 9 maps to page 4. The set has to last through the whole edition and must not be
            // shared with another edition's map, or items placed there would be missing here.
            if (begun.insert(key).second) map.pivotToPage.Put(key, {page});
        }
    }

    // thaimc, thaimc2 and palimc share one pagination and the Mahachula page map.
    void MahaChula() {
        DbWriter mc(out_, LayoutOf("thaimc"));
        DbWriter mc2(out_, LayoutOf("thaimc2"));
        DbWriter pmc(out_, LayoutOf("palimc"));
        long id = 0;
        std::set<std::uint64_t> begun;
        for (const auto& [volume, tokens] : corpus_.pivot) {
            std::string name = PivotName(volume);
            tables_.bookNames["thaimc_" + std::to_string(volume)] = name;
            std::string header = name + "\n";
            // The thaimc row keeps the header in a column of its own, and its display is rendered
            // with the header's length as offset. The length is in characters, not bytes, because
            // a Thai letter takes three bytes in UTF-8.
            auto withHeader =
                Renderer({.thai = true, .footnotes = true, .headingTokens = true, .offset = CodePoints(header)});
            auto plain = Renderer({.thai = true, .footnotes = true, .headingTokens = true});
            int page = 0;
            for (const auto& toks : Paginate(tokens, MC_PAGE)) {
                PageOut h = withHeader.Render(toks);
                PageOut p = plain.Render(toks);
                ++page;
                ++id;
                // Just the display comes from the rendering with the offset; the items, footer and
                // text are those of the plain one. The three databases get the same id for the
                // same page.
                mc.Row({id, volume, page, p.ItemsText(), header, p.footer, h.display, p.content});
                mc2.Row({id, volume, page, p.ItemsText(), p.content, p.display, p.buddhawaj, p.footer});
                pmc.Row({id, volume, page, p.ItemsText(), p.content, p.footer, p.display});
                for (const char* key : {"thaimc", "thaimc2", "palimc"}) {
                    contents_.Page(key, volume, page, toks);
                    Items(key, volume, page, p);
                    Count(key, volume);
                }
                // Called once per page, outside the loop over the keys, because the three editions
                // share this map.
                MapPage(tables_.mapMcToSiam, volume, page, p, begun);
            }
        }
        mc.Finish();
        mc2.Finish();
        pmc.Finish();
        FlushItems();
    }

    void Supreme() {
        DbWriter db(out_, LayoutOf("thaims"));
        long id = 0;
        std::set<std::uint64_t> begun;
        for (const auto& [volume, tokens] : corpus_.pivot) {
            tables_.bookNames["thaims_" + std::to_string(volume)] = PivotName(volume);
            auto render = Renderer({.thai = true, .footnotes = true, .headingTokens = true});
            int page = 0;
            for (const auto& toks : Paginate(tokens, MS_PAGE)) {
                PageOut p = render.Render(toks);
                db.Row({++id, volume, ++page, p.ItemsText(), p.content, p.display, p.buddhawaj, p.footer});
                contents_.Page("thaims", volume, page, toks);
                Items("thaims", volume, page, p);
                Count("thaims", volume);
                MapPage(tables_.mapMsToSiam, volume, page, p, begun);
            }
        }
        db.Finish();
        FlushItems();
    }

    void Dorvan() {
        DbWriter db(out_, LayoutOf("thaidv"));
        // Baskets reordered: the Suttanta first (1 to 25), then the Vinaya (26 to 33).
        std::vector<std::pair<int, int>> order;  // (thaidv volume, pivot volume)
        // Pivot 9 becomes volume 1 and pivot 33 volume 25, then pivot 1 becomes 26 and pivot 8
        // becomes 33. Pivot volumes above 33 are not part of this edition.
        for (const auto& [pivot, tokens] : corpus_.pivot)
            if (pivot <= 33) order.emplace_back(pivot <= 8 ? pivot + 25 : pivot - 8, pivot);
        // Sorting by the new number makes the row ids rise with the edition's own volumes instead
        // of the pivot's.
        std::sort(order.begin(), order.end());
        long id = 0;
        for (const auto& [volume, pivot] : order) {
            tables_.bookNames["thaidv_" + std::to_string(volume)] = PivotName(pivot);
            auto render = Renderer({.thai = true, .speechTokens = true});
            int page = 0;
            for (const auto& toks : Paginate(corpus_.pivot.at(pivot), DV_PAGE)) {
                PageOut p = render.Render(toks);
                db.Row({++id, volume, ++page, p.ItemsText(), p.content, p.buddhawaj, p.display});
                contents_.Page("thaidv", volume, page, toks);
                Items("thaidv", volume, page, p);
                Count("thaidv", volume);
            }
        }
        db.Finish();
        FlushItems();
    }

    // How many Mahamakut volumes a pivot volume becomes: 8 -> 10, 25 -> 64, 12 -> 17.
    static int MahaMakutParts(int pivot) {
        // Traced: pivots 1 and 2 give 4 volumes and 3 to 8 give 6; 9 to 22 give 42 and 23 to 33
        // give 22; 34 to 38 give 10 and 39 to 45 give 7. That is 91 when every volume splits into
        // its full number of parts.
        if (pivot <= 8) return pivot <= 2 ? 2 : 1;
        if (pivot <= 33) return pivot <= 22 ? 3 : 2;
        return pivot <= 38 ? 2 : 1;
    }

    // Cuts a volume into parts of about equal size at numbered paragraphs.
    static std::vector<Tokens> Split(const Tokens& tokens, int parts) {
        std::size_t total = 0;
        for (const auto& t : tokens) total += t.text.size();
        std::vector<Tokens> out(1);
        std::size_t size = 0;
        for (const auto& t : tokens) {
            if (t.kind == Token::PageBreak) continue;
            // With 9000 bytes and 3 parts, the cuts fall at the first numbered paragraph at or
            // after byte 3000 and then 6000. A part therefore begins with an item, and a volume
            // with few numbered paragraphs can yield fewer parts than asked for.
            if (t.kind == Token::Paragraph && !t.items.empty() && int(out.size()) < parts &&
                size >= total * out.size() / parts)
                out.emplace_back();
            out.back().push_back(t);
            size += t.text.size();
        }
        return out;
    }

    void MahaMakut() {
        DbWriter db(out_, LayoutOf("thaimm"));
        int volume = 0;
        std::set<std::uint64_t> placed;
        for (const auto& [pivot, tokens] : corpus_.pivot) {
            auto parts = Split(tokens, MahaMakutParts(pivot));
            auto render = Renderer({});
            for (std::size_t part = 0; part < parts.size(); ++part) {
                // The number runs on over the parts actually made, so a pivot volume that splits
                // into fewer parts moves the numbers of the volumes after it.
                ++volume;
                std::string name = PivotName(pivot);
                if (parts.size() > 1) name += " ภาค " + Thai(long(part) + 1);
                tables_.bookNames["thaimm_" + std::to_string(volume)] = name;
                std::string orig = std::to_string(pivot) + " " + PivotName(pivot);
                int page = 0;
                for (const auto& toks : Paginate(parts[part], MM_PAGE)) {
                    PageOut p = render.Render(toks);
                    db.Row({volume, orig, ++page, p.ItemsText(), p.content});
                    contents_.Page("thaimm", volume, page, toks);
                    Items("thaimm", volume, page, p);
                    for (const auto& ref : p.items) {
                        // This second table is keyed by the pivot volume, but its pages are still
                        // those of the thaimm volume. The volume table below tells which volume
                        // that is, keeping the first one in which the item begins.
                        pending_["thaimm_orig"][PackKey(pivot, ref.sub, ref.item)].push_back(page);
                        auto key = PackKey(pivot, ref.sub, ref.item);
                        if (placed.insert(key).second) tables_.volumeTable["thaimm"].Put(key, {volume});
                    }
                    Count("thaimm", volume);
                }
            }
        }
        db.Finish();
        // Has to come before FlushItems(), since it rewrites the entries still pending.
        NumberSingleSubVolumesOne("thaimm");
        FlushItems();
    }

    // A volume of an edition's own item table that holds items of one sub-volume only numbers it
    // 1, as the summary page and item jumps expect; a part of a pivot volume may hold only its
    // second or third sub-volume. The pivot numbering stays in the "_orig" table.
    void NumberSingleSubVolumesOne(const std::string& key) {
        auto& entries = pending_[key];
        std::map<std::uint32_t, std::set<std::uint32_t>> subs;
        for (const auto& [k, pages] : entries) subs[KeyPart(k, 0)].insert(KeyPart(k, 1));
        // Map keys cannot be changed in place, so the entries move to a new map. If volume 5 holds
        // sub-volume 2 alone, its key (5, 2, 14) becomes (5, 1, 14). Two keys cannot meet, because
        // a volume is renumbered just when its items share one sub-volume.
        std::map<std::uint64_t, std::vector<std::int32_t>> renumbered;
        for (auto& [k, pages] : entries) {
            std::uint32_t volume = KeyPart(k, 0), sub = KeyPart(k, 1);
            if (subs[volume].size() == 1) sub = 1;
            renumbered[PackKey(volume, sub, KeyPart(k, 2))] = std::move(pages);
        }
        entries = std::move(renumbered);
    }

    void Vinaya() {
        DbWriter db(out_, LayoutOf("thaivn"));
        // Volume 1 holds pivot volume 9, volumes 2 to 9 the Vinaya (pivot 1 to 8); 10 and 11
        // hold pivot volumes 10 and 11 without item numbers.
        long id = 0;
        for (int volume = 1; volume <= 11; ++volume) {
            int pivot = volume == 1 ? 9 : volume <= 9 ? volume - 1 : volume;
            auto it = corpus_.pivot.find(pivot);
            // An absent pivot volume leaves a gap in the numbers and does not move the later
            // volumes.
            if (it == corpus_.pivot.end()) continue;
            tables_.bookNames["thaivn_" + std::to_string(volume)] = "อริยวินัย " + PivotName(pivot);
            auto render = Renderer({.thai = true, .speechTokens = true, .bracketItems = volume <= 9});
            int page = 0;
            for (const auto& toks : Paginate(it->second, VN_PAGE)) {
                PageOut p = render.Render(toks);
                db.Row({++id, volume, ++page, p.content, p.buddhawaj, p.display});
                contents_.Page("thaivn", volume, page, toks);
                Count("thaivn", volume);
            }
        }
        db.Finish();
    }

    // Numbered passages of the pivot with their references "(volume/page/items)".
    struct Passage {
        int volume = 0;
        std::string text, speech, reference;
        // Start and end, the end excluded, counted in the text before it is trimmed.
        std::vector<std::pair<std::size_t, std::size_t>> speechRanges;  // characters
    };

    void Passages() {
        for (const auto& [volume, tokens] : corpus_.pivot) {
            // Points into the vector, which may move its elements when it grows. This holds
            // because the pointer is taken anew right after each push_back.
            Passage* current = nullptr;
            for (const auto& t : tokens) {
                if (t.kind == Token::Paragraph) {
                    // Reset first, so that the text of a heading or an unnumbered paragraph is not
                    // added to the passage before it.
                    current = nullptr;
                    if (t.items.empty() || t.heading) continue;
                    auto page = pivotPageOf_.find(t.id);
                    if (page == pivotPageOf_.end()) continue;
                    passages_.push_back({volume});
                    current = &passages_.back();
                    std::string items = Thai(t.items.front());
                    if (t.items.size() > 1) items += "-" + Thai(t.items.back());
                    // Items 3 to 5 on page 12 of volume 9 give the form (9/12/3-5), with the
                    // numbers converted by Thai().
                    current->reference = "(" + Thai(volume) + "/" + Thai(page->second) + "/" + items + ")";
                } else if (t.kind == Token::Text && current) {
                    std::string text = RomanToThai(t.text);
                    // Measured before and after the text is added: a speech token of 6 characters
                    // after 10 others gives the range 10 to 16.
                    std::size_t from = CodePoints(current->text);
                    current->text += text;
                    if (t.speech) {
                        current->speechRanges.emplace_back(from, CodePoints(current->text));
                        current->speech += (current->speech.empty() ? "" : " ") + text;
                    }
                }
            }
        }
        // From here on the vector stays unchanged, which lets PocketBook() and FiveBooks() keep
        // pointers to its elements.
        std::erase_if(passages_, [](const Passage& p) { return Trim(p.text).empty(); });
    }

    // Page of passages: text, display (eh1), words of the Buddha.
    struct PassagePage {
        std::string content, display, buddhawaj;
    };
    static PassagePage Compose(const std::vector<const Passage*>& list) {
        PassagePage page;
        for (const Passage* p : list) {
            if (!page.content.empty()) page.content += "\n\n";
            // Taken after the blank line between passages, so it is the position on the page where
            // this passage's text begins.
            std::size_t base = CodePoints(page.content);
            page.content += Trim(p->text) + " " + p->reference;
            for (auto [from, to] : p->speechRanges) {
                // Trimming takes characters from the end alone, so range starts stay valid and
                // ends may need cutting back. A range 5 to 20 in a text trimmed to 18 characters,
                // placed at 100, becomes "eh1|105|118"; a range wholly in the trimmed tail is
                // dropped.
                std::size_t end = std::min(to, CodePoints(Trim(p->text)));
                if (end <= from) continue;
                if (!page.display.empty()) page.display += ' ';
                page.display += "eh1|" + std::to_string(base + from) + "|" + std::to_string(base + end);
            }
            if (!p->speech.empty()) page.buddhawaj += (page.buddhawaj.empty() ? "" : " ") + p->speech;
        }
        return page;
    }

    void PocketBook() {
        DbWriter db(out_, LayoutOf("thaipb"));
        // Volume k gathers the passages with words of the Buddha of one Suttanta volume.
        long id = 0;
        int volume = 0;
        for (const auto& [pivot, tokens] : corpus_.pivot) {
            // Takes pivot volumes 9 to 33 and stops after 20 volumes. A pivot volume without words
            // of the Buddha uses up no number, so the volumes run on without gaps.
            if (pivot < 9 || pivot > 33 || volume == 20) continue;
            std::vector<const Passage*> chosen;
            // Stops at 300 passages, which makes at most 100 pages of three.
            for (const auto& p : passages_)
                if (p.volume == pivot && !p.speech.empty() && chosen.size() < 300) chosen.push_back(&p);
            if (chosen.empty()) continue;
            ++volume;
            tables_.bookNames["thaipb_" + std::to_string(volume)] = "หมวดธรรมจาก " + PivotName(pivot);
            int page = 0;
            for (std::size_t i = 0; i < chosen.size(); i += 3) {
                // The last page takes what is left: 7 passages make pages of 3, 3 and 1.
                std::vector<const Passage*> list(chosen.begin() + i, chosen.begin() + std::min(i + 3, chosen.size()));
                auto out = Compose(list);
                db.Row({++id, volume, ++page, out.content, out.buddhawaj, out.display});
                Count("thaipb", volume);
            }
        }
        db.Finish();
    }

    void FiveBooks() {
        DbWriter db(out_, LayoutOf("thaibt"));
        // Runs on from book to book and wraps round, so passages are used again once they run out.
        std::size_t next = 0;
        for (int book = 1; book <= 5; ++book) {
            int first = book == 3 ? 819 : 1, last = FIVE_BOOKS_PAGES.at(book);
            const auto& titles = FIVE_BOOKS_SECTIONS.at(book);
            std::vector<int> sections;
            // Sections with an empty title are passed over, but the others keep their position in
            // the list as their number.
            for (int s = 0; s < int(titles.size()); ++s)
                if (!titles[s].empty()) sections.push_back(s);
            FiveBookToc toc;
            toc.start = {book, first};
            int pages = last - first + 1;
            for (int page = first; page <= last; ++page) {
                // Spreads the sections evenly over the pages. With 4 sections on 10 pages, the
                // first three pages get index 0, the next two 1, the next three 2 and the last two
                // 3. The result stays below the number of sections because the page offset is less
                // than the number of pages.
                int index = int((long(page - first) * long(sections.size())) / pages);
                int section = sections[std::size_t(index)];
                // Keeps the first page of each section. When a book has more sections than pages,
                // some sections get no entry.
                if (!toc.sections.count(section)) toc.sections[section] = {book, page};
                std::vector<const Passage*> list;
                // Without passages the list stays empty, and the page is still written, with empty
                // text.
                if (!passages_.empty()) list.push_back(&passages_[next++ % passages_.size()]);
                auto out = Compose(list);
                std::string label = "ภาค " + std::to_string(book) + "." + std::to_string(section);
                db.Row({book, page, label, out.content});
                Count("thaibt", book);
            }
            tables_.fiveBooksToc[book] = toc;
        }
        db.Finish();
    }

    void Scripts() {
        DbWriter rm(out_, LayoutOf("romanct"));
        DbWriter th(out_, LayoutOf("thaict"));
        // Volumes: the books in order, two pairs sharing a volume.
        std::map<int, Tokens> volumes;
        std::map<int, std::string> names;
        std::map<int, int> baskets;
        for (const auto& book : corpus_.books) {
            int volume = RomanVolumeOfFile(book.file);
            // Volumes start at 1, so 0 marks a file with no place in the table, and its book is
            // left out.
            if (!volume) continue;
            auto& tokens = volumes[volume];
            tokens.insert(tokens.end(), book.tokens.begin(), book.tokens.end());
            names[volume] += (names[volume].empty() ? "" : ", ") + book.name;
            baskets[volume] = book.basket;
        }
        int maxVolume = volumes.empty() ? 0 : volumes.rbegin()->first;
        // Indexed by volume minus one; a volume without a book keeps an empty name.
        tables_.romanBookNames.assign(std::size_t(maxVolume), "");
        std::array<TocNode, 3> basketNodes;
        std::set<std::uint64_t> mappedBack;
        long id = 0;
        for (const auto& [volume, tokens] : volumes) {
            const std::string& name = names[volume];
            int basket = baskets[volume];
            tables_.romanBookNames[std::size_t(volume - 1)] = name;
            tables_.romanScriptTitles[volume] = {BasketRomanNames()[std::size_t(basket)], name};
            tables_.thaiScriptTitles[volume] = {THAI_BASKETS[basket], RomanToThai(name)};
            auto& node = basketNodes[std::size_t(basket)];
            // The first volume of a basket gives the basket's entry its name and its target, page
            // 1 of that volume.
            if (node.items.empty()) {
                node.name = THAI_BASKETS[basket];
                node.info = {volume, 1};
            }
            node.items.push_back({RomanToThai(name), {volume, 1}, {}});

            SubVolumeCounter subs;
            auto subOf = [&subs](const Token& t) { return subs(t); };
            PageRenderer roman({.thai = false}, subOf);
            // Both renderers walk the same tokens, so each has a counter of its own; a shared one
            // would be given the paragraphs twice.
            SubVolumeCounter subs2;
            PageRenderer thai({.thai = true}, [&subs2](const Token& t) { return subs2(t); });
            int page = 0;
            std::set<std::uint64_t> begun;
            for (const auto& toks : Paginate(tokens, ROMAN_PAGE)) {
                PageOut r = roman.Render(toks);
                PageOut t = thai.Render(toks);
                ++page;
                ++id;
                rm.Row({id, volume, page, r.ItemsText(), r.content});
                th.Row({id, volume, page, t.ItemsText(), t.content});
                contents_.Page("romanct", volume, page, toks);
                contents_.Page("thaict", volume, page, toks);
                Count("romanct", volume);
                Count("thaict", volume);
                Starts("romanct", volume, page, r);
                Starts("thaict", volume, page, t);
                std::vector<std::int32_t> positions;
                for (const auto& ref : r.items) {
                    // The order here is volume, item, sub-volume, unlike the item tables of the
                    // other editions, which put the sub-volume before the item.
                    auto key = PackKey(volume, ref.item, ref.sub);
                    if (begun.insert(key).second) tables_.scriptItems.Put(key, {page});
                    auto pivot = corpus_.pivotOfParagraph.find(ref.paragraph);
                    if (pivot == corpus_.pivotOfParagraph.end()) continue;
                    // Items of a range paragraph share its pivot sub-volume.
                    int pv = pivot->second.volume, ps = pivot->second.sub;
                    // A flat list of triples: items 7 and 8 of pivot volume 9, sub-volume 1, give
                    // {9, 7, 1, 9, 8, 1}.
                    positions.insert(positions.end(), {pv, ref.item, ps});
                    auto back = PackKey(pv, ref.item, ps);
                    // The set spans all the volumes, so a pivot item that begins in several places
                    // leads back to the first of them.
                    if (mappedBack.insert(back).second) tables_.romanReverseMappingTable.Put(back, {volume, page});
                }
                // Written for every page, with an empty list when no item on it has a pivot
                // position.
                tables_.romanMappingTable.Put(PackKey(volume, page), positions);
            }
        }
        // Baskets keep their order, and one without volumes is left out of the contents.
        for (auto& node : basketNodes)
            if (!node.items.empty()) tables_.thaiScriptToc.items.push_back(std::move(node));
        rm.Finish();
        th.Finish();
    }

    const Corpus& corpus_;
    fs::path out_;
    ResourceTables tables_;
    ContentsRecorder contents_;
    BuildReport report_;
    std::map<std::string, std::set<int>> volumes_;
    // Edition key, then packed volume, sub-volume and item, then the pages where that item begins.
    std::map<std::string, std::map<std::uint64_t, std::vector<std::int32_t>>> pending_;
    std::map<int, int> pivotPageOf_;  // paragraph id -> pivot page where it begins
    std::vector<Passage> passages_;
};

}  // namespace

int RomanVolumeOfFile(const std::string& file) {
    static const std::map<std::string, int> VOLUMES = [] {
        std::map<std::string, int> v;
        int n = 0;
        // A shared file takes the number of the one before it: v2m and v3m are both 2 and v4m is
        // 3. The numbers run on through the groups, so d1m is 6, k1m is 28, and y13m and y14m are
        // both 61.
        auto add = [&](const std::string& f, bool shareWithPrevious = false) { v[f] = shareWithPrevious ? n : ++n; };
        for (int i = 1; i <= 6; ++i) add("v" + std::to_string(i) + "m", i == 3);
        for (int i = 1; i <= 3; ++i) add("d" + std::to_string(i) + "m");
        for (int i = 1; i <= 3; ++i) add("m" + std::to_string(i) + "m");
        for (int i = 1; i <= 5; ++i) add("s" + std::to_string(i) + "m");
        for (int i = 1; i <= 11; ++i) add("a" + std::to_string(i) + "m");
        for (int i = 1; i <= 21; ++i) add("k" + std::to_string(i) + "m");
        for (int i = 1; i <= 14; ++i) add("y" + std::to_string(i) + "m", i == 14);
        return v;
    }();
    auto it = VOLUMES.find(file);
    return it == VOLUMES.end() ? 0 : it->second;
}

BuildReport WriteEditions(const Corpus& corpus, const fs::path& out) {
    // The folder must exist before the editions open their databases in it; one that is already
    // there is left as it is.
    fs::create_directories(out);
    return Builder(corpus, out).Run();
}

}  // namespace pv::data
