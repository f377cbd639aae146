/*
 * Asks the store once, at scene start, whether it is persistent, then counts the banner down.
 */
#include "game/screens/save_notice.h"

#include "game/shared/widgets.h"
#include "game/state/prefs.h"

namespace lh {

void SaveNotice::OnStart() {
    const bool kept = Prefs().persistent();
    _timer = kept ? 0.0f : kShowSeconds;
    Show(banner, !kept);
}

void SaveNotice::OnUpdate() {
    // Stops here once the time is up, so the banner is hidden a single time.
    if (_timer <= 0.0f) return;
    _timer -= world().time().unscaledDeltaTime;
    if (_timer <= 0.0f) Show(banner, false);
}

void SaveNotice::Describe(Visitor& v) {
    v.field("banner", banner);
    v.field("_timer", _timer, {.hidden = true});
}

}  // namespace lh
