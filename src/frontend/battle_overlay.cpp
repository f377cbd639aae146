#include "frontend/battle_overlay.h"

#include <algorithm>
#include <cmath>

#include "engine/world.h"
#include "frontend/icons.h"
#include "game/shared/battle_view.h"
#include "platform/audio/audio.h"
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

constexpr float kBarPerUnit = 1.2f;  // an enemy's bar is this many world units wide
constexpr float kBarMinDp = 20.0f, kBarMaxDp = 44.0f;
constexpr float kBarMinThicknessDp = 6.0f;
constexpr float kBossBarScale = 2.0f;
constexpr float kBarThickness = 0.2f;  // of its width
constexpr float kBarGapDp = 2.0f;      // between the bars of bodies that stand close
constexpr int kBarMaxLift = 4;         // rows a bar climbs over the bars in front of it, at most

// Damage numbers, in dp: never smaller than a phone's small print, never a headline.
constexpr float kNumberMinDp = 14.0f, kNumberMaxDp = 24.0f;
constexpr float kNumberPerUnit = 0.9f;  // of the pixels one world unit spans where the blow fell

// The base in danger: below this share of its health its bar pulses and the alarm sounds once.
constexpr float kDangerShare = 1.0f / 3.0f;
constexpr float kDangerPulseHz = 2.0f;
constexpr float kDangerGlowDp = 6.0f;
const glm::vec4 kDangerGlow{1.0f, 0.15f, 0.1f, 1.0f};
const char* const kAlarmClip = "alarm";

bool overlaps(const glm::vec4& a, const glm::vec4& b) {
    return a.x < b.x + b.z && b.x < a.x + a.z && a.y < b.y + b.w && b.y < a.y + a.w;
}

}  // namespace

void BattleOverlay::SpreadBars(std::vector<glm::vec4>& bars, float dp) {
    const float gap = kBarGapDp * dp;
    for (size_t i = 0; i < bars.size(); ++i) {
        const float highest = bars[i].y - static_cast<float>(kBarMaxLift) * (bars[i].w + gap);
        // Each time a bar before it stands in the way, the bar moves to just over that one.
        for (size_t climbs = 0; climbs <= i; ++climbs) {
            const glm::vec4 padded = bars[i] + glm::vec4(-gap, -gap, 2 * gap, 2 * gap);
            const glm::vec4* blocker = nullptr;
            for (size_t j = 0; j < i && !blocker; ++j)
                if (overlaps(padded, bars[j])) blocker = &bars[j];
            if (!blocker) break;
            const float y = blocker->y - gap - bars[i].w;
            if (y < highest) break;  // a crowd too thick: the bar stays near its body, over the others
            bars[i].y = y;
        }
    }
}

BattleOverlay::BattleOverlay() : view_(std::make_unique<BattleView>()) {}
BattleOverlay::~BattleOverlay() = default;

void BattleOverlay::reset() {
    numbers_.clear();
    coins_.clear();
    bars_.clear();
    now_ = 0.0;
    lastBaseHit_ = -1.0;
    alarmed_ = false;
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

    // The alarm sounds once as the base falls into danger, and again only after it climbed out of it.
    if (!inDanger()) {
        alarmed_ = false;
    } else if (!alarmed_) {
        alarmed_ = true;
        for (ObjectId id : view_->bases)
            if (GameObject* base = world.get(id))
                if (auto* source = base->GetComponent<AudioSource>()) {
                    source->PlayOneShot(kAlarmClip);
                    ++alarms_;
                    break;
                }
    }
}

bool BattleOverlay::inDanger() const {
    return !view_->bases.empty() && view_->baseHealth > 0.0f && view_->baseHealth < kDangerShare;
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
    float h = std::max(w * kBarThickness, kBarMinThicknessDp * dp);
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

    // The base in danger: a red glow pulses around its health bar, under it.
    if (inDanger())
        if (const HudAnchor* bar = view_->anchor(HudRole::BaseHealth))
            if (GameObject* o = world.get(bar->object))
                if (Ui* service = world.service<Ui>())
                    if (auto r = service->screenRectOf(*o)) {
                        float pulse = 0.5f + 0.5f * std::sin(static_cast<float>(now_) * 2.0f * 3.14159f *
                                                             kDangerPulseHz);
                        float grow = kDangerGlowDp * dp * (0.6f + 0.4f * pulse);
                        canvas.fillRoundRect(*r + glm::vec4(-grow, -grow, 2 * grow, 2 * grow),
                                             r->w * 0.5f + grow,
                                             kDangerGlow * glm::vec4(1, 1, 1, 0.45f + 0.5f * pulse));
                    }

    // Health bars: green to red as health goes, a boss's wider and in its own colour. Bars of bodies that
    // stand close climb over one another, the nearest body's bar staying on its head.
    struct Shown {
        const ViewBody* body;
        float alpha;
        float depth;
    };
    std::vector<Shown> shown;
    forEachBarred(*view_, [&](const ViewBody& body) {
        auto it = bars_.find(KeyOf(body.id));
        if (it == bars_.end() || it->second <= 0.0f) return;
        shown.push_back({&body, it->second, cam->WorldToScreenPoint(body.position, screen).depth});
    });
    std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) {
        return a.body->boss != b.body->boss ? a.body->boss : a.depth < b.depth;
    });
    std::vector<glm::vec4> rects;
    rects.reserve(shown.size());
    for (const Shown& s : shown) rects.push_back(BarRect(s.body->top, s.body->boss, screen, dp));
    SpreadBars(rects, dp);
    for (size_t i = shown.size(); i-- > 0;) {
        const glm::vec4 back = rects[i];
        if (!(back.z > 0.0f)) continue;
        float alpha = shown[i].alpha;
        float v = shown[i].body->health;
        float w = back.z, h = back.w;
        canvas.fillRoundRect(back + glm::vec4(-dp, -dp, 2 * dp, 2 * dp), h * 0.5f + dp,
                             kBarBack * glm::vec4(1, 1, 1, alpha));
        glm::vec4 fill = shown[i].body->boss ? kBossBar : glm::mix(kBarLow, kBarHigh, v);
        fill.a *= alpha;
        if (v > 0.0f)
            canvas.fillRoundRect(glm::vec4(back.x, back.y, w * v, h), std::min(h * 0.5f, w * v * 0.5f), fill);
    }

    // Damage numbers rise and fade; a critical one starts large and settles.
    for (const Number& n : numbers_) {
        glm::vec2 at;
        if (!project(n.at, at)) continue;
        float t = std::clamp(static_cast<float>(now_ - n.born) / kNumberSeconds, 0.0f, 1.0f);
        float base = std::clamp(pixelsPerUnit(*cam, n.at, screen) * kNumberPerUnit, kNumberMinDp * dp,
                                kNumberMaxDp * dp);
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
