/*
 * Gathers the permanent upgrades that money can buy at this moment and words them for the screens.
 * PermanentBuys reads the live upgrade objects of the scene, hidden ones included, on each call,
 * so a research that starts or ends changes the next result. The best buy is picked from that
 * list, and the two text functions only format what they are handed.
 */
#include "game/screens/next_buy.h"

#include <algorithm>
#include <cctype>

#include "game/defenders/warriors_core_upgrade.h"
#include "game/progression/upgrade_details.h"

namespace lh {

namespace {

// "ArtillerySpeed" -> "ARTILLERY SPEED".
std::string Spoken(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        // std::isupper and std::toupper need a value in the unsigned char range; a plain negative
        // char would be undefined. Every capital after the first letter gets a space, so "TNTBox"
        // becomes "T N T BOX".
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (i > 0 && std::isupper(c)) out += ' ';
        out += static_cast<char>(std::toupper(c));
    }
    return out;
}

}  // namespace

std::vector<NextBuy> PermanentBuys(World& world) {
    std::vector<NextBuy> out;
    for (WarriorsCoreUpgrade* line : world.FindObjectsOfType<WarriorsCoreUpgrade>(true)) {
        // Running and finished lines are left out. The check for empty details also protects the
        // row below, where size() - 1 would wrap around.
        if (line->isActive || line->_isprocess == 1 || line->currentLevel > WarriorsCoreUpgrade::kTopLevel ||
            line->details.empty())
            continue;
        // The level is held inside the table: with 5 rows, level -1 reads row 0 and level 7 reads
        // row 4.
        const size_t row =
            std::min(static_cast<size_t>(std::max(line->currentLevel, 0)), line->details.size() - 1);
        out.push_back(
            {line->id == 0 ? "LEFT SQUAD UPGRADE" : "RIGHT SQUAD UPGRADE", line->details[row].Price});
    }
    // A card's price is 0 until it has been worked out, and such a card is not offered.
    for (UpgradeDetails* card : world.FindObjectsOfType<UpgradeDetails>(true))
        if (card->_isprocess != 1 && card->_priceUp > 0)
            out.push_back({Spoken(card->gameObject().name), card->_priceUp});
    for (TapDamageOffer* tap : world.FindObjectsOfType<TapDamageOffer>(true))
        out.push_back({"TAP DAMAGE", tap->price()});
    return out;
}

std::optional<NextBuy> BestNextBuy(World& world) {
    const std::vector<NextBuy> buys = PermanentBuys(world);
    // On equal prices the first in list order wins, so a squad line comes before a card at the
    // same price.
    auto cheapest = std::min_element(buys.begin(), buys.end(),
                                     [](const NextBuy& a, const NextBuy& b) { return a.price < b.price; });
    if (cheapest == buys.end()) return std::nullopt;
    return *cheapest;
}

std::string NextBuyText(const std::optional<NextBuy>& buy, int money) {
    if (!buy) return "Every upgrade is researching";
    // With a price of 20 and a balance of -5 the text ends in "(25 more)".
    std::string text = "Next: " + buy->what + " for " + std::to_string(buy->price) + " coins";
    // A negative balance (a charge larger than it was) may lie far below zero: the gap is counted wide.
    if (money < buy->price)
        text += " (" + std::to_string(static_cast<long long>(buy->price) - static_cast<long long>(money)) +
                " more)";
    return text;
}

std::string AffordableText(const std::vector<NextBuy>& buys, int money) {
    // Each price is held against the whole balance by itself: 100 coins against 60, 80 and 150
    // gives 2 of 3, although the first two together cost 140.
    const auto n =
        std::count_if(buys.begin(), buys.end(), [money](const NextBuy& b) { return b.price <= money; });
    return "You can afford " + std::to_string(n) + " of " + std::to_string(buys.size()) + " upgrades";
}

}  // namespace lh
