#include "scenegen/screens.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace lh::scenegen {

namespace {

// ---- the palette ----
constexpr Colour kShade{0, 0, 0, 0.6};  // behind a window: the battle shows through, dimmed
constexpr Colour kBar{0.05, 0.07, 0.12,
                      0.94};  // nearly opaque: what flies high over the field stays behind it
constexpr Colour kMenuBackdrop{0.07, 0.1, 0.16, 1};
constexpr Colour kRed{0.86, 0.3, 0.25, 1};

// ---- the reference screen and its margins ----
constexpr double kSafeTop = 50;  // below the status bar and the camera notch
constexpr double kTopBarHeight = 130;
// Under the top bar, the middle (x 220-860, y 200-300) shows the battle's level progress and the base's
// health; the kill count goes to their left and the sound and bonus indicators below.
constexpr double kKillsY = 225;
constexpr double kStatusRowY = 340;  // centre of the row of the sound toggle and the bonus indicators
// The window buttons go down the right edge beside the far half of the lanes, where the screen shows grass,
// above the weapons that stand beside the near half.
constexpr double kWindowButtonsY = 480;  // the first of them
constexpr double kWindowButtonStep = 140;
constexpr double kIconButton = 120;  // round icon buttons: pause, sound
constexpr double kWideButtonW = 560;
constexpr double kWideButtonH = 180;
constexpr double kEdgeInset = 100;  // centre of an icon button from the screen edge

// ---- bonus durations, seconds of real time ----
constexpr double kSpeedBonusSeconds = 90;
constexpr double kMoneyBonusSeconds = 120;

// ---- the music ----
constexpr double kMusicDelaySeconds = 1.5;

// Upgrade window tabs: the object names and their captions, in tab order.
struct Tab {
    const char* name;
    const char* caption;
};
constexpr std::array<Tab, 4> kUpgradeTabs{
    {{"Warriors", "WARRIORS"}, {"Artillery", "ARTILLERY"}, {"Spells", "SPELLS"}, {"Income", "INCOME"}}};

// Shop windows by index: 0 is where a player short of money or gems is sent.
constexpr std::array<Tab, 2> kShops{{{"GemShop", "GEM SHOP"}, {"ExchangeShop", "EXCHANGE"}}};

// ---- paths of the objects that controllers name ----
const std::string kCanvas = "Canvas";
const std::string kMenu = kCanvas + "/MenuScreen";
const std::string kGame = kCanvas + "/GameScreen";
const std::string kTutorial = kCanvas + "/TutorialScreen";
const std::string kTopBar = kGame + "/TopBar";
const std::string kPause = kGame + "/PauseWindow";
const std::string kDefeat = kGame + "/DeadWindow";
const std::string kUpgrade = kGame + "/UpgradeWindow";
const std::string kFreeGold = kGame + "/FreeGoldWindow";
const std::string kBonuses = kGame + "/Bonuses";

// A strip along the parent's top edge, `top` below it and `height` tall.
json TopStrip(double top, double height) {
    return json{{"anchorMin", Flat(0, 0)},
                {"anchorMax", Flat(1, 0)},
                {"pivot", Flat(0.5, 0)},
                {"anchoredPosition", Flat(0, top)},
                {"sizeDelta", Flat(0, height)}};
}

json Call(const std::string& call) {
    return json{{"call", call}};
}
json Call(const std::string& call, int arg) {
    return json{{"call", call}, {"arg", arg}};
}

// A round button showing the icon `sprite` tinted with `colour`.
json IconButton(const std::string& name, json rect, const std::string& sprite, json binding,
                const Colour& colour = kWhite) {
    json o = Widget(name, std::move(rect));
    AddImage(o, sprite, colour);
    AddComponent(o, "Button", json{{"onClick", json::array({std::move(binding)})}});
    return o;
}

// A wide button of colour `colour` with its caption, and the icon `sprite` before the caption.
json CaptionButton(const std::string& name, json rect, const std::string& sprite, const Colour& colour,
                   json binding, const std::string& caption, int fontSize = 64) {
    const double h = rect["sizeDelta"][1].get<double>();
    json o = Widget(name, std::move(rect));
    AddImage(o, "button", colour);
    AddComponent(o, "Button", json{{"onClick", json::array({std::move(binding)})}});
    json icon = Widget("Icon", At(0, 0.5, h * 0.55, 0, h * 0.55, h * 0.55));
    AddImage(icon, sprite, kWhite, false);
    AddChild(o, std::move(icon));
    json label = Label("Label", Fill(), caption, fontSize);
    label["components"][0]["fields"]["anchoredPosition"] = Flat(h * 0.25, 0);
    AddChild(o, std::move(label));
    return o;
}

json Hidden(json o) {
    SetActive(o, false);
    return o;
}

// A modal window: a shade over the whole screen that swallows taps, and a panel of w x h in its middle.
json Window(const std::string& name, double w, double h, const std::string& title, json panelChildren,
            const Colour& titleColour = kWhite) {
    json window = Widget(name, Fill());
    AddImage(window, "shade", kShade);
    json panel = Widget("Panel", At(0.5, 0.5, 0, 0, w, h));
    AddImage(panel, "window", kWindowPlate);
    AddComponent(panel, "FitOnScreen");  // a tall window shrinks to fit a landscape screen
    AddChild(panel, Label("Title", At(0.5, 0, 0, 90, w - 200, 110), title, 80, titleColour));
    for (auto& c : panelChildren) AddChild(panel, std::move(c));
    AddChild(window, std::move(panel));
    SetActive(window, false);
    return window;
}

json CloseButton(json binding) {
    return IconButton("CloseButton", At(1, 0, -80, 80, 110, 110), "close", std::move(binding));
}

// ---------------------------------------------------------------- the menu

// Gives the child `name` of `parent` the place `rect` on a landscape canvas.
void placeInLandscape(json& parent, const std::string& name, json rect) {
    for (json& c : parent["children"])
        if (c.value("name", "") == name) AddLandscape(c, std::move(rect));
}

json menuScreen() {
    json menu = Widget("MenuScreen", Fill());
    AddImage(menu, "fill", kMenuBackdrop);  // square and opaque: the battle behind it is not drawn
    AddChild(menu, Label("Title", At(0.5, 0, 0, 460, 960, 180), "LANEHOLD", 130, kGold));
    AddChild(menu, Label("RecordCaption", At(0.5, 0.5, 0, -300, 700, 80), "BEST LEVEL", 56, kMuted));
    json record = Widget("RecordBadge", At(0.5, 0.5, -110, -160, 130, 130));
    AddImage(record, "level_star", kGold, false);
    AddChild(menu, std::move(record));
    AddChild(menu, Label("RecordLevel", At(0.5, 0.5, 60, -160, 200, 150), "1", 110, kWhite, "left"));
    AddChild(menu, CaptionButton("StartButton", At(0.5, 0.5, 0, 260, kWideButtonW, 200), "play", kGreen,
                                 Call("MenuUI.StartGame"), "START", 84));
    // A landscape screen is half as tall: the same column, closer together, the title at the top.
    placeInLandscape(menu, "Title", At(0.5, 0, 0, 170, 960, 180));
    placeInLandscape(menu, "RecordCaption", At(0.5, 0.5, 0, -220, 700, 80));
    placeInLandscape(menu, "RecordBadge", At(0.5, 0.5, -110, -90, 130, 130));
    placeInLandscape(menu, "RecordLevel", At(0.5, 0.5, 60, -90, 200, 150));
    placeInLandscape(menu, "StartButton", At(0.5, 0.5, 0, 200, kWideButtonW, 200));
    return menu;
}

// ---------------------------------------------------------------- the game screen

json topBar() {
    json bar = Widget("TopBar", TopStrip(kSafeTop, kTopBarHeight));
    AddImage(bar, "top_bar", kBar);
    AddChild(bar, Label("LevelCaption", At(0, 0.5, 120, -36, 200, 44), "LEVEL", 32, kMuted));
    AddChild(bar, Label("LevelValue", At(0, 0.5, 120, 16, 200, 76), "1", 62));
    json coin = Widget("CoinIcon", At(0, 0.5, 290, 0, 90, 90));
    AddImage(coin, "coin", kWhite, false);
    AddChild(bar, std::move(coin));
    AddChild(bar, Label("MoneyValue", At(0, 0.5, 470, 0, 240, 90), "0", 58, kGold, "left"));
    json gem = Widget("GemIcon", At(0, 0.5, 640, 0, 90, 90));
    AddImage(gem, "gem", kWhite, false);
    AddChild(bar, std::move(gem));
    AddChild(bar, Label("GemsValue", At(0, 0.5, 800, 0, 200, 90), "0", 58, kWhite, "left"));
    AddChild(bar, IconButton("PauseButton", At(1, 0.5, -kEdgeInset + 10, 0, kIconButton, kIconButton),
                             "pause", Call("GameUI.PauseActive")));
    return bar;
}

json soundToggle() {
    json t = Widget("SoundToggle", At(1, 0, -kEdgeInset + 10, kStatusRowY, kIconButton, kIconButton));
    AddImage(t, "sound", kWhite);
    AddComponent(t, "Toggle", json{{"onValueChanged", json::array({Call("GameUI.MuseAudio")})}});
    return t;
}

// The window buttons down the right edge, with the upgrade badge on the upgrade button.
json windowButtonAt(int row) {
    constexpr double kSide = 124;
    return At(1, 0, -kEdgeInset, kWindowButtonsY + row * kWindowButtonStep, kSide, kSide);
}

std::vector<json> windowButtons() {
    std::vector<json> out;
    json upgrade = IconButton("UpgradeButton", windowButtonAt(0), "upgrade",
                              Call("WindowsUI.UpgradeWindowsShow"), kGreen);
    json badge = Widget("Badge", At(1, 0, -18, 18, 50, 50));
    AddImage(badge, "dot", kRed, false);
    AddComponent(badge, "Animator",
                 json{{"controller", "notification"},
                      {"bools", json::array({json{{"name", "notification"}, {"value", false}}})}});
    AddChild(upgrade, std::move(badge));
    out.push_back(std::move(upgrade));
    out.push_back(
        IconButton("ShopButton", windowButtonAt(1), "gem_shop", Call("WindowsUI.GemShopOpen", 0), kBlue));
    out.push_back(
        IconButton("ExchangeButton", windowButtonAt(2), "exchange", Call("WindowsUI.GemShopOpen", 1), kBlue));
    out.push_back(IconButton("FreeGoldButton", windowButtonAt(3), "coin_bag",
                             Call("WindowsUI.FreeGoldWindowShow"), kGold));
    return out;
}

// The bonus indicators under the top bar on the left, hidden until a bonus runs; the bar under each
// empties as its bonus runs out.
json bonusIndicators() {
    json bonuses = Widget("Bonuses", TopStrip(kStatusRowY - 80, 160));
    const std::array<const char*, 2> names{"SpeedBonus", "MoneyBonus"};
    const std::array<const char*, 2> sprites{"speed_x2", "coin_x3"};
    for (size_t i = 0; i < names.size(); ++i) {
        json b = Widget(names[i], At(0, 0, 100 + 160.0 * static_cast<double>(i), 80, 130, 130));
        AddImage(b, sprites[i], kWhite, false);
        json bar = Widget("Timer", At(0.5, 1, 0, 16, 130, 18));
        AddComponent(bar, "Image",
                     json{{"sprite", "bar_fill"},
                          {"color", ColourJson(kGold)},
                          {"fillMethod", "horizontal"},
                          {"raycastTarget", false}});
        AddChild(b, std::move(bar));
        AddChild(bonuses, Hidden(std::move(b)));
    }
    return bonuses;
}

json pauseWindow() {
    return Window(
        "PauseWindow", 820, 900, "PAUSED",
        json::array({CaptionButton("ResumeButton", At(0.5, 0.5, 0, -40, kWideButtonW, kWideButtonH), "play",
                                   kGreen, Call("GameUI.PauseActive"), "RESUME"),
                     CaptionButton("RestartButton", At(0.5, 0.5, 0, 200, kWideButtonW, kWideButtonH),
                                   "restart", kBlue, Call("GameUI.RestartGame", 0), "RESTART")}));
}

// Over everything of the run: a darker shade and a panel that nothing shows through, wide and tall enough
// to hide any panel the defeat found open. Between the numbers and the restart there is room for the
// continue by ad, which the reward broker brings.
json deadWindow() {
    constexpr Colour kDefeatShade{0, 0, 0, 0.8};
    constexpr Colour kDefeatPanel{kWindowPlate[0], kWindowPlate[1], kWindowPlate[2], 1};
    json window =
        Window("DeadWindow", 1000, 1240, "DEFEAT",
               json::array({Label("LevelReached", At(0.5, 0.5, 0, -330, 800, 100), "Level 1", 80),
                            Label("BestLevel", At(0.5, 0.5, 0, -220, 800, 70), "BEST LEVEL 1", 48, kMuted),
                            Label("Kills", At(0.5, 0.5, 0, -110, 800, 90), "0 KILLS", 64, kGold),
                            Label("Hint", At(0.5, 0.5, 0, 180, 860, 60),
                                  "The base has fallen. Start again from level 1.", 38, kMuted),
                            CaptionButton("RestartButton", At(0.5, 0.5, 0, 390, kWideButtonW, kWideButtonH),
                                          "restart", kGreen, Call("GameUI.RestartGame", 1), "RESTART")}),
               kRed);
    window["components"][1]["fields"]["color"] = ColourJson(kDefeatShade);
    for (json& c : window["children"][0]["components"])
        if (c.value("class", "") == "Image") c["fields"]["color"] = ColourJson(kDefeatPanel);
    return window;
}

// On a landscape screen the upgrade window is wide and short, so that nothing in it shrinks: each page's
// cards stand side by side instead of one under the other.
constexpr double kUpgradeLandscapeW = 1900, kUpgradeLandscapeH = 1030;
constexpr double kUpgradeCardGap = 40;

// Tabs across the top of the panel; the marker on the selected tab; one page per tab below them.
json upgradeWindow() {
    constexpr double kPanelW = 1000, kPanelH = 1900;
    constexpr double kTabW = 230, kTabH = 120, kTabsTop = 230;
    json tabs = Widget("Tabs", TopStrip(kTabsTop, kTabH));
    json pages = Widget("Pages", json{{"anchorMin", Flat(0, 0)},
                                      {"anchorMax", Flat(1, 1)},
                                      {"anchoredPosition", Flat(0, (kTabsTop + kTabH) / 2 + 20)},
                                      {"sizeDelta", Flat(-60, -(kTabsTop + kTabH) - 80)}});
    const double first = -kTabW * (kUpgradeTabs.size() - 1) / 2.0 - 10.0 * (kUpgradeTabs.size() - 1) / 2.0;
    for (size_t i = 0; i < kUpgradeTabs.size(); ++i) {
        const int id = static_cast<int>(i);
        json tab = Widget(std::string(kUpgradeTabs[i].name) + "Tab",
                          At(0.5, 0.5, first + (kTabW + 10) * static_cast<double>(i), 0, kTabW, kTabH));
        AddImage(tab, "tab", kBlue);
        AddComponent(tab, "Button", json{{"onClick", json::array({Call("WindowsUI.WindowTabs", id)})}});
        // The marker underlines the selected tab.
        json marker = Widget("Active", At(0.5, 1, 0, -10, kTabW - 30, 12));
        AddImage(marker, "tab_selected", kGold, false);
        SetActive(marker, i == 0);
        AddChild(tab, std::move(marker));
        AddChild(tab, Label("Label", Fill(), kUpgradeTabs[i].caption, 40));
        AddChild(tabs, std::move(tab));
        json page = Widget(std::string(kUpgradeTabs[i].name) + "Page", Fill());
        AddImage(page, "page", kBar);
        SetActive(page, i == 0);
        AddChild(pages, std::move(page));
    }
    json window = Window(
        "UpgradeWindow", kPanelW, kPanelH, "UPGRADES",
        json::array({std::move(tabs), std::move(pages), CloseButton(Call("WindowsUI.UpgradeWindowsShow"))}));
    AddLandscape(window["children"][0], At(0.5, 0.5, 0, 0, kUpgradeLandscapeW, kUpgradeLandscapeH));
    return window;
}

json shopWindow(size_t i) {
    const int id = static_cast<int>(i);
    return Window(kShops[i].name, 920, 1300, kShops[i].caption,
                  json::array({CloseButton(Call("WindowsUI.GemShopOpen", id))}));
}

// The free-gold window's labels are the reward broker's: [0] the next reward, [1] the one after it.
json freeGoldWindow() {
    json bag = Widget("CoinBag", At(0.5, 0.5, 0, -140, 260, 260));
    AddImage(bag, "coin_bag", kWhite, false);
    return Window(
        "FreeGoldWindow", 860, 960, "FREE GOLD",
        json::array(
            {std::move(bag), Label("RewardAmount", At(0.5, 0.5, 0, 70, 700, 110), "+1000", 84, kGold),
             Label("NextReward", At(0.5, 0.5, 0, 180, 760, 80), "Next watch <color=#ff0>+2000</color>", 48),
             CloseButton(Call("WindowsUI.FreeGoldWindowShow"))}));
}

json gameScreen() {
    json game = Widget("GameScreen", Fill());
    AddChild(game, topBar());
    AddChild(game, Label("Kills", At(0, 0, 120, kKillsY, 200, 56), "0 KILLS", 40, kWhite, "left"));
    AddChild(game, soundToggle());
    AddChild(game, bonusIndicators());
    for (json& b : windowButtons()) AddChild(game, std::move(b));
    // Windows last: they are drawn over the screen.
    AddChild(game, pauseWindow());
    AddChild(game, upgradeWindow());
    for (size_t i = 0; i < kShops.size(); ++i) AddChild(game, shopWindow(i));
    AddChild(game, freeGoldWindow());
    AddChild(game, deadWindow());
    SetActive(game, false);
    return game;
}

// The tutorial fills this frame; until a tutorial is done the menu gives way to it.
json tutorialScreen() {
    return Hidden(Widget("TutorialScreen", Fill()));
}

// ---------------------------------------------------------------- controllers

json controllers() {
    json o = Object("UIControllers");
    AddComponent(o, "GameUI",
                 json{{"_countDisplayText", kGame + "/Kills"},
                      {"_countDeadDisplayText", kDefeat + "/Panel/Kills"},
                      {"_levelDisplayText", kTopBar + "/LevelValue"},
                      {"_levelDeadDisplayText", kDefeat + "/Panel/LevelReached"},
                      {"_recordDeadDisplayText", kDefeat + "/Panel/BestLevel"},
                      {"_moneyDisplayText", kTopBar + "/MoneyValue"},
                      {"_gemsDisplayText", kTopBar + "/GemsValue"},
                      {"DeadWindow", kDefeat},
                      {"PauseWindow", kPause},
                      {"_soundToggle", kGame + "/SoundToggle"}});
    AddComponent(o, "MenuUI",
                 json{{"GameUIWrapper", kGame},
                      {"MenuUIWrapper", kMenu},
                      {"_musicDelay", "Music"},
                      {"RecordLevelDispalyText", kMenu + "/RecordLevel"},
                      {"tutorialWrapper", kTutorial}});
    std::vector<std::string> markers, pages, shops;
    for (const Tab& t : kUpgradeTabs) {
        markers.push_back(kUpgrade + "/Panel/Tabs/" + t.name + "Tab/Active");
        pages.push_back(kUpgrade + "/Panel/Pages/" + t.name + "Page");
    }
    for (const Tab& s : kShops) shops.push_back(kGame + "/" + s.name);
    AddComponent(o, "WindowsUI",
                 json{{"_buttonActive", PathList(markers)},
                      {"globalWindow", kUpgrade},
                      {"rewardFreeGoldWindow", kFreeGold},
                      {"UpgradeWindows", PathList(pages)},
                      {"ShopWindow", PathList(shops)},
                      {"notification", kGame + "/UpgradeButton/Badge"}});
    AddComponent(
        o, "AdsButton",
        json{{"generalSpellTimers", json::array({kSpeedBonusSeconds, kMoneyBonusSeconds})},
             {"spellObjects", PathList({kBonuses + "/SpeedBonus", kBonuses + "/MoneyBonus"})},
             {"timerProgess", PathList({kBonuses + "/SpeedBonus/Timer", kBonuses + "/MoneyBonus/Timer"})}});
    AddComponent(o, "AudioManager");
    AddComponent(o, "Quit");
    return o;
}

json music() {
    json o = Object("Music");
    AddComponent(o, "AudioSource", json{{"clip", "music"}, {"loop", true}, {"volume", 0.6}});
    AddComponent(o, "MusicDelay", json{{"_delayTimer", kMusicDelaySeconds}});
    return o;
}

// Each holder on a root of its own: the wallet and the analytics controller keep their whole root alive
// across reloads, and a copy that a reload creates removes its root.
std::vector<json> holders() {
    std::vector<json> out;
    json wallet = Object("Wallet");
    AddComponent(wallet, "Wallet");
    out.push_back(std::move(wallet));
    json player = Object("PlayerData");
    AddComponent(player, "PlayerData");
    out.push_back(std::move(player));
    json analytics = Object("AppMetEvents");
    AddComponent(analytics, "AppMetEvents");
    out.push_back(std::move(analytics));
    json social = Object("FBAnalytic");
    AddComponent(social, "FBAnalytic");
    out.push_back(std::move(social));
    return out;
}

double rectField(const json& o, const char* field, size_t i) {
    for (const json& c : o.value("components", json::array()))
        if (c.value("class", "") == "RectTransform") return c["fields"][field][i].get<double>();
    return 0;
}

}  // namespace

void LayUpgradeCardsSideBySide(json& objects) {
    for (json& page : NeedPath(objects, kUpgrade + "/Panel/Pages", "the upgrade pages")["children"]) {
        if (!page.contains("children")) continue;
        std::vector<json*> cards;
        for (json& c : page["children"]) cards.push_back(&c);
        std::sort(cards.begin(), cards.end(), [](const json* a, const json* b) {
            return rectField(*a, "anchoredPosition", 1) < rectField(*b, "anchoredPosition", 1);
        });
        if (cards.empty()) continue;
        const double top =
            rectField(*cards[0], "anchoredPosition", 1) - rectField(*cards[0], "sizeDelta", 1) / 2;
        double width = 0;
        for (const json* c : cards) width += rectField(*c, "sizeDelta", 0);
        width += kUpgradeCardGap * static_cast<double>(cards.size() - 1);
        double left = -width / 2;
        for (json* c : cards) {
            const double w = rectField(*c, "sizeDelta", 0), h = rectField(*c, "sizeDelta", 1);
            AddLandscape(*c, At(0.5, 0, left + w / 2, top + h / 2, w, h));
            left += w + kUpgradeCardGap;
        }
    }
}

void AddScreens(json& objects) {
    json& canvas = NeedPath(objects, kCanvas, "the screens");
    AddChild(canvas, menuScreen());
    AddChild(canvas, gameScreen());
    AddChild(canvas, tutorialScreen());
    for (json& h : holders()) objects.push_back(std::move(h));
    objects.push_back(controllers());
    objects.push_back(music());
}

}  // namespace lh::scenegen
