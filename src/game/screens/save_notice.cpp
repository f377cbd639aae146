/*
 * Picks at most one timed line when a scene starts, counts it down in unscaled time and brings the
 * banner up to date on each update. A write failure outranks that line, whose time runs on beneath
 * it.
 */
#include "game/screens/save_notice.h"

#include "game/shared/widgets.h"
#include "game/state/prefs.h"

namespace lh {

std::string SaveNotice::MovedAsideText(const std::string& keptAs) {
    return "Your save could not be read, so a new game has started. The old save is kept as " + keptAs;
}

void SaveNotice::OnStart() {
    Store& store = Prefs();
    _label = banner ? banner->GetComponentInChildren<Text>(true) : nullptr;
    _timer = 0.0f;
    // This case comes first and leaves the told flag alone, so a moved save can still be told in a
    // later scene.
    if (!store.persistent()) {
        // Copied before refresh() can put a failure text in the label, which would lose the
        // scene's wording.
        _timedText = _label ? _label->text : std::string();
        _timer = kShowSeconds;
    } else if (auto moved = store.movedAside(); moved && !_movedAsideTold) {
        _movedAsideTold = true;
        _timedText = MovedAsideText(moved->string());
        _timer = kMovedAsideSeconds;
    }
    refresh();
}

void SaveNotice::OnUpdate() {
    if (_timer > 0.0f) _timer -= world().time().unscaledDeltaTime;
    refresh();
}

void SaveNotice::refresh() {
    const char* failing = nullptr;
    switch (Prefs().writeFailure()) {
        case Store::WriteFailure::None:
            break;
        case Store::WriteFailure::DiskFull:
            failing = kDiskFullText;
            break;
        case Store::WriteFailure::Other:
            failing = kWriteErrorText;
            break;
    }
    const bool timed = _timer > 0.0f;
    if (Text* label = _label.get(); label && (failing || timed)) {
        const std::string want = failing ? std::string(failing) : _timedText;
        // Written only on a difference, since this runs on each update.
        if (label->text != want) label->text = want;
    }
    const bool on = failing || timed;
    if (banner && banner->activeSelf() != on) Show(banner, on);
}

void SaveNotice::Describe(Visitor& v) {
    v.field("banner", banner);
    v.field("_timer", _timer, {.hidden = true});
}

}  // namespace lh
