#include "app/bots.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string_view>

#include "app/sim_report.h"
#include "app/state_hash.h"
#include "app/word_table.h"
#include "engine/registry.h"
#include "game/battle/enemy.h"
#include "game/defenders/warriors_core_upgrade.h"
#include "game/progression/upgrade_details.h"
#include "game/screens/game_ui.h"
#include "game/state/player_data.h"
#include "game/state/wallet.h"
#include "platform/ads/ad_service.h"
#include "platform/camera/camera.h"
#include "platform/input/input.h"
#include "platform/physics/volume.h"
#include "platform/screen/screen.h"
#include "platform/store/store.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets.h"
#include "scene/scene_dump.h"

namespace lh {

constexpr WordTable<BotKind, 3> kBotKinds{
    {{{BotKind::Idle, "idle"}, {BotKind::Greedy, "greedy"}, {BotKind::Tapper, "tapper"}}}};

bool ParseBotKind(const std::string& word, BotKind& out) {
    return kBotKinds.parse(word, out);
}

const char* BotKindName(BotKind kind) {
    return kBotKinds.name(kind);
}

namespace {

constexpr double kFrameStep = 1.0 / 60.0;
constexpr long long kFramesPerMinute = 3600;

// The screens' paths, as the player finds them.
constexpr const char* kStart = "Canvas/MenuScreen/StartButton";
constexpr const char* kDeadWindow = "Canvas/GameScreen/DeadWindow";
constexpr const char* kDeadRestart = "Canvas/GameScreen/DeadWindow/Panel/RestartButton";
constexpr const char* kDeadContinue = "Canvas/GameScreen/DeadWindow/Panel/ContinueButton";
constexpr const char* kFreeGoldButton = "Canvas/GameScreen/FreeGoldButton";
constexpr const char* kFreeGoldWindow = "Canvas/GameScreen/FreeGoldWindow";
constexpr const char* kFreeGoldWatch = "Canvas/GameScreen/FreeGoldWindow/Panel/WatchButton";
constexpr const char* kDefenders = "Canvas/GameScreen/DefendersUI";
constexpr const char* kUpgradeWindow = "Canvas/GameScreen/UpgradeWindow/Panel";
constexpr const char* kEarnWindow = "Canvas/EarnWindow/Panel";
constexpr const char* kDailyWindow = "Canvas/DailyBonusWindow/Window";
constexpr const char* kEarnX2 = "Canvas/EarnWindow/Panel/CollectX2";

// The timed bonuses: the ad button, and what the screen shows while the bonus runs.
struct BonusOffer {
    const char* button;
    const char* running;
};
constexpr BonusOffer kBonusOffers[] = {
    {"Canvas/GameScreen/SpeedBonusAd", "Canvas/GameScreen/Bonuses/SpeedBonus"},
    {"Canvas/GameScreen/MoneyBonusAd", "Canvas/GameScreen/Bonuses/MoneyBonus"},
};

// Battle without a purchase or an ad's reward after which a bot that watches when stuck takes an offer.
constexpr long long kStuckFrames = 30 * 60;

// Wallet falls closer together than this are one visit's purchases.
constexpr long long kOneVisitFrames = 60;

// A window that covers the battle, and the button that closes it.
struct Popup {
    const char* window;
    const char* close;
};
constexpr Popup kPopups[] = {
    {"Canvas/DailyBonusWindow/Window", "Canvas/DailyBonusWindow/Window/Panel/Close"},
    {"Canvas/EarnWindow/Panel", "Canvas/EarnWindow/Panel/Collect"},
    {"Canvas/SpellWindow/Panel", "Canvas/SpellWindow/Panel/CloseButton"},
    {"Canvas/GameScreen/GemShop", "Canvas/GameScreen/GemShop/Panel/CloseButton"},
    {"Canvas/GameScreen/ExchangeShop", "Canvas/GameScreen/ExchangeShop/Panel/CloseButton"},
    {"Canvas/GameScreen/FreeGoldWindow", "Canvas/GameScreen/FreeGoldWindow/Panel/CloseButton"},
    {"Canvas/GameScreen/UpgradeWindow", "Canvas/GameScreen/UpgradeWindow/Panel/CloseButton"},
    {"Canvas/GameScreen/PauseWindow", "Canvas/GameScreen/PauseWindow/Panel/ResumeButton"},
};

// The upgrade window's pages: the tab, and the buy buttons on it.
struct UpgradePage {
    const char* tab;
    std::vector<const char*> items;  // each an upgrade with Idle/Buy, or a plain Buy
};
const std::vector<UpgradePage>& upgradePages() {
    static const std::vector<UpgradePage> pages = {
        {"Tabs/WarriorsTab", {"Pages/WarriorsPage/TurretGuns/Idle/Buy", "Pages/WarriorsPage/TapDamage/Buy"}},
        {"Tabs/ArtilleryTab",
         {"Pages/ArtilleryPage/ArtilleryDamage/Idle/Buy", "Pages/ArtilleryPage/ArtillerySpeed/Idle/Buy"}},
        {"Tabs/SpellsTab", {"Pages/SpellsPage/FireRain/Idle/Buy", "Pages/SpellsPage/Bomber/Idle/Buy"}},
        {"Tabs/IncomeTab", {"Pages/IncomePage/OfflineEarnings/Idle/Buy"}},
    };
    return pages;
}

// The spell bar, in the order the greedy bot casts.
constexpr const char* kSpells[] = {"FireRain", "Bomber", "Slow", "Turret", "Heal"};

class Player {
public:
    Player(AppHost& app, const BotOptions& o, const std::function<void(int)>& progress)
        : app_(app),
          o_(o),
          progress_(progress),
          skill_(o.skill.forSeed(app.options().seed)),
          shopFrames_(std::max(1LL, std::llround(skill_.shopEveryS * 60))),
          reactionFrames_(static_cast<int>(std::llround(skill_.reactionS * 60))),
          fingerRandom_(app.options().seed ^ 0xF1A6E5ull) {}

    SimRunResult play() {
        SimRunResult r;
        r.seed = app_.options().seed;
        for (size_t i = 0; i < o_.sessions.size(); ++i) {
            const SimSession& session = o_.sessions[i];
            // Quit, and back at the session's hour: the game sees the time away as a player's phone does.
            if (ManualClock* c = app_.manualClock()) c->set(session.start);
            // A returning player's save: the guided tutorial is done.
            if (i == 0) app_.store().setInt("TutorialUI", 1);
            if (session.day != day_) {
                day_ = session.day;
                dayGap_ = 0;
                lastBuy_ = frame_;
            }
            session_ = session.number;
            sessionEnd_ = frame_ + static_cast<long long>(session.minutes) * kFramesPerMinute;
            playSession();
            if (i + 1 == o_.sessions.size() && o_.hash && app_.world())
                r.hash = StateHash(*app_.world(), app_);
            if (app_.running()) app_.quit();
            endRun();
            // An app that quit itself early still owes its session's minutes to the schedule.
            while (frame_ < sessionEnd_) {
                ++frame_;
                if (frame_ % kFramesPerMinute == 0) sample();
            }
        }
        if (waitingSince_ >= 0) noteWait(frame_ - waitingSince_);
        r.samples = std::move(samples_);
        return r;
    }

private:
    void playSession() {
        app_.launch();
        tick();
        while (frame_ < sessionEnd_ && app_.running()) {
            // A video the bot did not ask for (a clumsy tap on an ad button) is closed, as a player skips it.
            if (AdService* ads = app_.world()->service<AdService>(); ads && ads->adOnScreen()) {
                ads->EndAd(AdEnd::ClosedEarly);
                frames(1);
                continue;
            }
            if (visible(kDeadWindow)) {
                // CONTINUE by ad resumes the run where it fell: the run goes on, no defeat is counted.
                if (watchesAds() && watchAd(kDeadContinue)) {
                    frames(2);
                    if (!visible(kDeadWindow)) continue;
                }
                lost();
                press(kDeadRestart);
                continue;
            }
            // Offline earnings twice over, for an ad.
            if (wantsAd(false) && visible(kEarnWindow) && watchAd(kEarnX2)) continue;
            // What the offline earnings and the daily bonus pay shows in the wallet as their window closes.
            const bool earn = visible(kEarnWindow), daily = visible(kDailyWindow);
            const long long before = money_;
            if (closePopup()) {
                if (earn) offline_ += std::max(0LL, money_ - before);
                if (daily) dailyBonus_ += std::max(0LL, money_ - before);
                continue;
            }
            if (visible(kStart)) {
                press(kStart);
                startedRun();
                continue;
            }
            act();
        }
    }

    // ---- frames and what they show ----
    void tick() {
        app_.frame(kFrameStep);
        ++frame_;
        if (Wallet* w = Wallet::Instance()) {
            const long long money = w->GetMoney();
            if (haveMoney_) {
                if (money > money_) earned_ += money - money_;
                if (money < money_) {
                    spent_ += money_ - money;
                    if (waitingSince_ >= 0) {
                        noteWait(frame_ - waitingSince_);
                        waitingSince_ = -1;
                    }
                    bought();
                    helped();
                }
            }
            money_ = money;
            haveMoney_ = true;
            peakMoney_ = std::max(peakMoney_, money);
        }
        if (World* w = app_.world()) {
            if (PlayerData* p = playerData(*w)) {
                level_ = p->GetLevel();
                best_ = std::max(best_, level_);
                if (!firstRunOver_) firstRun_ = level_;
            }
            // The kill count of the screen clears with every scene; the bot adds what each scene counted.
            const int k = GameUI::countUnit;
            if (k > sceneKills_) kills_ += k - sceneKills_;
            sceneKills_ = k;
            if (frame_ % 60 == 0 || !haveLevels_) countResearches(*w);
        }
        if (frame_ % kFramesPerMinute == 0) sample();
    }
    void sample() {
        {
            SimSample s;
            s.minute = static_cast<int>(frame_ / kFramesPerMinute);
            s.level = level_;
            s.bestLevel = best_;
            s.firstRunLevel = firstRun_;
            s.money = money_;
            s.earned = earned_;
            s.spent = spent_;
            s.kills = kills_;
            s.losses = losses_;
            s.firstRunSeconds = (firstRunOver_ ? firstRunFrames_ : frame_ - runStart_) * kFrameStep;
            s.buyWaitMax =
                std::max(buyWaitMax_, waitingSince_ >= 0 ? (frame_ - waitingSince_) * kFrameStep : 0.0);
            s.day = day_;
            s.session = session_;
            s.researches = researches_;
            s.upgrades = upgrades_;
            s.ads = adsWatched_;
            s.adSeconds = adFrames_ * kFrameStep;
            s.buyGap = std::max(dayGap_, frame_ - lastBuy_) * kFrameStep;
            s.firstUpgradeS = firstUpgradeFrames_ >= 0 ? firstUpgradeFrames_ * kFrameStep : -1;
            std::vector<double> gaps = firstRunGaps_;
            s.firstRunBuyGap = Median(std::move(gaps)) * kFrameStep;
            s.offline = offline_;
            s.dailyBonus = dailyBonus_;
            s.peakMoney = peakMoney_;
            samples_.push_back(s);
            if (progress_) progress_(s.minute);
        }
    }
    void frames(int n) {
        for (int i = 0; i < n && frame_ < sessionEnd_ && app_.running(); ++i) tick();
    }

    // A fall of the wallet: the gap since the last purchase closes (falls of one visit are one purchase).
    void bought() {
        if (frame_ - lastBuy_ < kOneVisitFrames && anyBuy_) return;
        dayGap_ = std::max(dayGap_, frame_ - lastBuy_);
        if (!firstRunOver_ && runOpen_) firstRunGaps_.push_back(static_cast<double>(frame_ - lastBuy_));
        lastBuy_ = frame_;
        anyBuy_ = true;
    }
    // Researches finished since the last look, from the levels the lines and the timed upgrades show: a
    // relaunch counts the ones that ended while the app was away.
    void countResearches(World& w) {
        // The lines and upgrades are looked up once a scene (a lookup walks every object), then by id.
        if (&w != researchWorld_ || w.sceneLoads() != researchLoads_) {
            researchers_.clear();
            for (WarriorsCoreUpgrade* l : w.FindObjectsOfType<WarriorsCoreUpgrade>(true))
                researchers_.push_back(l->gameObject().id());
            for (UpgradeDetails* u : w.FindObjectsOfType<UpgradeDetails>(true))
                researchers_.push_back(u->gameObject().id());
            researchWorld_ = &w;
            researchLoads_ = w.sceneLoads();
        }
        int lines = 0, items = 0;
        bool running = false;
        for (ObjectId id : researchers_) {
            GameObject* o = w.get(id);
            if (!o) continue;
            if (WarriorsCoreUpgrade* l = o->GetComponent<WarriorsCoreUpgrade>()) lines += l->currentLevel;
            if (UpgradeDetails* u = o->GetComponent<UpgradeDetails>()) {
                items += u->Level;
                running = running || u->_isprocess != 0;
            }
        }
        if (haveLevels_) {
            researches_ += std::max(0, lines - lineLevels_);
            upgrades_ += std::max(0, items - itemLevels_);
            if (firstUpgradeFrames_ < 0 && (running || items > itemLevels_))
                firstUpgradeFrames_ = frame_ - firstRunStart_;
        }
        lineLevels_ = lines;
        itemLevels_ = items;
        haveLevels_ = true;
    }

    // Paths are looked up once a scene (a lookup walks the whole hierarchy) and kept by id, which a removed
    // object never answers to again.
    GameObject* find(std::string_view path) const {
        World* w = app_.world();
        if (!w) return nullptr;
        if (w != cacheWorld_ || w->sceneLoads() != cacheLoads_) {
            paths_.clear();
            cacheWorld_ = w;
            cacheLoads_ = w->sceneLoads();
        }
        auto it = paths_.find(std::string(path));
        if (it == paths_.end()) {
            GameObject* o = FindObjectByPath(*w, path);
            it = paths_.emplace(std::string(path), o ? std::optional<ObjectId>(o->id()) : std::nullopt).first;
        }
        return it->second ? w->get(*it->second) : nullptr;
    }
    PlayerData* playerData(World& w) {
        if (&w != pdWorld_ || w.sceneLoads() != pdLoads_) {
            PlayerData* p = w.FindObjectOfType<PlayerData>(true);
            pd_ = p ? std::optional<ObjectId>(p->gameObject().id()) : std::nullopt;
            pdWorld_ = &w;
            pdLoads_ = w.sceneLoads();
        }
        GameObject* o = pd_ ? w.get(*pd_) : nullptr;
        return o ? o->GetComponent<PlayerData>() : nullptr;
    }
    bool visible(std::string_view path) const {
        GameObject* o = find(path);
        return o && !o->isDestroyed() && o->activeInHierarchy();
    }
    // The coin beside a price is greyed (alpha 80 of 255) while the player cannot pay it.
    bool affordable(const std::string& button) const {
        GameObject* coin = find(button + "/Coin");
        Image* img = coin ? coin->GetComponent<Image>() : nullptr;
        return img && img->color.a > 0.5f;
    }
    long long money() const { return money_; }

    // ---- fingers ----
    // A tap at the centre of a visible button: down for a frame, lifted, and a frame for the lift.
    bool press(const std::string& path) {
        GameObject* o = find(path);
        if (!o || !o->activeInHierarchy() || defeatCovers(path)) return false;
        Ui* ui = app_.world()->service<Ui>();
        Input* input = app_.world()->service<Input>();
        if (!ui || !input) return false;
        auto centre = ui->centreOf(*o);
        if (!centre) return false;
        return tapAt(*centre);
    }
    bool tapAt(glm::vec2 p) {
        Ui* ui = app_.world()->service<Ui>();
        Input* input = app_.world()->service<Input>();
        if (!ui || !input) return false;
        // A clumsy finger lands a thumb's width beside its mark now and then, but not on the menu or the
        // defeat window, whose buttons beside START and RESTART end the app or the run.
        if (skill_.missShare > 0 && !visible(kStart) && !visible(kDeadWindow) && chance(skill_.missShare)) {
            const double turn = 6.283185307179586 * chance01();
            const float thumb = 48.0f * ui->screenDp();
            p += glm::vec2(std::cos(turn), std::sin(turn)) * thumb;
        }
        input->fingerDown(0, ui->landFinger(0, p, ui->screenDp()));
        frames(1);
        if (!app_.running()) return true;
        if (Ui* now = app_.world()->service<Ui>()) now->liftFinger(0, p);
        if (Input* in = app_.world()->service<Input>()) in->fingerUp(0);
        frames(1);
        return true;
    }
    // A tap where an object is drawn: the centre of its first hit volume.
    bool touch(GameObject& o) {
        if (defeatCovers("")) return false;
        Camera* camera = Camera::main();
        Ui* ui = app_.world()->service<Ui>();
        if (!camera || !ui) return false;
        glm::vec3 aim = o.transform().position();
        std::vector<Volume*> volumes;
        o.GetComponentsInChildren(volumes);
        for (Volume* v : volumes) {
            if (!(v->layerBit() & kDefaultRaycastLayers)) continue;
            WorldShape shape = v->worldShape();
            if (shape.valid) {
                aim = shape.center;
                break;
            }
        }
        auto p = camera->WorldToScreenPoint(aim, ui->screenSize());
        if (!p.inFront) return false;
        return tapAt(p.position);
    }

    // The defeat window can open in the middle of a visit; a tap meant for the battle under it would land on
    // its buttons (RESTART among them), so the bot stops at it as a player does.
    bool defeatCovers(std::string_view path) const {
        return !path.starts_with(kDeadWindow) && visible(kDeadWindow);
    }

    bool closePopup() {
        for (const Popup& p : kPopups)
            if (visible(p.window)) return press(p.close);
        return false;
    }

    double chance01() { return static_cast<double>(fingerRandom_() >> 11) / static_cast<double>(1ull << 53); }
    bool chance(double share) { return chance01() < share; }

    // ---- runs ----
    // START begins a run, or (after a relaunch) goes on with the one the save holds.
    void startedRun() {
        if (!runOpen_) {
            runStart_ = frame_;
            if (!firstRunOver_) {
                firstRunStart_ = frame_;
                lastBuy_ = frame_;
            }
            runOpen_ = true;
        }
        if (afterLoss_ && waitingSince_ < 0 && o_.kind != BotKind::Idle) waitingSince_ = frame_;
        afterLoss_ = false;
    }
    void lost() {
        endRun();
        ++losses_;
        waitingSince_ = -1;
        afterLoss_ = true;
    }
    // A run ends with a defeat, or with the app: a relaunch starts the next one at level 1.
    void endRun() {
        if (!runOpen_) return;
        if (!firstRunOver_) firstRunFrames_ = frame_ - runStart_;
        firstRunOver_ = true;
        runOpen_ = false;
    }
    void noteWait(long long framesWaited) { buyWaitMax_ = std::max(buyWaitMax_, framesWaited * kFrameStep); }

    std::vector<Enemy*> liveEnemies() const {
        std::vector<Enemy*> out;
        for (Enemy* e : app_.world()->FindObjectsOfType<Enemy>())
            if (!e->isdead && !e->gameObject().isDestroyed()) out.push_back(e);
        return out;
    }

    // ---- rewarded ads ----
    bool watchesAds() const { return o_.ads != AdsPolicy::Never && o_.kind == BotKind::Greedy; }
    // Whether the bot takes an offer: every one; or, when stuck, one it cannot pay for after half a minute
    // of battle with neither a purchase nor an ad's reward.
    bool wantsAd(bool cannotPay) const {
        if (!watchesAds()) return false;
        if (o_.ads == AdsPolicy::Always) return true;
        return cannotPay && (frame_ - lastHelp_) - (adFrames_ - adFramesAtHelp_) >= kStuckFrames;
    }
    void helped() {
        lastHelp_ = frame_;
        adFramesAtHelp_ = adFrames_;
    }
    // Presses an ad button and, when the ad service puts a video on screen, watches it to its end: the
    // frames go by on the session's clock while the app holds every game frame, as in the window, and the
    // video's length comes off the session's minutes. False when the button is not there, no ad was ready,
    // or the session ended during the video.
    bool watchAd(const std::string& button) {
        if (!visible(button) || !press(button)) return false;
        World* w = app_.world();
        AdService* ads = w ? w->service<AdService>() : nullptr;
        if (!ads || !ads->adOnScreen()) return false;
        const long long from = frame_;
        while (frame_ < sessionEnd_ && app_.running() && ads->adOnScreen() && !ads->adOnScreen()->rewarded)
            tick();
        adFrames_ += frame_ - from;
        if (!ads->adOnScreen() || !ads->adOnScreen()->rewarded) return false;
        ads->EndAd(AdEnd::Completed);
        ++adsWatched_;
        helped();
        frames(1);  // the reward and the dismissal reach the game
        return true;
    }
    // Free gold from its window, the window closed again.
    void watchFreeGold() {
        if (!visible(kFreeGoldButton) || !press(kFreeGoldButton) || !visible(kFreeGoldWindow)) return;
        watchAd(kFreeGoldWatch);
        if (visible(kFreeGoldWindow)) closePopup();
    }

    // ---- the bot's turn ----
    void act() {
        if (o_.kind == BotKind::Idle) {
            frames(60);
            return;
        }

        if (o_.kind == BotKind::Tapper) {
            // Taps on the oldest enemy, three a second, between the shop visits.
            auto enemies = liveEnemies();
            if (!enemies.empty()) touch(enemies.front()->gameObject());
            frames(18);
        } else {
            frames(20);
        }
        if (frame_ < nextShop_) return;
        nextShop_ = frame_ + shopFrames_;
        if (reactionFrames_ > 0) frames(reactionFrames_);
        shop();
    }

    void shop() {
        // The double speed first, then the triple money (stuck again while the speed runs), each while it
        // does not run already: a bot that waits for money gets it sooner so.
        for (const BonusOffer& b : kBonusOffers)
            if (wantsAd(true) && !visible(b.running)) watchAd(b.button);
        // The side panels: units on both lanes, a squad line's research, towers.
        bool shortOfMoney = false;  // a unit's price was greyed on this visit
        for (int line = 0; line < 2; ++line) {
            const std::string opener = std::string(kDefenders) + "/UnitsButton" + std::to_string(line);
            const std::string panel = std::string(kDefenders) + "/AddWarriorsPanel";
            if (!press(opener) || !visible(panel)) continue;
            // One unit a lane a visit, so that both lanes grow.
            const bool canPay = visible(panel + "/BuyUnit") && affordable(panel + "/BuyUnit");
            if (canPay) press(panel + "/BuyUnit");
            if (wantsAd(!canPay)) watchAd(panel + "/AdsUnit");
            shortOfMoney = shortOfMoney || !canPay;
            const std::string linePanel = panel + "/Line" + std::to_string(line) + "Panel";
            const std::string idle = linePanel + "/Idle";
            const std::string research = idle + "/Upgrade";
            // With ads every visit the research is free; when stuck only a research it cannot pay.
            if (wantsAd(!(visible(research) && affordable(research)))) watchAd(idle + "/FreeUpgrade");
            if (visible(research) && affordable(research)) press(research);
            if (wantsAd(false)) watchAd(linePanel + "/Research/AdCut");
            if (visible(panel)) press(panel + "/Close");
        }
        const std::string towers = std::string(kDefenders) + "/TowersPanel";
        if ((money() >= 2000 || watchesAds()) && press(std::string(kDefenders) + "/TowersButton") &&
            visible(towers)) {
            const bool canPay = affordable(towers + "/BuyTower");
            if (canPay) press(towers + "/BuyTower");
            if (wantsAd(!canPay)) watchAd(towers + "/AdsTower");
            if (visible(towers)) press(towers + "/Close");
        }
        // The upgrade window, every tenth visit (it stops the battle while it is open).
        if (++visits_ % 10 == 0 && press("Canvas/GameScreen/UpgradeButton") && visible(kUpgradeWindow)) {
            const std::string base = kUpgradeWindow;
            for (const UpgradePage& page : upgradePages()) {
                press(base + "/" + page.tab);
                for (const char* item : page.items) {
                    const std::string buy = base + "/" + item;
                    // A timed upgrade's card offers it free by ad beside its price.
                    constexpr std::string_view kIdleBuy = "/Idle/Buy";
                    const bool canPay = visible(buy) && affordable(buy);
                    if (buy.ends_with(kIdleBuy) && wantsAd(!canPay))
                        watchAd(buy.substr(0, buy.size() - kIdleBuy.size()) + "/Idle/Free");
                    if (visible(buy) && affordable(buy)) press(buy);
                }
            }
            if (visible(kUpgradeWindow)) press(base + "/CloseButton");
        }
        // Free gold when a unit was out of reach, as a player short of money takes it: watched on every visit
        // it would pay 11000 a second of battle (the video holds the game), more than any visit can spend.
        if (wantsAd(shortOfMoney)) watchFreeGold();
        castSpells();
    }

    // A spell from the bar when enough enemies are on the lanes and its price (or a charge) is there: the
    // first of the bar, or the one cast longest ago.
    void castSpells() {
        if (liveEnemies().size() < 6) return;
        std::vector<const char*> order(std::begin(kSpells), std::end(kSpells));
        if (o_.spells == SpellChoice::Every)
            std::stable_sort(order.begin(), order.end(),
                             [this](const char* a, const char* b) { return lastCast_[a] < lastCast_[b]; });
        for (const char* spell : order) {
            const std::string button = std::string("Canvas/GameScreen/SpellBar/") + spell;
            GameObject* priceObj = find(button + "/Price");
            Text* price = priceObj ? priceObj->GetComponent<Text>() : nullptr;
            if (!price || !visible(button)) continue;
            const std::string text = price->plainText();
            int cost = 0;
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), cost);
            const bool free = ec != std::errc() || end != text.data() + text.size();
            if (!free && money() < cost) continue;
            press(button);
            lastCast_[spell] = frame_;
            if (std::string_view(spell) == "Turret") {
                // The turret rises where the player taps one of its build spots.
                for (int spot = 0; spot < 2; ++spot) {
                    GameObject* s = find("Defenders/TurretSpots/Spot" + std::to_string(spot));
                    if (s && s->activeInHierarchy()) {
                        touch(*s);
                        break;
                    }
                }
            }
            closePopup();
            return;  // one spell a visit
        }
    }

    AppHost& app_;
    BotOptions o_;
    const std::function<void(int)>& progress_;
    BotSkill skill_;
    long long shopFrames_;
    int reactionFrames_;
    std::mt19937_64 fingerRandom_;  // the bot's own: the game's random never sees the bot's misses
    std::map<std::string, long long> lastCast_;
    long long sessionEnd_ = 0;
    int day_ = 0, session_ = 0;
    long long frame_ = 0;
    long long nextShop_ = 0;
    int visits_ = 0;
    bool haveMoney_ = false;
    long long money_ = 0, earned_ = 0, spent_ = 0, kills_ = 0;
    int sceneKills_ = 0;
    int level_ = 0, best_ = 0, firstRun_ = 0, losses_ = 0;
    long long waitingSince_ = -1;
    long long runStart_ = 0, firstRunFrames_ = 0, firstRunStart_ = 0;
    bool runOpen_ = false, afterLoss_ = false, firstRunOver_ = false;
    long long offline_ = 0, dailyBonus_ = 0;  // paid by their windows
    long long peakMoney_ = 0;
    double buyWaitMax_ = 0;
    // Purchases: the last one, the longest gap of the day, the first run's gaps.
    long long lastBuy_ = 0, dayGap_ = 0;
    bool anyBuy_ = false;
    std::vector<double> firstRunGaps_;
    // Researches: the levels seen last, and how many rose.
    bool haveLevels_ = false;
    int lineLevels_ = 0, itemLevels_ = 0, researches_ = 0, upgrades_ = 0;
    long long firstUpgradeFrames_ = -1;
    std::vector<ObjectId> researchers_;  // the objects of the squad lines and the timed upgrades
    World* researchWorld_ = nullptr;
    int researchLoads_ = -1;
    int adsWatched_ = 0;
    long long adFrames_ = 0;
    long long lastHelp_ = 0, adFramesAtHelp_ = 0;  // the last purchase or ad reward
    size_t nextBonus_ = 0;                         // the bonus to offer first on the next visit
    std::vector<SimSample> samples_;
    mutable std::map<std::string, std::optional<ObjectId>> paths_;
    mutable World* cacheWorld_ = nullptr;
    mutable int cacheLoads_ = -1;
    std::optional<ObjectId> pd_;
    World* pdWorld_ = nullptr;
    int pdLoads_ = -1;
};

}  // namespace

SimRunResult PlayBot(AppHost& app, const BotOptions& options, const std::function<void(int)>& progress) {
    Player p(app, options, progress);
    return p.play();
}

}  // namespace lh
