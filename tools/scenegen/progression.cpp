/*
 * Builds the JSON for the player's long-term progress: six timed upgrades, tap damage, offline
 * earnings, the gem exchange and the daily bonus. Prices, times and rewards are read from CSV
 * tables and written into controller components, while cards, rows and windows are built as
 * separate widgets. The two halves meet only through path strings and binding names, so a widget's
 * name here is also a reference made elsewhere in the code. AddProgression ties it together: it
 * adds the controllers first, then hangs the widgets on pages, the shop panel and the canvas that
 * the scene must already hold.
 */
#include "scenegen/progression.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

#include "scenegen/tables.h"

namespace lh::scenegen {

namespace {

// ---- the research curves, one row per upgrade in assets/tables/upgrade_curves.csv ----
// A research lasts first_research_s x research_growth^level and costs first_price_money x price_growth^level
// (to the nearest 10); finishing it with gems costs one gem per kGemSeconds of its length, at least one. With
// growths near 1.15 the first levels take seconds and level 57 most of a day.
constexpr int kRows = 58;  // levels 0 to 57; later levels cost twice the last row
// Half an hour per gem, with a started half hour counted in full, so 1801 seconds cost two gems.
constexpr double kGemSeconds = 1800;

// ---- the six upgrades, in the order the ad broker numbers them (their Id) ----
struct UpgradeRule {
    // Used in three places that must agree: the controller under Progression/Upgrades, the card on
    // its page, and the text expected in the table's "upgrade" column.
    const char* name;  // the controller's object and its panel
    const char* page;  // the upgrade window's page
    const char* title;
    const char* effect;  // what one level does, as the panel says it
    // Written into the controller as a path and looked up by AddProgression, so the object has to
    // be in the scene by then.
    const char* target;  // the object whose controllers one level steps up
    const char* icon;
    // Two upgrades on one page need different slots. The lower slot of the Warriors and Income
    // pages is already taken by the tap-damage and rate rows.
    int slot;  // 0 the upper panel of its page, 1 the lower
};
// An entry's index is its Id and also its row in the curves table. Reordering, adding or removing
// an entry therefore means changing the CSV in step, as well as the order spelled out in
// ResearchTable's message.
constexpr std::array<UpgradeRule, 6> kUpgrades{{
    {"ArtilleryDamage", "Artillery", "MORTAR DAMAGE", "+2 damage per shell", "Defenders/Artillery", "mortar",
     0},
    {"OfflineEarnings", "Income", "OFFLINE EARNINGS", "+1 coin per minute away", "Progression/EarnBuild",
     "coins", 0},
    {"TurretGuns", "Warriors", "TURRET GUNS", "+40 damage, 0.02 s faster", "Defenders/Turret", "turret", 0},
    {"FireRain", "Spells", "FIRE RAIN", "+75 damage per drop", "Powers/FireRainDamage", "firerain", 1},
    {"Bomber", "Spells", "BOMBER", "+100 damage per bomb", "Powers/BombDamage", "bomber", 0},
    {"ArtillerySpeed", "Artillery", "MORTAR SPEED", "0.08 s less between shots",
     "Defenders/Artillery/AttackInterval", "fast", 1},
}};

// ---- the tap-damage offer (assets/tables/tap_damage.csv): a step costs the first price, and the step more
// for every step taken ----
const Table& tapTable() {
    // One row is asked for, and tapDamageOffer reads both columns from row 0. In these column
    // lists the first flag is true for columns read with whole() and false for those read with
    // number(); the next two numbers are the allowed range.
    return Table::Get("tap_damage", {{"first_price_money", true, 0, 1e8}, {"price_step_money", true, 0, 1e8}},
                      1);
}

// ---- daily bonus (assets/tables/daily_bonus.csv): money for days 1 to 4 (day 5 shows the full row and pays
// nothing) ----
constexpr size_t kDailyDays = 4;
// Returns the rewards in day order, so index 0 is day 1. The window uses the length of this list
// to tell paid days from the last tile.
std::vector<int> dailyRewards() {
    const Table& t =
        Table::Get("daily_bonus", {{"day", true, 1, kDailyDays}, {"reward_money", true, 0, 1e8}}, kDailyDays);
    std::vector<int> out;
    for (size_t r = 0; r < kDailyDays; ++r) {
        // The day column must count 1, 2, 3, 4 down the rows. Rewards are later found by position
        // alone, so a swapped row would otherwise pay the wrong day.
        if (t.whole(r, "day") != static_cast<int>(r) + 1)
            t.refuse(r, "day", "expected day " + std::to_string(r + 1));
        out.push_back(t.whole(r, "reward_money"));
    }
    return out;
}

// ---- gem exchange offers (assets/tables/exchange.csv): gems, money; the shop has three rows ----
struct Offer {
    // The price in gems and the money it buys.
    int gems;
    int money;
};
constexpr size_t kOfferCount = 3;
// Called once for the shop's rows and once for the controller's items. Both walk the list in the
// same order, which keeps a row's index equal to its item's index.
std::vector<Offer> offers() {
    const Table& t = Table::Get(
        "exchange", {{"offer", true, 1, kOfferCount}, {"price_gems", true, 1, 1e6}, {"money", true, 0, 1e8}},
        kOfferCount);
    std::vector<Offer> out;
    for (size_t r = 0; r < kOfferCount; ++r) {
        // Row 0 must be offer 1 and so on, since the trade buttons identify an offer by its row
        // index.
        if (t.whole(r, "offer") != static_cast<int>(r) + 1)
            t.refuse(r, "offer", "expected offer " + std::to_string(r + 1));
        out.push_back({t.whole(r, "price_gems"), t.whole(r, "money")});
    }
    return out;
}

// ---- palette ----
constexpr Colour kCard{0.16, 0.2, 0.3, 1};
constexpr Colour kShade{0, 0, 0, 0.6};
constexpr Colour kTile{0.2, 0.25, 0.36, 1};

// ---- paths ----
const std::string kRoot = "Progression";
const std::string kGame = "Canvas/GameScreen";
const std::string kPages = kGame + "/UpgradeWindow/Panel/Pages";
const std::string kExchangeShop = kGame + "/ExchangeShop/Panel";
const std::string kEarnWindow = "Canvas/EarnWindow";
const std::string kDailyWindow = "Canvas/DailyBonusWindow";

// ---- panel sizes, reference pixels; every panel is anchored to the top of its page ----
constexpr double kCardW = 880, kCardH = 560;
constexpr double kCardTop = 30, kCardGap = 30;

// Turns a short page name into its full path: "Income" gives
// Canvas/GameScreen/UpgradeWindow/Panel/Pages/IncomePage.
std::string pagePath(const std::string& page) {
    return kPages + "/" + page + "Page";
}
// Gives the centre of a card, not its top edge, measured down from the top of the page. Slot 0 is
// 30 + 280 = 310 and slot 1 is 310 + 590 = 900, which leaves 30 between the cards.
double cardY(int slot) {
    return kCardTop + kCardH / 2 + slot * (kCardH + kCardGap);
}

// Describes what a button calls. An empty target or a null argument is left out of the result
// altogether; an argument of 0 is not null and is kept, which the first exchange offer depends on.
json Bind(const std::string& call, const std::string& target = "", const json& arg = nullptr) {
    json b{{"call", call}};
    if (!arg.is_null()) b["arg"] = arg;
    if (!target.empty()) b["target"] = target;
    return b;
}

json Picture(const std::string& name, json rect, const std::string& sprite, const Colour& c = kWhite) {
    json o = Widget(name, std::move(rect));
    AddImage(o, sprite, c, false);
    return o;
}

// A button of colour `colour` with its caption; an empty binding leaves it for the ad broker to bind.
json Button(const std::string& name, json rect, const std::string& caption, const Colour& colour,
            json binding, double captionY = 0, int fontSize = 40) {
    json o = Widget(name, std::move(rect));
    AddImage(o, "button", colour);
    // A null binding still yields a Button component, only without an onClick list.
    AddComponent(o, "Button",
                 binding.is_null() ? json::object() : json{{"onClick", json::array({std::move(binding)})}});
    json label = Label("Caption", Fill(), caption, fontSize);
    // Moves the caption off centre after the label is made. This counts on the label's first
    // component being the one that holds its position. Negative values move it up, because y grows
    // downwards.
    label["components"][0]["fields"]["anchoredPosition"] = Flat(0, captionY);
    AddChild(o, std::move(label));
    return o;
}
// A buy button: its caption above, the currency's picture and the price below.
json PriceButton(const std::string& name, json rect, const std::string& caption, const Colour& colour,
                 json binding, const std::string& priceName, const std::string& currency) {
    // The caption sits at -28 so that the picture and price fit beneath it at +32.
    json o = Button(name, std::move(rect), caption, colour, std::move(binding), -28);
    // The child's name depends on the currency, and controllers refer to it: the upgrade and
    // tap-damage offers list ".../Buy/Coin" among their cost images.
    AddChild(o, Picture(currency == "coin" ? "Coin" : "Gem", At(0.5, 0.5, -70, 32, 48, 48), currency));
    AddChild(o, Label(priceName, At(0.5, 0.5, 35, 32, 170, 52), "0", 38, kWhite, "left"));
    return o;
}
// Passes a null binding, and swaps the layout of a price button: the icon is above at -28 and the
// caption below at +30.
json AdButton(const std::string& name, json rect, const std::string& caption) {
    json o = Button(name, std::move(rect), caption, kBlue, nullptr, 30, 34);
    AddChild(o, Picture("Icon", At(0.5, 0.5, 0, -28, 56, 56), "ad"));
    return o;
}

// The card of one upgrade: what it does and its level, the idle group (buy, free by ad) and the research
// group (time left, bar, finish with gems, cut by ad).
json upgradeCard(const UpgradeRule& u) {
    // All six upgrades use the same UpgradeDetails component, so the card's bindings must name the
    // controller they mean. The path has to match where AddProgression places it.
    const std::string self = kRoot + "/Upgrades/" + u.name;
    json card = Widget(u.name, At(0.5, 0, 0, cardY(u.slot), kCardW, kCardH));
    AddImage(card, "window", kCard);
    AddChild(card, Picture("Icon", At(0, 0, 90, 95, 110, 110), u.icon));
    AddChild(card, Label("Title", At(0, 0, 440, 70, 480, 70), u.title, 50, kGold, "left"));
    AddChild(card, Label("Effect", At(0, 0, 440, 130, 480, 50), u.effect, 32, kMuted, "left"));
    AddChild(card, Label("LevelCaption", At(1, 0, -110, 70, 160, 40), "LEVEL", 28, kMuted));
    AddChild(card, Label("Level", At(1, 0, -110, 125, 160, 70), "1", 56));
    // Covers 220 to 440 down the card, the same area as the research group, so the two are meant
    // to be shown one at a time. The names of this group and its children are repeated as paths in
    // upgradeController.
    json idle = Widget("Idle", At(0.5, 0, 0, 330, kCardW - 40, 220));
    AddChild(idle, PriceButton("Buy", At(0.5, 0.5, -210, 0, 390, 170), "UPGRADE", kGreen,
                               Bind("UpgradeDetails.Upgrade", self), "Price", "coin"));
    AddChild(idle, AdButton("Free", At(0.5, 0.5, 210, 0, 390, 170), "FREE"));
    AddChild(card, std::move(idle));
    json research = Widget("Research", At(0.5, 0, 0, 370, kCardW - 40, 320));
    // The card starts in its idle state; with both groups active they would be drawn over each
    // other.
    SetActive(research, false);
    AddChild(research, Label("Timer", At(0.5, 0, 0, 20, 400, 60), "0:00:00", 46, kGold));
    json bar = Widget("Progress", At(0.5, 0, 0, 72, 780, 28));
    AddComponent(bar, "ProgressBar");
    AddChild(research, std::move(bar));
    AddChild(research, PriceButton("Finish", At(0.5, 0, -210, 190, 390, 150), "FINISH", kPurple,
                                   Bind("UpgradeDetails.GemUpgradeProcess", self), "GemPrice", "gem"));
    AddChild(research, AdButton("SpeedUp", At(0.5, 0, 210, 190, 390, 150), "SPEED UP"));
    AddChild(card, std::move(research));
    return card;
}

// The id is the upgrade's index in kUpgrades. It selects the curve row and is stored as the
// component's Id.
json upgradeController(const UpgradeRule& u, int id) {
    const std::string ui = pagePath(u.page) + "/" + u.name;
    // Three parallel lists indexed by level, each with one entry per row of ResearchTable, so
    // entry 0 is the step from level 0.
    json times = json::array(), prices = json::array(), gems = json::array();
    for (const ResearchRow& r : ResearchTable(id)) {
        times.push_back(r.seconds);
        prices.push_back(r.price);
        gems.push_back(r.gems);
    }
    json o = Object(u.name);
    // Every path that starts with ui points into the card built by upgradeCard, so a widget
    // renamed there must be renamed here too. In activeObjects the idle group comes first and the
    // research group second.
    AddComponent(o, "UpgradeDetails",
                 json{{"Id", id},
                      {"TimeResearch", std::move(times)},
                      {"Price", std::move(prices)},
                      {"gemPrice", std::move(gems)},
                      {"activeObjects", PathList({ui + "/Idle", ui + "/Research"})},
                      {"priceDisplayText", ui + "/Idle/Buy/Price"},
                      {"gemPriceDisplayText", ui + "/Research/Finish/GemPrice"},
                      {"LevelDisplayText", ui + "/Level"},
                      {"timerDisplayText", ui + "/Research/Timer"},
                      {"researchProgressDisplay", ui + "/Research/Progress"},
                      {"ActiveElemeny", u.target},
                      {"_buttonCostImages", PathList({ui + "/Idle/Buy", ui + "/Idle/Buy/Coin"})}});
    return o;
}

// The tap-damage row under the turret card: the damage now, and a buy button at its growing price.
json tapDamageRow() {
    // Lines up the row's top edge with the top of slot 1: 900 - 280 = 620, plus half its own
    // height of 340, gives a centre of 790. The turret card is alone in slot 0 of this page, so
    // the space below is free.
    json row = Widget("TapDamage", At(0.5, 0, 0, cardY(1) - kCardH / 2 + 170, kCardW, 340));
    AddImage(row, "window", kCard);
    AddChild(row, Picture("Icon", At(0, 0, 90, 95, 110, 110), "attack"));
    AddChild(row, Label("Title", At(0, 0, 440, 70, 480, 70), "TAP DAMAGE", 50, kGold, "left"));
    AddChild(row, Label("Effect", At(0, 0, 440, 130, 480, 50), "+5 damage per tap", 32, kMuted, "left"));
    AddChild(row, Label("DamageCaption", At(1, 0, -110, 70, 160, 40), "DAMAGE", 28, kMuted));
    AddChild(row, Label("Damage", At(1, 0, -110, 125, 160, 70), "10", 56));
    AddChild(row, PriceButton("Buy", At(0.5, 0, 0, 255, 390, 130), "UPGRADE", kGreen,
                              Bind("TapDamageOffer.Buy"), "Price", "coin"));
    return row;
}

// Gets its starting price and step from the single table row. The text and image paths lead into
// tapDamageRow, and the damage itself belongs to the object at Powers/TapDamage.
json tapDamageOffer() {
    const std::string ui = pagePath("Warriors") + "/TapDamage";
    json o = Object("TapDamageOffer");
    AddComponent(o, "TapDamageOffer",
                 json{{"_tapDamage", "Powers/TapDamage"},
                      {"basePrice", tapTable().whole(0, "first_price_money")},
                      {"priceStep", tapTable().whole(0, "price_step_money")},
                      {"priceDisplayText", ui + "/Buy/Price"},
                      {"damageDisplayText", ui + "/Damage"},
                      {"_buttonCostImages", PathList({ui + "/Buy", ui + "/Buy/Coin"})}});
    return o;
}

// The income page's rate: what the earnings building pays per minute away.
json incomeRate() {
    // Placed like the tap-damage row: slot 1 begins at 620, and half of the 220 height puts the
    // centre at 730. The controller reaches the number through the path Rate/Value.
    json row = Widget("Rate", At(0.5, 0, 0, cardY(1) - kCardH / 2 + 110, kCardW, 220));
    AddImage(row, "window", kCard);
    AddChild(row, Label("Caption", At(0.5, 0, 0, 60, 800, 50), "EARNED WHILE YOU ARE AWAY", 34, kMuted));
    AddChild(row, Label("Value", At(0.5, 0, 0, 140, 600, 90), "+1/min", 70, kGold));
    return row;
}

// A window of its own over the whole screen: a shade that swallows taps, a panel in its middle.
json windowPanel(double w, double h, const std::string& title) {
    // The title is 120 narrower than the panel, which keeps 60 free on either side. Callers add
    // their content below it and must attach the panel to their own window.
    json panel = Widget("Panel", At(0.5, 0.5, 0, 0, w, h));
    AddImage(panel, "window", kWindowPlate);
    AddChild(panel, Label("Title", At(0.5, 0, 0, 90, w - 120, 110), title, 76, kGold));
    return panel;
}

json earnWindow() {
    json window = Widget("EarnWindow", Fill());
    AddImage(window, "shade", kShade);
    json panel = windowPanel(860, 1000, "WELCOME BACK");
    AddChild(panel,
             Label("Caption", At(0.5, 0, 0, 200, 760, 60), "While you were away you earned", 40, kMuted));
    AddChild(panel, Picture("Coins", At(0.5, 0, 0, 330, 170, 170), "coins"));
    AddChild(panel, Label("Amount", At(0.5, 0, 0, 490, 700, 120), "+0", 96, kGold));
    json bar = Widget("Progress", At(0.5, 0, 0, 580, 660, 30));
    AddComponent(bar, "ProgressBar");
    AddChild(panel, std::move(bar));
    AddChild(panel, Label("MaxCaption", At(0.5, 0, -130, 640, 240, 50), "MAXIMUM", 32, kMuted, "right"));
    AddChild(panel, Label("Max", At(0.5, 0, 130, 640, 240, 50), "1000", 36, kWhite, "left"));
    // Anchored to the bottom edge, hence the negative y. The two buttons are 360 wide at -200 and
    // +200, so 40 remains between them.
    AddChild(panel, Button("Collect", At(0.5, 1, -200, -150, 360, 170), "COLLECT", kGreen,
                           Bind("EarnBuild.CloseWindow")));
    json x2 = AdButton("CollectX2", At(0.5, 1, 200, -150, 360, 170), "COLLECT x2");
    AddChild(panel, std::move(x2));
    AddChild(window, std::move(panel));
    // Starts hidden. Its controller is a separate object under Progression and so is not switched
    // off along with the window.
    SetActive(window, false);
    return window;
}

// Serves two places on screen: the permanent rate on the income page and the window shown for
// offline earnings.
json earnController() {
    const std::string ui = kEarnWindow + "/Panel";
    json o = Object("EarnBuild");
    AddComponent(o, "EarnBuild",
                 json{{"_earnDisplayText", pagePath("Income") + "/Rate/Value"},
                      {"_earnOfflineDisplayText", ui + "/Amount"},
                      {"_maxEarnOfflineDisplayText", ui + "/Max"},
                      {"EarnWindow", kEarnWindow},
                      {"earnSliderProgress", ui + "/Progress"}});
    return o;
}

// The daily bonus: the controller, its animator and its sound on the window's root, which stays active and
// draws nothing itself; the shade and panel under it show while the flag "show" is set.
json dailyBonusWindow() {
    json root = Widget("DailyBonusWindow", Fill());
    // The flag starts false, in agreement with the inactive Window child below.
    AddComponent(
        root, "Animator",
        json{{"controller", "show"}, {"bools", json::array({json{{"name", "show"}, {"value", false}}})}});
    AddComponent(root, "AudioSource", json{{"clip", "reward"}, {"volume", 0.8}});
    json window = Widget("Window", Fill());
    AddImage(window, "shade", kShade);
    json panel = windowPanel(960, 900, "DAILY BONUS");
    AddChild(panel,
             Label("Caption", At(0.5, 0, 0, 200, 860, 60), "Come back every day for a reward", 40, kMuted));
    const std::vector<int> kDailyRewards = dailyRewards();
    json tiles = json::array(), reached = json::array();
    constexpr double kTileW = 160, kTileH = 250, kTileStep = 176;
    // Five tiles for four paid days. Offsets run from -352 to 352 in steps of 176, so the row is
    // 864 wide and fits the 960 panel. Names count from Day0 while captions count from DAY 1.
    for (int d = 0; d < 5; ++d) {
        const std::string name = "Day" + std::to_string(d);
        json tile = Widget(name, At(0.5, 0, (d - 2) * kTileStep, 420, kTileW, kTileH));
        AddImage(tile, "tile", kTile, false);
        AddChild(tile,
                 Label("Caption", At(0.5, 0, 0, 35, kTileW, 44), "DAY " + std::to_string(d + 1), 30, kMuted));
        AddChild(tile, Picture("Mark", At(0.5, 0, 0, 115, 90, 90), "gift", kGold));
        // The last tile has no entry in the list: d = 4 is not below 4, so it shows a dash. The
        // check also prevents reading past the end.
        const std::string reward =
            d < static_cast<int>(kDailyRewards.size()) ? std::to_string(kDailyRewards[d]) : "-";
        AddChild(tile, Label("Reward", At(0.5, 1, 0, -40, kTileW, 50), reward, 36, kWhite));
        AddChild(panel, std::move(tile));
        // The paths lead to each tile's Mark picture, with one "check" entry added per tile, so
        // both lists stay at five entries while the reward list has four.
        tiles.push_back(kDailyWindow + "/Window/Panel/" + name + "/Mark");
        reached.push_back("check");
    }
    AddChild(panel, Button("Close", At(0.5, 1, 0, -150, 440, 170), "COLLECT", kGreen,
                           Bind("DailyBonus.CloseWindow"), 0, 56));
    AddChild(window, std::move(panel));
    // Only this child is hidden. The root has to stay active because it carries the animator, the
    // sound and the DailyBonus component.
    SetActive(window, false);
    AddChild(root, std::move(window));
    json rewards = json::array();
    for (int r : kDailyRewards) rewards.push_back(r);
    AddComponent(root, "DailyBonus",
                 json{{"_rewardedBg", std::move(tiles)},
                      {"_rewardedActiveBg", std::move(reached)},
                      {"_rewardQuantity", std::move(rewards)},
                      {"_window", kDailyWindow + "/Window"}});
    return root;
}

// The exchange shop's offers, one row each: the gems it costs, the money it pays, its trade button.
void addOffers(json& objects) {
    // The shop panel must already be in the scene; the rows are added as its children.
    json& panel = NeedPath(objects, kExchangeShop, "the gem exchange");
    const std::vector<Offer> kOffers = offers();
    for (size_t i = 0; i < kOffers.size(); ++i) {
        // Row centres fall at 300, 550 and 800. With a height of 210 that leaves 40 between rows.
        // The name Offer0, Offer1 and so on is rebuilt in exchangeController.
        json row = Widget("Offer" + std::to_string(i),
                          At(0.5, 0, 0, 300 + 250.0 * static_cast<double>(i), 800, 210));
        AddImage(row, "window", kCard);
        AddChild(row, Picture("Gem", At(0, 0.5, 70, 0, 80, 80), "gem"));
        AddChild(row, Label("Gems", At(0, 0.5, 170, 0, 120, 70), std::to_string(kOffers[i].gems), 50, kWhite,
                            "left"));
        AddChild(row, Picture("Coin", At(0, 0.5, 300, 0, 80, 80), "coin"));
        AddChild(row, Label("Money", At(0, 0.5, 440, 0, 170, 70), std::to_string(kOffers[i].money), 50, kGold,
                            "left"));
        // The row's index travels as the call's argument and picks the entry in the controller's
        // exItem list. Changing the order in only one of the two places would trade at another
        // row's price.
        AddChild(row, Button("Trade", At(1, 0.5, -130, 0, 220, 140), "TRADE", kGreen,
                             Bind("Exchange.ExchangeGems", "", static_cast<int>(i))));
        AddChild(panel, std::move(row));
    }
}

// Writes one item per offer in table order, with paths to the row's Trade, Gem and Gems widgets.
// The rows themselves are added later by addOffers, so at this point the paths are plain text.
json exchangeController() {
    json items = json::array();
    const std::vector<Offer> kOffers = offers();
    for (size_t i = 0; i < kOffers.size(); ++i) {
        const std::string row = kExchangeShop + "/Offer" + std::to_string(i);
        items.push_back(json{{"Price", kOffers[i].gems},
                             {"GetGold", kOffers[i].money},
                             {"_buttonCostImages", PathList({row + "/Trade", row + "/Gem"})},
                             {"_buttonCostText", row + "/Gems"}});
    }
    json o = Object("Exchange");
    AddComponent(o, "Exchange", json{{"exItem", std::move(items)}});
    return o;
}

}  // namespace

// Expands one curve into 58 rows, levels 0 to 57. The id must be an index into kUpgrades, 0 to 5,
// because it is used directly as the table row.
std::vector<ResearchRow> ResearchTable(int upgradeId) {
    const size_t id = static_cast<size_t>(upgradeId);
    const Table& t = Table::Get("upgrade_curves",
                                {{"upgrade", true, 0, 0, true},
                                 {"first_research_s", false, 1, 1e6},
                                 {"research_growth", false, 1, 2},
                                 {"first_price_money", false, 0, 1e8},
                                 {"price_growth", false, 1, 2}},
                                kUpgrades.size());
    // Compares the row's name with the upgrade at the same index, so that a reordered CSV cannot
    // silently give one upgrade another's prices.
    if (t.text(id, "upgrade") != kUpgrades.at(id).name)
        t.refuse(id, "upgrade",
                 "expected " + std::string(kUpgrades.at(id).name) + ": one row per upgrade, in the order " +
                     "ArtilleryDamage, OfflineEarnings, TurretGuns, FireRain, Bomber, ArtillerySpeed");
    const double firstSeconds = t.number(id, "first_research_s"),
                 secondsGrowth = t.number(id, "research_growth");
    const double firstPrice = t.number(id, "first_price_money"), priceGrowth = t.number(id, "price_growth");
    std::vector<ResearchRow> rows;
    // Level 0 has a growth factor of 1 and so holds the first time and price. Each level is
    // computed from those first values, not from the row before, so rounding does not build up.
    for (int i = 0; i < kRows; ++i) {
        const double seconds = std::round(firstSeconds * std::pow(secondsGrowth, i));
        // Dividing by 10 before rounding and multiplying afterwards gives the nearest ten. A first
        // price of 100 with growth 1.15 is 132.25 at level 2, which becomes 13 and then 130.
        const double price = std::round(firstPrice * std::pow(priceGrowth, i) / 10.0) * 10.0;
        // A 10-second research costs 1 gem, 1800 seconds still cost 1, and 5400 seconds cost 3.
        const int gems = std::max(1, static_cast<int>(std::ceil(seconds / kGemSeconds)));
        rows.push_back({seconds, static_cast<int>(price), gems});
    }
    return rows;
}

// Expects the game screen, its upgrade pages, the exchange shop, the defenders and the powers to
// be in the objects already, since all of them are looked up by path.
void AddProgression(json& objects) {
    json root = Object(kRoot);
    json upgrades = Object("Upgrades");
    // The loop index becomes the Id, so the controllers must be made in array order.
    for (size_t i = 0; i < kUpgrades.size(); ++i)
        AddChild(upgrades, upgradeController(kUpgrades[i], static_cast<int>(i)));
    AddChild(root, std::move(upgrades));
    AddChild(root, earnController());
    AddChild(root, tapDamageOffer());
    AddChild(root, exchangeController());
    // Has to come before the lookups below: the offline-earnings upgrade targets
    // Progression/EarnBuild, which is part of this root.
    objects.push_back(std::move(root));

    for (const UpgradeRule& u : kUpgrades) {
        // The result is not used. The call is made so that a target path is looked up here, while
        // the scene is being built, before its card is added.
        NeedPath(objects, u.target, "the timed upgrades");
        AddChild(NeedPath(objects, pagePath(u.page), "the timed upgrades"), upgradeCard(u));
    }
    AddChild(NeedPath(objects, pagePath("Warriors"), "the tap-damage offer"), tapDamageRow());
    AddChild(NeedPath(objects, pagePath("Income"), "the offline earnings"), incomeRate());
    addOffers(objects);
    // Last on the canvas: both windows show over the menu and over the tutorial screen.
    json& canvas = NeedPath(objects, "Canvas", "the progression windows");
    // The order of these two matters as well: the daily bonus is added last and so lies over the
    // earnings window if both are open.
    AddChild(canvas, earnWindow());
    AddChild(canvas, dailyBonusWindow());
}

}  // namespace lh::scenegen
