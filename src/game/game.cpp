#include "game/game.h"

#include "engine/registry.h"
#include "game/state/player_data.h"
#include "game/state/wallet.h"

namespace lh {

namespace {

// Lower runs first, in every lifecycle step and in the frame. Classes not listed run at 0.
// - PlayerData takes its first level step before anyone reads the level or the record.
// - The menu starts before the spawner, so that a continued run resumes with the menu's partners ready.
struct OrderRow {
    const char* className;
    int order;
};
constexpr OrderRow kExecutionOrder[] = {
    {"Wallet", -100},
    {"PlayerData", -90},
};

}  // namespace

void RegisterGameClasses() {
    ClassRegistry& r = ClassRegistry::instance();
    r.add<Wallet>();
    r.add<PlayerData>();
    for (const OrderRow& row : kExecutionOrder) r.setOrder(row.className, row.order);
}

}  // namespace lh
