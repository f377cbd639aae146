/*
 * Queues blows in order until a reader takes them all.
 */
#include "game/shared/battle_feed.h"

#include "engine/world.h"

namespace lh {

BattleFeed* BattleFeed::Of(const World& world) {
    return world.service<BattleFeed>();
}

void BattleFeed::blow(BattleBlow b) {
    // An explicit kind wins; the announced one is spent either way, so it cannot mark a later
    // blow.
    if (b.kind == BlowKind::Weapon) b.kind = next_;
    next_ = BlowKind::Weapon;
    if (blows_.size() >= kLimit) blows_.erase(blows_.begin());
    blows_.push_back(b);
}

std::vector<BattleBlow> BattleFeed::takeBlows() {
    std::vector<BattleBlow> out;
    out.swap(blows_);
    return out;
}

}  // namespace lh
