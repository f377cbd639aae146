/*
 * Each frame this works out which spell waits for a second tap and keeps a label and a pointer in
 * step with the answer. OnUpdate asks waiting() for a kind and a world position, drops a kind
 * whose saved count is used up, switches the display only when the kind changes, and re-places the
 * pointer while a hint is up. _showing carries the current kind from frame to frame.
 */
#include "game/powers/second_tap_hint.h"

#include "game/defenders/turret.h"
#include "game/powers/bomber.h"
#include "game/shared/widgets.h"
#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "platform/camera/camera.h"
#include "platform/screen/screen.h"
#include "platform/ui/ui.h"

namespace lh {

namespace {

std::string countKey(int kind) {
    return keys::Key(keys::kSecondTapHints, kind);
}

}  // namespace

void SecondTapHint::OnStart() {
    _showing = kNone;
    Show(hint, false);
    Show(pointer, false);
}

void SecondTapHint::OnUpdate() {
    glm::vec3 at(0.0f);
    int kind = waiting(at);
    // The limit applies only to a hint that is about to appear. With 2 stored, show() raises the
    // count to 3, and the next frame kind equals _showing, so the third hint stays up until its
    // wait ends.
    if (kind != kNone && kind != _showing && Prefs().getInt(countKey(kind)) >= kShowTimes) kind = kNone;
    if (kind != _showing) show(kind);
    if (_showing != kNone) placePointer(at);
}

int SecondTapHint::waiting(glm::vec3& at) const {
    const SpellsWrapper* s = spells.get();
    // Turret spots come before bombs; if no inactive spot is found, the search goes on to the
    // bombs.
    if (s && s->isActiveTurell)
        for (ZenitkaBuild* spot : world().FindObjectsOfType<ZenitkaBuild>())
            if (!spot->isActive) {
                at = spot->transform().position();
                return kTurretSpot;
            }
    // The live count spares a search of the whole scene on frames without bombs.
    if (BombFall::Live() <= 0) return kNone;
    for (BombFall* bomb : world().FindObjectsOfType<BombFall>()) {
        const glm::vec3 p = bomb->transform().position();
        if (p.y <= bomb->_groundHeight + kResting) {
            at = p;
            return kBomb;
        }
    }
    return kNone;
}

void SecondTapHint::show(int kind) {
    _showing = kind;
    Show(hint, kind != kNone);
    Show(pointer, kind != kNone);
    if (kind == kNone) return;
    SetText(hintText, kTexts[kind]);
    Store& s = Prefs();
    s.setInt(countKey(kind), s.getInt(countKey(kind)) + 1);
}

void SecondTapHint::placePointer(const glm::vec3& at) {
    GameObject* p = pointer.get();
    const Camera* camera = Camera::main();
    Ui* ui = world().service<Ui>();
    if (!p || !camera || !ui) return;
    auto* rt = p->GetComponent<RectTransform>();
    if (!rt) return;
    const glm::vec2 screen = ui->screenSize();
    const ScreenPoint sp = camera->WorldToScreenPoint(at, screen);
    // A point behind the camera has no usable screen position, so the pointer stays where it was.
    if (!sp.inFront) return;
    const float scale = ui->scaler.scaleFactor(screen);
    glm::vec2 origin(0.0f);
    if (RectTransform* parent = rt->parentRect()) {
        const glm::vec4 r = parent->CanvasRect(ui->scaler.canvasSize(screen));
        origin = glm::vec2(r.x, r.y);
    }
    rt->anchorMin = glm::vec3(0.0f);
    rt->anchorMax = glm::vec3(0.0f);
    // Screen pixels are divided by the canvas scale, then made relative to the parent's rectangle,
    // because both anchors sit at its zero corner. Position (800, 600), scale 2 and parent origin
    // (100, 50) give (300, 250).
    rt->anchoredPosition = glm::vec3(sp.position / (scale > 0.0f ? scale : 1.0f) - origin, 0.0f);
}

void SecondTapHint::Describe(Visitor& v) {
    v.field("hint", hint);
    v.field("hintText", hintText);
    v.field("pointer", pointer);
    v.field("spells", spells);
    v.field("_showing", _showing, {.hidden = true});
}

}  // namespace lh
