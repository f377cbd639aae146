// What the player can buy for good with money, as the menu and the defeat window tell it: each squad line's
// research, each upgrade card and the tap-damage step that is not running now, with its price. The buy that
// helps most next is the cheapest of them: at these prices a cheap step is the most strength per coin.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/world.h"

namespace lh {

struct NextBuy {
    std::string what;  // "LEFT SQUAD", "TURRET GUNS", "TAP DAMAGE"
    int price = 0;
};

// In scene order: the squad lines, the upgrade cards, the tap-damage step.
std::vector<NextBuy> PermanentBuys(World& world);
// The cheapest of PermanentBuys; nullopt when there is nothing left to buy.
std::optional<NextBuy> BestNextBuy(World& world);
// The line the screens show: "Next: LEFT SQUAD for 20 coins", with how much is missing when `money` is short.
std::string NextBuyText(const std::optional<NextBuy>& buy, int money);
// "You can afford 3 of 8 upgrades".
std::string AffordableText(const std::vector<NextBuy>& buys, int money);

}  // namespace lh
