/*
 * Turns the scene's widgets into one list of triangles. BuildUiGeometry puts the battle overlay
 * down first, then walks the objects in the Ui's drawing order, and that order alone decides what
 * covers what. For each visible object it works out the screen rectangle and a tint for the
 * control's state, then lets Painter draw the image or button, the toggle mark, the progress bar
 * and the label, in that order. Painter and the pointer write through one shared Canvas2D, so a
 * clip or text scale set for one widget must be undone before the next.
 */
#include "frontend/ui_draw.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>

#include "engine/world.h"
#include "frontend/icons.h"
#include "platform/animation/animator.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"

namespace lh {

namespace {

const glm::vec4 kPlate{0.16f, 0.22f, 0.34f, 1.0f};  // behind an icon on a control
const glm::vec4 kButton{0.25f, 0.5f, 0.85f, 1.0f};  // a button with no image of its own
const glm::vec4 kSwitchOff{0.45f, 0.46f, 0.5f, 1.0f};
const glm::vec4 kSwitchOn{0.3f, 0.78f, 0.4f, 1.0f};

enum class PanelShape { Rounded, Square, Circle };

// Matches whole names without regard to case; a name not listed here gets rounded corners.
PanelShape shapeOf(const std::string& sprite) {
    std::string s;
    for (char c : sprite) s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (s == "circle" || s == "round" || s == "dot" || s == "knob") return PanelShape::Circle;
    if (s == "rect" || s == "square" || s == "box" || s == "fill" || s == "white") return PanelShape::Square;
    return PanelShape::Rounded;
}

// A widget animated in and out by a flag named after its controller (the upgrade badge's "notification")
// shows only while that flag is set.
bool animatedOut(const GameObject& o) {
    const Animator* a = o.GetComponent<Animator>();
    if (!a || !a->enabled() || a->controller.empty()) return false;
    // The flag must exist before its value counts: an animator with no flag named after its
    // controller leaves the widget visible.
    for (const AnimatorBool& b : a->bools)
        if (b.name == a->controller) return !a->GetBool(b.name);
    return false;
}

// The tutorial's pointer (an image of sprite "pointer"): an arrow whose tip rests on the rectangle's pivot,
// bobbing toward it and back, with a ring that pulses out from the tip, so that the eye finds it at once.
// `seconds` is real time, so that it keeps moving while the game stands.
void drawPointer(Canvas2D& canvas, const glm::vec4& r, glm::vec2 pivot, const glm::vec4& color,
                 double seconds) {
    constexpr double kTau = 6.283185307179586;
    const float size = std::min(r.z, r.w);
    const glm::vec2 tip(r.x + r.z * pivot.x, r.y + r.w * pivot.y);
    const glm::vec2 centre(r.x + r.z * 0.5f, r.y + r.w * 0.5f);
    // With the pivot in the middle of the rectangle there is no direction to take, so the fallback
    // below hangs the arrow under the tip, pointing up.
    glm::vec2 dir = centre - tip;  // from the tip back along the arrow
    const float len = glm::length(dir);
    dir = len > 1e-3f ? dir / len : glm::vec2(0.0f, 1.0f);
    const glm::vec2 side(-dir.y, dir.x);

    // The remainder is taken in double before narrowing, so the pulse stays smooth after hours of
    // running. Each second the ring grows from 0.10 to 0.38 of the size while its alpha falls from
    // 0.9 to 0.
    const float phase = static_cast<float>(std::fmod(seconds, 1.0));
    const float ringR = size * (0.1f + 0.28f * phase);
    canvas.strokeArc(tip, ringR, 0.0f, static_cast<float>(kTau), std::max(2.0f, size * 0.04f),
                     glm::vec4(1.0f, 0.84f, 0.22f, (1.0f - phase) * 0.9f * color.a));

    // Swings between 0 and 0.12 of the size, 1.4 times a second; the arrow never comes nearer to
    // the tip than 0.06 of the size.
    const float bob = size * 0.12f * (0.5f + 0.5f * static_cast<float>(std::sin(seconds * kTau * 1.4)));
    const glm::vec2 point = tip + dir * (size * 0.06f + bob);
    auto arrow = [&](float grow, const glm::vec4& c) {
        const glm::vec2 a = point - dir * grow;
        const glm::vec2 base = point + dir * (size * 0.42f + grow);
        const float half = size * 0.22f + grow;
        canvas.fillTriangle(a, base + side * half, base - side * half, c);
        // The shaft starts slightly inside the head, so no gap shows where they meet.
        canvas.strokeLine(base - dir * size * 0.02f, point + dir * (size * 0.9f + grow),
                          size * 0.16f + 2.0f * grow, c);
    };
    // The dark, grown copy goes first, so that only its rim shows around the coloured arrow.
    arrow(std::max(2.0f, size * 0.035f), glm::vec4(0.08f, 0.09f, 0.14f, 0.85f * color.a));
    arrow(0.0f, color);
}

// A label drawn on its own object's plate keeps clear of the plate's edges.
glm::vec4 textBoxOnPlate(const glm::vec4& r) {
    // A 200 by 50 plate loses 8 px at each side and 4 px at top and bottom, leaving 184 by 42 for
    // the text.
    const float x = r.z * 0.04f, y = r.w * 0.08f;
    return glm::vec4(r.x + x, r.y + y, r.z - 2.0f * x, r.w - 2.0f * y);
}

// Gives null for a disabled component as well as a missing one, so callers need a single test.
template <class T>
T* enabledOn(const GameObject& o) {
    T* c = o.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

// Holds references to the canvas and font, so it must not outlive them. The caller changes scale
// for the length of one label.
struct Painter {
    Canvas2D& canvas;
    const FontAtlas& font;
    float dp;
    float scale;  // screen px per reference px

    // A 100 by 40 panel at dp 1 gets a radius of 8.8; large panels stop at 14 dp.
    float radiusFor(const glm::vec4& r) const { return std::min(std::min(r.z, r.w) * 0.22f, 14.0f * dp); }

    void panel(const glm::vec4& r, PanelShape shape, const glm::vec4& color) {
        switch (shape) {
            case PanelShape::Circle:
                canvas.fillCircle(glm::vec2(r.x + r.z * 0.5f, r.y + r.w * 0.5f), std::min(r.z, r.w) * 0.5f,
                                  color);
                return;
            case PanelShape::Square:
                canvas.fillRect(r, color);
                return;
            case PanelShape::Rounded:
                canvas.fillRoundRect(r, radiusFor(r), color);
                return;
        }
    }

    // A raised button: a drop below, the face, and a soft highlight across its top.
    void plate(const glm::vec4& r, PanelShape shape, const glm::vec4& color, bool pressed) {
        // std::clamp needs its lower bound no higher than its upper one, so dp must be at least
        // 0.6 here and about 0.84 for the shine's height below.
        float drop = std::clamp(r.w * 0.06f, 1.5f, 2.5f * dp);
        glm::vec4 face = r;
        // Only the face sinks, by 60% of the drop, while the shadow stays put, so the button seems
        // pushed into the screen.
        if (pressed) face.y += drop * 0.6f;
        panel(glm::vec4(r.x, r.y + drop, r.z, r.w), shape, glm::vec4(0, 0, 0, 0.3f * color.a));
        panel(face, shape, color);
        // A straight line would stick out past a circle's curved top.
        if (shape != PanelShape::Circle) {
            // A thin light line along the top edge reads as a bevel.
            float rr = radiusFor(r);
            float h = std::clamp(r.w * 0.05f, 1.0f, 1.2f * dp);
            // Shortened by the corner radius at both ends, to stay clear of the rounding.
            glm::vec4 shine(face.x + rr, face.y + h, face.z - 2.0f * rr, h);
            canvas.fillRect(shine, glm::vec4(1, 1, 1, 0.22f * color.a));
        }
    }

    // The largest centred square, scaled by the fraction: 0.66 of a 100 by 40 rectangle is a 26.4
    // px square at offset (36.8, 6.8).
    static glm::vec4 iconBox(const glm::vec4& r, float fraction) {
        float side = std::min(r.z, r.w) * fraction;
        return glm::vec4(r.x + (r.z - side) * 0.5f, r.y + (r.w - side) * 0.5f, side, side);
    }

    bool image(const Image& img, const glm::vec4& r, const glm::vec4& tint, bool control, bool pressed) {
        float amount = img.fillAmount();
        FillMethod method = img.fillMethodValue();
        if (method != FillMethod::None) {
            // Leaves before any clip is set, so there is none to clear, and false tells the caller
            // that nothing was drawn.
            if (amount <= 0.0f) return false;
            // The fill clips the full-size drawing instead of shrinking it, so shapes and icons
            // keep their proportions. Horizontal keeps the left part and vertical the bottom: at
            // 0.25 a 40 px high image shows its lowest 10 px.
            if (method == FillMethod::Horizontal)
                canvas.setClip({RectRegion(glm::vec4(r.x, r.y, r.z * amount, r.w))});
            else if (method == FillMethod::Vertical)
                canvas.setClip({RectRegion(glm::vec4(r.x, r.y + r.w * (1.0f - amount), r.z, r.w * amount))});
            else
                canvas.setClip(RadialRegions(r, amount));
        }
        glm::vec4 color = img.color * tint;
        Icon icon = IconForSprite(img.sprite);
        if (icon != Icon::None) {
            if (control) {
                // A coloured image colours the button and its icon keeps its own colours; a white one gets
                // the house plate, and tints the icon.
                bool coloured = glm::any(glm::lessThan(glm::vec3(img.color), glm::vec3(0.98f)));
                // Plate and icon both take their alpha from color.a and both carry the tint, so
                // they fade and darken together.
                glm::vec4 face = coloured ? color : kPlate * glm::vec4(glm::vec3(tint), color.a);
                glm::vec4 iconTint = coloured ? glm::vec4(glm::vec3(tint), color.a) : color;
                plate(r, PanelShape::Rounded, face, pressed);
                glm::vec4 box = iconBox(r, 0.66f) + glm::vec4(0, pressed ? 1.5f : 0.0f, 0, 0);
                // A dark copy, moved down by at least a pixel, lifts the icon off its plate.
                DrawIcon(canvas, icon, box + glm::vec4(0, std::max(1.0f, box.w * 0.03f), 0, 0),
                         glm::vec4(0, 0, 0, 0.3f * iconTint.a));
                DrawIcon(canvas, icon, box, iconTint);
            } else {
                DrawIcon(canvas, icon, iconBox(r, 1.0f), color);
            }
        } else if (control) {
            plate(r, shapeOf(img.sprite), color, pressed);
        } else {
            panel(r, shapeOf(img.sprite), color);
        }
        // Without this the next widget would be cut to this image's fill.
        canvas.clearClip();
        return true;
    }

    void toggleSwitch(const Toggle& t, const glm::vec4& r, const glm::vec4& tint) {
        // Keeps the track inside the rectangle, as its width is 1.8 times its height: 100 by 40
        // gives a track of 72 by 40, starting 14 px in.
        float h = std::min(r.w, r.z * 0.5f);
        float w = h * 1.8f;
        glm::vec4 track(r.x + (r.z - w) * 0.5f, r.y + (r.w - h) * 0.5f, w, h);
        glm::vec4 on = kSwitchOn * t.color * tint;
        // The toggle's own colour shows only while it is on; the off track takes just the alpha of
        // the tint.
        canvas.fillRoundRect(track, h * 0.5f, t.isOn() ? on : kSwitchOff * glm::vec4(1, 1, 1, tint.a));
        float knob = h * 0.4f;
        float cx = t.isOn() ? track.x + w - h * 0.5f : track.x + h * 0.5f;
        canvas.fillCircle(glm::vec2(cx, track.y + h * 0.5f + 1.0f), knob, glm::vec4(0, 0, 0, 0.25f * tint.a));
        canvas.fillCircle(glm::vec2(cx, track.y + h * 0.5f), knob, glm::vec4(1, 1, 1, tint.a));
    }

    // Marks an image toggle as off with a red line from top right to bottom left, over a wider
    // dark one that keeps it visible on red or busy icons.
    void offSlash(const glm::vec4& r, float alpha) {
        glm::vec4 box = iconBox(r, 0.8f);
        glm::vec2 a(box.x + box.z * 0.9f, box.y + box.w * 0.1f),
            b(box.x + box.z * 0.1f, box.y + box.w * 0.9f);
        float w = std::max(2.0f, box.z * 0.09f);
        canvas.strokeLine(a, b, w * 1.8f, glm::vec4(0.1f, 0.1f, 0.12f, 0.7f * alpha));
        canvas.strokeLine(a, b, w, glm::vec4(1.0f, 0.3f, 0.28f, alpha));
    }

    void progress(const ProgressBar& p, const glm::vec4& r) {
        float rr = std::min(r.w * 0.5f, 10.0f * dp);
        canvas.fillRoundRect(r, rr, p.backgroundColor);
        float v = p.value();
        if (v <= 0.0f) return;
        glm::vec4 fill(r.x, r.y, r.z * v, r.w);
        // A short fill cannot hold the full radius: a 200 px bar at 0.02 is 4 px wide, so its
        // radius is cut to 2.
        canvas.fillRoundRect(fill, std::min(rr, fill.z * 0.5f), p.color);
    }

    int text(const Text& t, const glm::vec4& r, UiDrawStats& stats) {
        float px = static_cast<float>(t.fontSize) * scale;
        // Written as a negated comparison so that a NaN size is refused along with sizes below one
        // pixel.
        if (!(px >= 1.0f) || t.text.empty()) return 0;
        TextLayoutOptions o;
        o.px = px;
        o.sizeScale = scale;
        o.rect = r;
        o.alignment = t.alignmentValue();
        TextLayout layout = LayoutText(font, t.runs(), o);
        // A soft dark halo under the glyphs keeps labels readable over the battle.
        glm::vec2 drop(0.0f, std::max(1.0f, px * 0.05f));
        // All halos are drawn before the first letter, so no letter's halo darkens its neighbour.
        // The lower edge threshold makes the halo wider than the glyph.
        for (const PlacedGlyph& g : layout.glyphs) {
            glm::vec4 q = g.quad + glm::vec4(drop, 0, 0);
            canvas.glyph(q, g.uv, glm::vec4(0, 0, 0, 0.45f * g.color.a), FontAtlas::kEdge - 0.08f,
                         g.italic ? 0.2f : 0.0f);
        }
        for (const PlacedGlyph& g : layout.glyphs)
            canvas.glyph(g.quad, g.uv, g.color, g.bold ? FontAtlas::kBoldEdge : FontAtlas::kEdge,
                         g.italic ? 0.2f : 0.0f);
        stats.glyphs += static_cast<int>(layout.glyphs.size());
        return static_cast<int>(layout.glyphs.size());
    }
};

}  // namespace

UiDrawStats BuildUiGeometry(World& world, const FontAtlas& font, const UiDrawOptions& options,
                            std::vector<UiVertex>& out) {
    UiDrawStats stats;
    Ui* ui = world.service<Ui>();
    // A world without a Ui service still draws, with a default scaler and no pressed or fading
    // controls.
    CanvasScaler scaler = ui ? ui->scaler : CanvasScaler{};
    glm::vec2 screen = options.screen;
    Canvas2D canvas(out, font.ready() ? font.solidUv() : glm::vec2(0.0f));
    Painter paint{canvas, font, options.dp, scaler.scaleFactor(screen)};

    // Controls under a finger show pressed.
    std::set<const Component*> pressed;
    if (ui)
        if (Input* input = world.service<Input>())
            for (const Touch& t : input->touches())
                if (Component* c = ui->hitTest(t.position)) pressed.insert(c);

    if (options.battle && font.ready()) options.battle->draw(world, canvas, font, screen, options.dp);

    for (GameObject* o : Ui::drawOrder(world)) {
        auto* rt = o->GetComponent<RectTransform>();
        if (!rt || !rt->enabled() || animatedOut(*o)) continue;
        glm::vec4 r = rt->ScreenRect(screen, scaler);
        // The negated test also skips rectangles whose size is NaN.
        if (!(r.z > 0 && r.w > 0)) continue;
        Button* button = enabledOn<Button>(*o);
        Toggle* toggle = enabledOn<Toggle>(*o);
        Image* img = enabledOn<Image>(*o);
        // When an object has both, the button stands for it: presses are matched, and the tint
        // chosen, by the button.
        const Component* control = button ? static_cast<const Component*>(button) : toggle;
        bool down = control && pressed.count(control);
        glm::vec4 tint(1.0f);
        if (button) {
            tint = button->color;
            if (!button->interactable) tint *= glm::vec4(0.72f, 0.72f, 0.72f, 1.0f);
        } else if (toggle && !toggle->interactable) {
            tint = glm::vec4(0.72f, 0.72f, 0.72f, 1.0f);
        }
        // Tints multiply, so a disabled control held down shows at 0.72 * 0.82, about 0.59 of its
        // brightness.
        if (down) tint *= glm::vec4(0.82f, 0.82f, 0.82f, 1.0f);
        // A control that just changed what it does fades in while it ignores taps.
        if (ui && control) tint.a *= 0.35f + 0.65f * ui->settled(*control);
        bool drew = false;
        if (img && img->sprite == "pointer") {
            drawPointer(canvas, r, glm::vec2(rt->pivot), img->color * tint, world.time().unscaledTime);
            drew = true;
        } else if (img)
            drew = paint.image(*img, r, tint, control != nullptr, down);
        else if (button) {
            paint.plate(r, PanelShape::Rounded, kButton * tint, down);
            drew = true;
        }
        // Claims full cover only for a plain, unclipped, opaque square, because rounded corners,
        // icons and partial fills let the scene show through. Half a pixel of slack absorbs
        // rounding in the layout.
        if (img && !control && img->fillMethodValue() == FillMethod::None &&
            IconForSprite(img->sprite) == Icon::None && shapeOf(img->sprite) == PanelShape::Square &&
            img->color.a * tint.a >= 0.999f && r.x <= 0.5f && r.y <= 0.5f && r.x + r.z >= screen.x - 0.5f &&
            r.y + r.w >= screen.y - 0.5f)
            stats.coversScreen = true;
        if (toggle) {
            // An image toggle keeps its picture and is only struck through when off; without an
            // image the switch is the whole widget.
            if (img) {
                if (!toggle->isOn()) paint.offSlash(r, tint.a);
            } else {
                paint.toggleSwitch(*toggle, r, tint);
            }
            drew = true;
        }
        if (auto* bar = enabledOn<ProgressBar>(*o)) {
            paint.progress(*bar, r);
            drew = true;
        }
        if (auto* text = enabledOn<Text>(*o)) {
            const float fit = rt->FitScale(scaler.canvasSize(screen));
            // The label's shrink factor is lent to the painter and divided out again after the
            // text, so it must not be zero and must not leak into the next label.
            paint.scale *= fit;
            const int glyphs = paint.text(*text, img ? textBoxOnPlate(r) : r, stats);
            paint.scale /= fit;
            if (glyphs > 0) {
                ++stats.labels;
                drew = true;
            }
        }
        // Counts an object once, however many of its components drew.
        if (drew) ++stats.widgets;
    }
    return stats;
}

}  // namespace lh
