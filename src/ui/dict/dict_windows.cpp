/*
 * Keeps one slot per dictionary for a presenter's windows. `Open` fills an empty slot through the
 * maker, and the window's `gone` call empties it again. The slots are held by a shared pointer and
 * `gone` keeps a weak one, so a window that outlives this object finds nothing to update.
 */
#include "ui/dict/dict_windows.h"
#include "ui/dict/dict_texts.h"
#include "ui/texts.h"

namespace pv::ui::dict {

namespace {
std::size_t Slot(Kind kind) { return static_cast<std::size_t>(kind); }
}  // namespace

std::string DictTitle(Kind kind) {
    switch (kind) {
    case Kind::PaliThai:
        return PALI_THAI_DICT_TITLE;
    case Kind::Thai:
        return THAI_DICT_NAME;
    case Kind::PaliEnglish:
        return PALI_ENGLISH_DICT_TITLE;
    }
    return {};
}

DictWindows::DictWindows(DictWindowMaker maker) : maker_(std::move(maker)) {}

DictWindows::~DictWindows() { CloseAll(); }

DictWindowRole* DictWindows::Open(Kind kind) {
    DictWindowRole*& window = slots_->windows[Slot(kind)];
    if (!window && maker_) {
        // `gone` forgets this window only: a later window of the same dictionary stays.
        auto made = std::make_shared<DictWindowRole*>(nullptr);
        // The callback is made before the window's address is known, so it reads the address later
        // through `made`.
        std::weak_ptr<Slots> slots = slots_;
        *made = maker_(kind, [slots, kind, made] {
            if (auto alive = slots.lock(); alive && alive->windows[Slot(kind)] == *made)
                alive->windows[Slot(kind)] = nullptr;
        });
        window = *made;
        if (window) window->SetWindowTitle(DictTitle(kind));
    }
    if (window) window->ShowAndRaise();
    return window;
}

void DictWindows::SetInput(const std::string& text) {
    for (DictWindowRole* window : slots_->windows)
        if (window) window->SetInput(text);
}

void DictWindows::CloseAll() {
    for (DictWindowRole*& slot : slots_->windows) {
        DictWindowRole* window = slot;
        // The slot is emptied before closing, so a `gone` call that arrives during `CloseWindow`
        // no longer matches it and changes nothing.
        slot = nullptr;
        if (window) window->CloseWindow();
    }
}

DictWindowRole* DictWindows::Window(Kind kind) const { return slots_->windows[Slot(kind)]; }

}  // namespace pv::ui::dict
