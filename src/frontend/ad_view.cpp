/*
 * Draws the full-screen ad overlay and decides when the ad on screen ends. Drawing and hit testing
 * both go through LayoutAdView, so the close button reacts where it is painted. The view keeps no
 * ad of its own: take, update and silence ask the world's AdService afresh, and a null world or an
 * absent service counts as no ad. What it remembers between calls is tied to the ad's serial, so a
 * new serial starts with a new warning and a new end time. An ad ends either through a lift in
 * take or through the wait in update.
 */
#include "frontend/ad_view.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"
#include "frontend/frontend_sound.h"
#include "frontend/icons.h"
#include "platform/ads/ad_service.h"
#include "platform/ui/rich_text.h"

namespace lh {

namespace {

constexpr glm::vec4 kBackdrop{0.02f, 0.02f, 0.04f, 1.0f};
constexpr glm::vec4 kVideoA{0.16f, 0.24f, 0.52f, 1.0f};
constexpr glm::vec4 kVideoB{0.55f, 0.22f, 0.42f, 1.0f};
constexpr glm::vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kMuted{1.0f, 1.0f, 1.0f, 0.55f};
constexpr glm::vec4 kTrack{1.0f, 1.0f, 1.0f, 0.18f};
constexpr glm::vec4 kGold{1.0f, 0.84f, 0.22f, 1.0f};
constexpr glm::vec4 kCloseDisc{0.0f, 0.0f, 0.0f, 0.55f};
constexpr glm::vec4 kWarn{1.0f, 0.55f, 0.35f, 1.0f};

// Half-open test: the left and top edges count, the right and bottom ones don't. A square at x 888
// with side 144 takes 888 up to, but not including, 1032.
bool inside(const glm::vec4& r, glm::vec2 p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.z && p.y < r.y + r.w;
}

void label(Canvas2D& canvas, const FontAtlas& font, const std::string& text, const glm::vec4& rect, float px,
           const glm::vec4& colour) {
    // Without a ready font the text is skipped, while the shapes around it are still drawn.
    if (!font.ready()) return;
    TextLayoutOptions o;
    o.px = px;
    o.rect = rect;
    o.alignment = TextAlignment{0, 0};
    o.wrap = false;
    TextLayout layout = LayoutText(font, ParseRichText(text, colour), o);
    for (const PlacedGlyph& g : layout.glyphs)
        canvas.glyph(g.quad, g.uv, g.color, FontAtlas::kBoldEdge, 0.0f);
}

}  // namespace

AdViewLayout LayoutAdView(glm::vec2 screen, float dp) {
    AdViewLayout l;
    // The button never gets smaller than 48 dp: on 1080x1920 at dp 3, 9% of the short side is
    // 97.2, so 144 pixels win.
    const float side = std::max(48.0f * dp, std::min(screen.x, screen.y) * 0.09f);
    const float margin = 16.0f * dp;
    l.close = {screen.x - side - margin, margin, side, side};
    const float videoW = screen.x;
    // This comes to 0.9 of the width, capped at half the screen height: 1080x1920 gives min(960,
    // 972) = 960.
    const float videoH = std::min(screen.y * 0.5f, videoW * 9.0f / 16.0f * 1.6f);
    l.video = {0.0f, (screen.y - videoH) / 2.0f, videoW, videoH};
    l.progress = {margin, l.video.y + videoH + margin, screen.x - 2 * margin, 6.0f * dp};
    l.caption = {0.0f, l.progress.y + l.progress.w + margin, screen.x, 40.0f * dp};
    return l;
}

std::string AdCountdownText(const AdOnScreen& ad, bool closeTapped) {
    if (ad.timeLeft <= 0.0) return "Reward earned";
    if (closeTapped) return "No reward: watch to the end";
    // Rounding up keeps "0 s" from showing while time is left: 11.2 reads 12 and 0.1 reads 1.
    return "Reward in " + std::to_string(static_cast<int>(std::ceil(ad.timeLeft))) + " s";
}

void BuildAdViewGeometry(const AdOnScreen& ad, const FontAtlas& font, glm::vec2 screen, float dp,
                         double seconds, std::vector<UiVertex>& out, bool closeTapped) {
    Canvas2D canvas(out, font.ready() ? font.solidUv() : glm::vec2(0.0f));
    const AdViewLayout l = LayoutAdView(screen, dp);
    canvas.fillRect({0, 0, screen.x, screen.y}, kBackdrop);
    // The "video": two colours drifting across the frame, with a play mark in the middle.
    const float phase = static_cast<float>(0.5 + 0.5 * std::sin(seconds * 1.3));
    canvas.fillRect(l.video, glm::mix(kVideoA, kVideoB, phase));
    const float r = std::min(l.video.z, l.video.w) * 0.18f;
    const glm::vec2 c(l.video.x + l.video.z / 2.0f, l.video.y + l.video.w / 2.0f);
    const float orbit = static_cast<float>(seconds * 0.9);
    // The disc reaches at most 2.1 r from the centre, about 0.38 of the video's shorter side, so
    // it stays inside the picture.
    canvas.fillCircle(c + glm::vec2(std::cos(orbit), std::sin(orbit)) * r * 1.6f, r * 0.5f,
                      glm::vec4(1, 1, 1, 0.12f));
    DrawIcon(canvas, Icon::Ad, {c.x - r, c.y - r, 2 * r, 2 * r}, kWhite);
    label(canvas, font, "AD", {l.video.x + 12 * dp, l.video.y + 8 * dp, 60 * dp, 28 * dp}, 22 * dp, kMuted);
    // How much of the video has run.
    const double done = ad.length > 0 ? std::clamp(1.0 - ad.timeLeft / ad.length, 0.0, 1.0) : 1.0;
    canvas.fillRoundRect(l.progress, l.progress.w / 2, kTrack);
    canvas.fillRoundRect({l.progress.x, l.progress.y, l.progress.z * static_cast<float>(done), l.progress.w},
                         l.progress.w / 2, ad.timeLeft <= 0.0 ? kGold : kWhite);
    const bool ended = ad.timeLeft <= 0.0;
    label(canvas, font, AdCountdownText(ad, closeTapped), l.caption, 30 * dp,
          ended ? kGold : (closeTapped ? kWarn : kWhite));
    // The close button: always there; before the end a close gives up the reward.
    const glm::vec2 cc(l.close.x + l.close.z / 2, l.close.y + l.close.w / 2);
    canvas.fillCircle(cc, l.close.z / 2, kCloseDisc);
    const float inset = l.close.z * 0.2f;
    DrawIcon(canvas, Icon::Close,
             {l.close.x + inset, l.close.y + inset, l.close.z - 2 * inset, l.close.w - 2 * inset},
             ad.timeLeft <= 0.0 ? kWhite : kMuted);
}

bool AdView::take(World* world, std::optional<glm::vec2> liftAt, glm::vec2 screen, float dp) {
    AdService* ads = world ? world->service<AdService>() : nullptr;
    const AdOnScreen* ad = ads ? ads->adOnScreen() : nullptr;
    if (!ad) return false;
    // Every event is swallowed while an ad is up, whether or not it hits the button.
    if (!liftAt || !inside(LayoutAdView(screen, dp).close, *liftAt)) return true;
    if (ad->timeLeft <= 0.0) {
        ads->EndAd(AdEnd::Completed);
    } else if (warned_ != ad->serial) {
        warned_ = ad->serial;  // the first early close only says what it would cost
    } else {
        ads->EndAd(AdEnd::ClosedEarly);
    }
    return true;
}

bool AdView::closeTapped(const AdOnScreen& ad) const {
    return warned_ == ad.serial;
}

void AdView::update(World* world, double now) {
    AdService* ads = world ? world->service<AdService>() : nullptr;
    const AdOnScreen* ad = ads ? ads->adOnScreen() : nullptr;
    if (!ad || ad->timeLeft > 0.0) return;
    // The wait counts from the first call that sees the video ended: seen at 10.0, the ad closes
    // on the first call at 11.5 or later.
    if (ended_ != ad->serial) {
        ended_ = ad->serial;
        endedAt_ = now;
    }
    if (now - endedAt_ >= kShowEarned) ads->EndAd(AdEnd::Completed);
}

void AdView::silence(World* world, FrontendSound* sound) {
    AdService* ads = world ? world->service<AdService>() : nullptr;
    const bool showing = ads && ads->adOnScreen();
    // Acts only on a change, so the mixer gets one pause and one resume per showing rather than a
    // call each frame.
    if (showing == silenced_) return;
    silenced_ = showing;
    if (sound) sound->setPaused(showing);
}

}  // namespace lh
