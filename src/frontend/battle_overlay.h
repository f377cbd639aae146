// What the window adds over the battle so that a fight reads at a glance, none of it a rule of the game:
// health bars over hurt enemies and bosses, floating damage numbers (criticals larger and hotter), a coin
// that pops from a paid kill and flies to the money counter, the base's shake and flash when it is hit, and
// its health bar's pulse and one alarm when it falls below a third.
// It reads the game's BattleFeed (installed by the window as the run's service) and the BattleView it fills
// each frame from the world; its shapes go into the UI pass under the HUD, so they cost no draw call of their
// own.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/object.h"
#include "frontend/canvas2d.h"
#include "frontend/font.h"

namespace lh {

class World;
class BattleFeed;
struct BattleView;

// What the 3D pass changes on the battle's figures this frame.
struct BattleLooks {
    float baseHit = 0.0f;  // 1 right after the base took a blow, down to 0 as the shake and flash fade
    float time = 0.0f;     // real seconds, for the shake's wobble
    const BattleView* view = nullptr;  // the bodies (some frosted) and the base's objects, when known
};

class BattleOverlay {
public:
    BattleOverlay();
    ~BattleOverlay();
    BattleOverlay(const BattleOverlay&) = delete;
    BattleOverlay& operator=(const BattleOverlay&) = delete;

    // Bounds on what one frame keeps alive, so a crowd under the fire rain cannot grow the UI pass without
    // end.
    static constexpr size_t kMaxNumbers = 48;
    static constexpr size_t kMaxCoins = 16;
    static constexpr float kNumberSeconds = 0.9f;
    static constexpr float kCoinSeconds = 0.75f;
    static constexpr float kBaseHitSeconds = 0.45f;

    // Takes the feed's new blows and ages what shows to the world's real time now. Each effect runs from the
    // moment of its blow, so a frame drawn after many steps (a screenshot) shows what a player would see.
    void update(World& world, BattleFeed* feed);
    // Appends the bars, numbers and coins for a screen of `screen` pixels at `dp` pixels per dp.
    void draw(World& world, Canvas2D& canvas, const FontAtlas& font, glm::vec2 screen, float dp) const;
    // What the 3D pass changes, as of the last update.
    BattleLooks looks(const World& world) const;
    // Where the health bar over a body whose head is at `top` goes on a screen of `screen` pixels: above it,
    // sized to the body as the camera shows it (within a readable range of dp). Zero size when off screen or
    // unseen.
    static glm::vec4 BarRect(glm::vec3 top, bool boss, glm::vec2 screen, float dp);
    static glm::vec4 BarRect(const GameObject& body, bool boss, glm::vec2 screen, float dp);
    // Moves bars up, each in turn, off the bars before it (a few rows at most), so that bodies standing
    // close keep bars of their own: put the bar that must stay on its body first.
    static void SpreadBars(std::vector<glm::vec4>& bars, float dp);
    // A new run: nothing carries over.
    void reset();

    struct Number {
        glm::vec3 at{0.0f};
        std::string text;
        bool critical = false;
        double born = 0.0;
        float drift = 0.0f;  // sideways, in dp, so that numbers of one body do not stack exactly
    };
    struct Coin {
        glm::vec3 at{0.0f};
        double born = 0.0;
    };
    const std::vector<Number>& numbers() const { return numbers_; }
    const std::vector<Coin>& coins() const { return coins_; }
    float baseHit() const;
    // The base has less than a third of its health left: its bar pulses.
    bool inDanger() const;
    // How often the alarm sounded (once each time the base fell into danger).
    int alarms() const { return alarms_; }

private:
    std::unique_ptr<BattleView> view_;  // the world as of the last update
    std::vector<Number> numbers_;
    std::vector<Coin> coins_;
    // How far each hurt body's bar has faded in (0..1), by body.
    std::unordered_map<uint64_t, float> bars_;
    double now_ = 0.0;
    double lastBaseHit_ = -1.0;
    uint32_t spread_ = 0;
    bool alarmed_ = false;
    int alarms_ = 0;
};

}  // namespace lh
