#include "frontend/battle_overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"
#include "frontend/icons.h"
#include "game/shared/battle_view.h"
#include "platform/camera/camera.h"
#include "platform/ui/ui.h"

namespace lh {

namespace {

constexpr float kBarFadeSeconds = 0.25f;

const glm::vec4 kBarBack{0.05f, 0.05f, 0.07f, 0.75f};
const glm::vec4 kBarHigh{0.35f, 0.9f, 0.35f, 1.0f};
const glm::vec4 kBarLow{0.95f, 0.25f, 0.2f, 1.0f};
const glm::vec4 kBossBar{0.9f, 0.3f, 0.85f, 1.0f};
const glm::vec4 kNumberColour{1.0f, 0.96f, 0.86f, 1.0f};
const glm::vec4 kCriticalColour{1.0f, 0.55f, 0.12f, 1.0f};

// The live bodies with a health to show, ordinary ones first and bosses over them.
void forEachBarred(const BattleView& view, const auto& fn) {
    for (bool boss : {false, true})
        for (const ViewBody& b : view.bodies)
            if (b.alive && b.boss == boss) fn(b);
}

float ease(float t) {
    return 1.0f - (1.0f - t) * (1.0f - t);
}

// Screen pixels per world unit across the view at `at`.
float pixelsPerUnit(const Camera& cam, const glm::vec3& at, glm::vec2 screen) {
    glm::vec3 right = cam.transform().rotation() * glm::vec3(0.5f, 0.0f, 0.0f);
    ScreenPoint a = cam.WorldToScreenPoint(at - right, screen),
                b = cam.WorldToScreenPoint(at + right, screen);
    return a.inFront && b.inFront ? glm::distance(a.position, b.position) : 0.0f;
}

constexpr float kBarPerUnit = 1.7f;  // an enemy's bar is this many world units wide
constexpr float kBarMinDp = 18.0f, kBarMaxDp = 40.0f;
constexpr float kBossBarScale = 2.0f;
constexpr float kBarThickness = 0.15f;  // of its width

}  // namespace

BattleOverlay::BattleOverlay() : view_(std::make_unique<BattleView>()) {}
BattleOverlay::~BattleOverlay() = default;

void BattleOverlay::reset() {
    numbers_.clear();
    coins_.clear();
    bars_.clear();
    now_ = 0.0;
    lastBaseHit_ = -1.0;
}

float BattleOverlay::baseHit() const {
    if (lastBaseHit_ < 0.0) return 0.0f;
    return std::clamp(1.0f - static_cast<float>(now_ - lastBaseHit_) / kBaseHitSeconds, 0.0f, 1.0f);
}

void BattleOverlay::update(World& world, BattleFeed* feed) {
    const double now = world.time().unscaledTime;
    const float dt = static_cast<float>(std::clamp(now - now_, 0.0, 0.25));
    now_ = now;
    if (feed) {
        for (const BattleBlow& b : feed->takeBlows()) {
            if (b.kind != BlowKind::Arrival && b.damage > 0 && now - b.time < kNumberSeconds) {
                if (numbers_.size() >= kMaxNumbers) numbers_.erase(numbers_.begin());
                spread_ = spread_ * 1103515245u + 12345u;
                float drift = static_cast<float>(static_cast<int>((spread_ >> 16) % 41u) - 20);
                numbers_.push_back(
                    Number{b.position + glm::vec3(0.0f, b.boss ? 3.2f : 2.0f, 0.0f),
                           std::to_string(b.damage) + (b.kind == BlowKind::Critical ? "!" : ""),
                           b.kind == BlowKind::Critical, b.time, drift});
            }
            if (b.killed && b.paid && now - b.time < kCoinSeconds) {
                if (coins_.size() >= kMaxCoins) coins_.erase(coins_.begin());
                coins_.push_back(Coin{b.position + glm::vec3(0.0f, 1.2f, 0.0f), b.time});
            }
        }
        if (feed->baseHits() > 0) lastBaseHit_ = feed->lastBaseHit();
    }
    std::erase_if(numbers_, [now](const Number& n) { return now - n.born >= kNumberSeconds; });
    std::erase_if(coins_, [now](const Coin& c) { return now - c.born >= kCoinSeconds; });

    // Bars fade in while a body is hurt and out once it is whole again; gone bodies leave the table.
    view_->fill(world);
    std::unordered_map<uint64_t, float> next;
    forEachBarred(*view_, [&](const ViewBody& body) {
        uint64_t key = KeyOf(body.id);
        auto it = bars_.find(key);
        float shown = it == bars_.end() ? 0.0f : it->second;
        bool hurt = body.health < 1.0f;
        shown = std::clamp(shown + (hurt ? dt : -dt) / kBarFadeSeconds, 0.0f, 1.0f);
        if (shown > 0.0f || hurt) next[key] = shown;
    });
    bars_.swap(next);
}

BattleLooks BattleOverlay::looks(const World&) const {
    BattleLooks l;
    l.baseHit = baseHit();
    l.time = static_cast<float>(now_);
    l.view = view_.get();
    return l;
}

glm::vec4 BattleOverlay::BarRect(const GameObject& body, bool boss, glm::vec2 screen, float dp) {
    return BarRect(TopOf(body), boss, screen, dp);
}

glm::vec4 BattleOverlay::BarRect(glm::vec3 head, bool boss, glm::vec2 screen, float dp) {
    Camera* cam = Camera::main();
    if (!cam) return glm::vec4(0.0f);
    ScreenPoint at = cam->WorldToScreenPoint(head, screen);
    if (!at.inFront || at.position.x < -50.0f || at.position.y < -50.0f || at.position.x > screen.x + 50.0f ||
        at.position.y > screen.y + 50.0f)
        return glm::vec4(0.0f);
    float w = std::clamp(pixelsPerUnit(*cam, head, screen) * kBarPerUnit, kBarMinDp * dp, kBarMaxDp * dp);
    if (boss) w *= kBossBarScale;
    float h = std::max(w * kBarThickness, 3.0f * dp);
    return glm::vec4(at.position.x - w * 0.5f, at.position.y - h, w, h);
}

void BattleOverlay::draw(World& world, Canvas2D& canvas, const FontAtlas& font, glm::vec2 screen,
                         float dp) const {
    Camera* cam = Camera::main();
    if (!cam || &cam->world() != &world) return;
    auto project = [&](const glm::vec3& p, glm::vec2& out) {
        ScreenPoint sp = cam->WorldToScreenPoint(p, screen);
        out = sp.position;
        return sp.inFront && out.x > -50.0f && out.y > -50.0f && out.x < screen.x + 50.0f &&
               out.y < screen.y + 50.0f;
    };

    // Health bars: green to red as health goes, a boss's wider and in its own colour.
    forEachBarred(*view_, [&](const ViewBody& body) {
        auto it = bars_.find(KeyOf(body.id));
        if (it == bars_.end() || it->second <= 0.0f) return;
        glm::vec4 back = BarRect(body.top, body.boss, screen, dp);
        if (!(back.z > 0.0f)) return;
        float alpha = it->second;
        float v = body.health;
        float w = back.z, h = back.w;
        canvas.fillRoundRect(back + glm::vec4(-dp, -dp, 2 * dp, 2 * dp), h * 0.5f + dp,
                             kBarBack * glm::vec4(1, 1, 1, alpha));
        glm::vec4 fill = body.boss ? kBossBar : glm::mix(kBarLow, kBarHigh, v);
        fill.a *= alpha;
        if (v > 0.0f)
            canvas.fillRoundRect(glm::vec4(back.x, back.y, w * v, h), std::min(h * 0.5f, w * v * 0.5f), fill);
    });

    // Damage numbers rise and fade; a critical one starts large and settles.
    for (const Number& n : numbers_) {
        glm::vec2 at;
        if (!project(n.at, at)) continue;
        float t = std::clamp(static_cast<float>(now_ - n.born) / kNumberSeconds, 0.0f, 1.0f);
        float base = std::clamp(pixelsPerUnit(*cam, n.at, screen) * 0.75f, 11.0f * dp, 20.0f * dp);
        float px = base * (n.critical ? 1.6f + 0.8f * std::max(0.0f, 1.0f - t * 5.0f) : 1.0f);
        at += glm::vec2(n.drift * dp * 0.6f, -ease(t) * 34.0f * dp);
        float alpha = t < 0.6f ? 1.0f : std::max(0.0f, 1.0f - (t - 0.6f) / 0.4f);
        glm::vec4 colour = n.critical ? kCriticalColour : kNumberColour;
        colour.a *= alpha;
        TextLayoutOptions o;
        o.px = px;
        o.rect = glm::vec4(at.x - 60.0f * dp, at.y - px, 120.0f * dp, px * 1.4f);
        o.wrap = false;
        TextLayout layout = LayoutText(font, ParseRichText(n.text, colour), o);
        glm::vec2 drop(0.0f, std::max(1.0f, px * 0.07f));
        for (const PlacedGlyph& g : layout.glyphs)
            canvas.glyph(g.quad + glm::vec4(drop, 0, 0), g.uv, glm::vec4(0, 0, 0, 0.6f * alpha),
                         FontAtlas::kEdge - 0.12f, 0.0f);
        for (const PlacedGlyph& g : layout.glyphs)
            canvas.glyph(g.quad, g.uv, g.color, FontAtlas::kBoldEdge, 0.0f);
    }

    // Coins pop up from the kill, then fly to the money counter.
    if (coins_.empty()) return;
    glm::vec2 counter(screen.x * 0.3f, 0.0f);
    if (const HudAnchor* money = view_->anchor(HudRole::MoneyCounter))
        if (GameObject* label = world.get(money->object))
            if (Ui* service = world.service<Ui>())
                if (auto r = service->screenRectOf(*label)) counter = glm::vec2(r->x, r->y + r->w * 0.5f);
    for (const Coin& c : coins_) {
        glm::vec2 from;
        if (!project(c.at, from)) continue;
        float t = std::clamp(static_cast<float>(now_ - c.born) / kCoinSeconds, 0.0f, 1.0f);
        constexpr float kPop = 0.25f;
        glm::vec2 at;
        float size = 18.0f * dp;
        if (t < kPop) {
            at = from - glm::vec2(0.0f, ease(t / kPop) * 24.0f * dp);
            size *= 0.6f + 0.4f * t / kPop;
        } else {
            float f = ease((t - kPop) / (1.0f - kPop));
            glm::vec2 start = from - glm::vec2(0.0f, 24.0f * dp);
            at = glm::mix(start, counter, f) - glm::vec2(0.0f, std::sin(f * 3.14159f) * 40.0f * dp);
            size *= 1.0f - 0.3f * f;
        }
        DrawIcon(canvas, Icon::Coin, glm::vec4(at.x - size * 0.5f, at.y - size * 0.5f, size, size),
                 glm::vec4(1.0f));
    }
}

}  // namespace lh
