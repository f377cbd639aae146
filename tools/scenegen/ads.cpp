#include "scenegen/ads.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/ads/ad_placements.h"

namespace lh::scenegen {

namespace {

const std::string kRule = "the ads";
const std::string kGame = "Canvas/GameScreen";
// Built from kGame during start-up, which runs top to bottom within one file, so kGame must stay
// above this path and the next.
const std::string kPages = kGame + "/UpgradeWindow/Panel/Pages";
const std::string kLines = kGame + "/DefendersUI/AddWarriorsPanel";

// The placement that pays `reward` to `target`, checked while compiling: the table must have one.
consteval int Need(PlacementReward reward, int target = kNoTarget) {
    const int id = PlacementFor(reward, target);
    if (id == kNoPlacement) throw "no ad placement pays this reward";
    return id;
}

// The broker's placement numbers, from its table.
constexpr int kSpeedBonus = Need(PlacementReward::Bonus, kBonusTime);
constexpr int kMoneyBonus = Need(PlacementReward::Bonus, kBonusMoney);
constexpr int kFreeGold = Need(PlacementReward::FreeGold);
constexpr int kTenGems = Need(PlacementReward::TenGems);
constexpr int kAddWarrior = Need(PlacementReward::AddWarrior);
constexpr int kAddArtillery = Need(PlacementReward::AddArtillery);
constexpr int kContinue = Need(PlacementReward::Continue);
constexpr int kEarnX2 = Need(PlacementReward::EarnX2);

// The upgrade cards of the six timed upgrades, by their number in the broker's list.
constexpr std::array<const char*, kItemCount> kItems = {
    "ArtilleryDamage", "OfflineEarnings", "TurretGuns", "FireRain", "Bomber", "ArtillerySpeed"};

// The same while the rules run, for a target they count through.
int Placement(PlacementReward reward, int target) {
    const int id = PlacementFor(reward, target);
    if (id == kNoPlacement)
        throw std::runtime_error("scenegen: no ad placement pays target " + std::to_string(target));
    return id;
}

json AdCall(int placement) {
    return json{{"call", "MAXReward.AdsGetReward"}, {"arg", placement}};
}

// Binds the button at `path`, which earlier rules left unbound, to placement `placement`.
void Bind(json& objects, const std::string& path, int placement) {
    json& o = NeedPath(objects, path, kRule);
    for (json& c : o["components"])
        if (c.value("class", "") == "Button") {
            // Indexing a missing onClick creates a null, which counts as unbound just like an
            // empty array. Only a non-empty array is refused, so a binding made by another rule is
            // not silently replaced.
            json& clicks = c["fields"]["onClick"];
            if (clicks.is_array() && !clicks.empty())
                throw std::runtime_error("scenegen: the ad button " + path + " is bound already");
            c["fields"]["onClick"] = json::array({AdCall(placement)});
            return;
        }
    throw std::runtime_error("scenegen: " + path + " is no button, so the ads cannot bind it");
}

// The card of timed upgrade `name` on one of the upgrade window's pages.
std::string CardPath(const json& objects, const std::string& name) {
    // The search goes exactly two levels down, page then card, and value() hands back copies, so
    // the result is a path that Bind can resolve again in the real tree. It carries on after a
    // match in order to catch a second card of the same name.
    const json& pages = NeedPath(objects, kPages, kRule);
    std::string found;
    for (const json& page : pages.value("children", json::array()))
        for (const json& card : page.value("children", json::array()))
            if (card.value("name", "") == name) {
                if (!found.empty()) throw std::runtime_error("scenegen: two upgrade cards are named " + name);
                found = kPages + "/" + page.value("name", "") + "/" + name;
            }
    if (found.empty()) throw std::runtime_error("scenegen: the ads need the upgrade card " + name);
    return found;
}

// A blue plate with its caption above the ad's icon.
json AdPlate(const std::string& name, json rect, const std::string& caption, int placement) {
    json o = Widget(name, std::move(rect));
    AddImage(o, "button", kBlue);
    AddComponent(o, "Button", json{{"onClick", json::array({AdCall(placement)})}});
    AddChild(o, Label("Caption", At(0.5, 0.5, 0, -32, 360, 60), caption, 40));
    json icon = Widget("Icon", At(0.5, 0.5, 0, 34, 60, 60));
    AddImage(icon, "ad", kWhite, false);
    AddChild(o, std::move(icon));
    return o;
}

// A round ad button with the bonus's picture and a small ad badge on its corner.
json BonusButton(const std::string& name, json rect, const std::string& sprite, int placement) {
    json o = Widget(name, std::move(rect));
    AddImage(o, sprite, kBlue);
    AddComponent(o, "Button", json{{"onClick", json::array({AdCall(placement)})}});
    json badge = Widget("Ad", At(1, 1, -20, -20, 56, 56));
    AddImage(badge, "ad", kWhite, false);
    AddChild(o, std::move(badge));
    return o;
}

// Returns a reference into `o`, not a copy, so the object has to outlive its use.
const json& RectOf(const json& o) {
    for (const json& c : o.at("components"))
        if (c.value("class", "") == "RectTransform") return c.at("fields");
    throw std::runtime_error("scenegen: " + o.value("name", std::string("?")) + " has no RectTransform");
}

// The two bonus buttons go below the column of window buttons, on its step.
void AddBonusButtons(json& objects) {
    json& game = NeedPath(objects, kGame, kRule);
    const json& first = RectOf(NeedPath(objects, kGame + "/UpgradeButton", kRule));
    const json& last = RectOf(NeedPath(objects, kGame + "/FreeGoldButton", kRule));
    const double step =
        last.at("anchoredPosition")[1].get<double>() - first.at("anchoredPosition")[1].get<double>();
    const double rowStep = step / 3.0;  // four buttons in the column: upgrades, shop, exchange, free gold
    const struct {
        const char* name;
        const char* sprite;
        int placement;
    } bonuses[] = {{"SpeedBonusAd", "x2", kSpeedBonus}, {"MoneyBonusAd", "coins", kMoneyBonus}};
    // Portrait: under the column. Landscape has no room under it, nor beside it, where the spell bar stands:
    // a second column beside the first rows of the defenders' column on the left.
    const double x = last.at("anchoredPosition")[0].get<double>();
    const double side = last.at("sizeDelta")[0].get<double>();
    double y = last.at("anchoredPosition")[1].get<double>();
    const json& left = RectOf(NeedPath(objects, kGame + "/DefendersUI/UnitsButton0", kRule));
    const double leftX = left.at("anchoredPosition")[0].get<double>();
    const double leftSide = left.at("sizeDelta")[0].get<double>();
    double landscapeY = left.at("anchoredPosition")[1].get<double>();
    for (const auto& b : bonuses) {
        y += rowStep;
        json rect = last;
        rect["anchoredPosition"] = Flat(x, y);
        json button = BonusButton(b.name, std::move(rect), b.sprite, b.placement);
        json beside = left;
        beside["anchoredPosition"] = Flat(leftX + leftSide + std::abs(rowStep - leftSide), landscapeY);
        beside["sizeDelta"] = Flat(side, side);
        AddLandscape(button, std::move(beside));
        landscapeY += rowStep;
        InsertBeforeWindows(game, std::move(button));
    }
}

void AddWindowOffers(json& objects) {
    AddChild(NeedPath(objects, kGame + "/FreeGoldWindow/Panel", kRule),
             AdPlate("WatchButton", At(0.5, 0.5, 0, 340, 440, 170), "WATCH", kFreeGold));
    // Shop window 0 is where a player short of money or gems is sent.
    json& shop = NeedPath(objects, kGame + "/GemShop/Panel", kRule);
    AddChild(shop, AdPlate("FreeGemsAd", At(0.5, 0.5, 0, -120, 520, 190), "+10 GEMS", kTenGems));
    // Shares its placement with WatchButton in the free gold window, so both buttons make the same
    // call.
    AddChild(shop, AdPlate("FreeGoldAd", At(0.5, 0.5, 0, 130, 520, 190), "FREE GOLD", kFreeGold));
    AddChild(NeedPath(objects, kGame + "/DeadWindow/Panel", kRule),
             AdPlate("ContinueButton", At(0.5, 0.5, 0, 40, 560, 150), "CONTINUE", kContinue));
}

void BindExistingButtons(json& objects) {
    Bind(objects, kLines + "/AdsUnit", kAddWarrior);
    Bind(objects, kGame + "/DefendersUI/TowersPanel/AdsTower", kAddArtillery);
    for (int line = 0; line < 2; ++line) {
        const std::string panel = kLines + "/Line" + std::to_string(line) + "Panel";
        Bind(objects, panel + "/Idle/FreeUpgrade", Placement(PlacementReward::LineFreeUpgrade, line));
        Bind(objects, panel + "/Research/AdCut", Placement(PlacementReward::LineProgress, line));
    }
    for (int item = 0; item < kItemCount; ++item) {
        const std::string card = CardPath(objects, kItems[static_cast<size_t>(item)]);
        Bind(objects, card + "/Idle/Free", Placement(PlacementReward::ItemFreeUpgrade, item));
        Bind(objects, card + "/Research/SpeedUp", Placement(PlacementReward::ItemProgress, item));
    }
    Bind(objects, "Canvas/EarnWindow/Panel/CollectX2", kEarnX2);
}

json Broker() {
    std::vector<std::string> details;
    for (const char* item : kItems) details.push_back("Progression/Upgrades/" + std::string(item));
    return json{{"_boosts", "UIControllers"},
                {"_warriorsUpgrades", PathList({"Defenders/SquadLine0", "Defenders/SquadLine1"})},
                {"_upgradesDetails", PathList(details)},
                {"_rewardMoneyDisplayText", PathList({kGame + "/FreeGoldWindow/Panel/RewardAmount",
                                                      kGame + "/FreeGoldWindow/Panel/NextReward"})},
                {"_addWarriors", "Defenders/AddWarriors"},
                {"_addTowers", "Defenders/Artillery"},
                {"_spawn", "Spawn"}};
}

}  // namespace

void AddAds(json& objects) {
    BindExistingButtons(objects);
    AddBonusButtons(objects);
    AddWindowOffers(objects);
    AddComponent(NeedPath(objects, "SpellsWrapper", kRule), "MAXReward", Broker());
    json keeper = Object("MaxInits");
    AddComponent(keeper, "MaxInits");
    // Appending can move the top-level objects in memory, so a reference obtained from NeedPath
    // must not be used after this point.
    objects.push_back(std::move(keeper));
}

}  // namespace lh::scenegen
