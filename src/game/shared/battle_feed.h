// What the fight shows beyond its rules, for whatever draws the battle: every blow a body takes (how much,
// whether a critical tap dealt it, whether it killed and paid), every blow the base takes, and each body's
// full health. The rules never read it back. A reader installs the feed as its world's service; without
// one (headless runs) nothing is kept.
#pragma once

#include <cstddef>
#include <glm/glm.hpp>
#include <vector>

namespace lh {

class World;

enum class BlowKind {
    Weapon,    // a warrior, a gun, a shell, a flame, a bomb, the rain or an ordinary tap
    Critical,  // a critical tap
    Arrival,   // the base's blow on a body that reached it
};

struct BattleBlow {
    glm::vec3 position{0.0f};  // the body's, when struck
    int damage = 0;
    BlowKind kind = BlowKind::Weapon;
    bool killed = false;
    bool paid = false;  // the kill paid money into the wallet
    bool boss = false;
    double time = 0.0;  // real seconds of the app run
};

class BattleFeed {
public:
    // Unread blows beyond this many drop the oldest: a reader that stops reading costs nothing.
    static constexpr size_t kLimit = 256;

    // The world's feed, when a reader installed one.
    static BattleFeed* Of(const World& world);

    // The next blow reported is of `kind` (the tap says a critical before it strikes, the base an arrival).
    void nextBlow(BlowKind kind) { next_ = kind; }
    void blow(BattleBlow b);
    void baseHit(double time) {
        ++baseHits_;
        lastBaseHit_ = time;
    }

    // The blows since the last call, oldest first.
    std::vector<BattleBlow> takeBlows();
    // Every blow the base took since the feed was made.
    int baseHits() const { return baseHits_; }
    // Real seconds of the app run at the last of them.
    double lastBaseHit() const { return lastBaseHit_; }

private:
    std::vector<BattleBlow> blows_;
    BlowKind next_ = BlowKind::Weapon;
    int baseHits_ = 0;
    double lastBaseHit_ = 0.0;
};

}  // namespace lh
