/*
 * Holds a large gem spend back as a stored callback: MayPayGems answers false and opens the
 * window, Yes then runs the callback and No drops it.
 */
#include "game/screens/gem_confirm.h"

#include <utility>

#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"

namespace lh {

bool GemConfirm::MayPayGems(int gems, const std::string& question, std::function<void()> payAgain) {
    if (approved_ || gems < kAskFrom || !window.get()) return true;
    if (Prefs().getInt(keys::kSettingsGemsAskOff) == 1) return true;
    SetText(questionText, question);
    pending_ = std::move(payAgain);
    _isOpen = true;
    Show(window, true);
    return false;
}

void GemConfirm::Yes() {
    // Emptied before paying, so a second Yes finds nothing to pay.
    std::function<void()> pay = std::move(pending_);
    pending_ = nullptr;
    _isOpen = false;
    Show(window, false);
    if (!pay) return;
    // The repeated spend passes through MayPayGems again; without this flag it would only reopen
    // the question.
    approved_ = true;
    pay();
    approved_ = false;
}

void GemConfirm::No() {
    pending_ = nullptr;
    _isOpen = false;
    Show(window, false);
}

void GemConfirm::Describe(Visitor& v) {
    v.field("window", window);
    v.field("questionText", questionText);
    v.field("_isOpen", _isOpen, {.hidden = true});
    v.op("Yes", &GemConfirm::Yes);
    v.op("No", &GemConfirm::No);
}

}  // namespace lh
