// Spells: charges and their gift, casts that buy a charge, the timed spells on game time, the turret's
// refusal while its spots wait, the spell window and the bar's price labels, and the bomber's flight.
#include <algorithm>

#include "game/defenders/turret.h"
#include "game/progression/time_last_session.h"
#include "powers_fixture.h"

namespace powers_test {
namespace {

// Indexed by spell id. The prices all differ, so a label or a payment shows which spell it belongs
// to.
constexpr int kPrices[] = {100, 200, 300, 400, 500};

// Each launch() runs build(), which makes a scene with all five spells and refills the button and
// spot lists. Tests then cast through a button or SpellsWrapper and read the outcome from
// effectSeen(), the wallet and the store.
class SpellsTest : public PowersTest {
protected:
    void SetUp() override {
        PowersTest::SetUp();
        scene = [this](World& world) { build(world); };
    }
    // A tutorial that is done: no gift, nothing stored.
    void passTutorial() { store.setInt(keys::kFirstStart, 1); }

    SpellsWrapper& spells() { return single<SpellsWrapper>(); }
    spellButton& button(int id) { return *buttons.at(id); }
    std::string bottomLabel(int id) { return spells()._spellPricesInBottom.at(id)->text; }
    // Counts by the clone's name, so the template called "Bomber" is left out, and so is a clone
    // already marked destroyed.
    int bombers() {
        int n = 0;
        for (GameObject* o : w->objects())
            if (o->name == "Bomber(Clone)" && !o->isDestroyed()) ++n;
        return n;
    }
    Spawn& spawn() { return single<Spawn>(); }
    ParticleEffect& rain(int i) { return *spells().meteorActivator.at(i); }

    // Whether spell `id` has taken effect since the scene started (each effect leaves a mark).
    bool effectSeen(int id) {
        SpellsWrapper& s = spells();
        switch (id) {
            case SpellsWrapper::kHeal:
                // Needs woundWarriors() first: with nobody wounded the list is empty and the
                // answer is false. The two entries read here are the one warrior from each of the
                // two lines.
                return !healed.empty() && !healed[0]->isdead && !healed[1]->isdead;
            case SpellsWrapper::kTurret:
                // The flag and the visible spots have to agree; one without the other does not
                // count as cast.
                return s.isActiveTurell && s.TurellActivator->activeSelf();
            case SpellsWrapper::kBomber:
                return bombers() > 0;
            case SpellsWrapper::kSlow:
                return s._slowActive && spawn().isSlowly;
            case SpellsWrapper::kFireRain:
                // Both emitters must rain at the spell's rate of 3; it sets them back to 0 when it
                // ends.
                return s._meteorActive && rain(0).rate == 3.0f && rain(1).rate == 3.0f;
            default:
                return false;
        }
    }
    // Lays low one warrior of each line, so that a heal shows.
    void woundWarriors() {
        // A test may launch several times, and the warriors of the previous scene must not stay in
        // the list.
        healed.clear();
        for (WarriorsCoreUpgrade* line : w->FindObjectsOfType<WarriorsCoreUpgrade>(true)) {
            WarriorAttack_1* u = Defenders::unitsOf(*line, 0).front();
            // The fields are set directly, without dealing damage, so nothing but the heal is
            // exercised.
            u->isdead = true;
            u->_health = 0.0f;
            healed.push_back(u);
        }
    }

    // Position in the list equals spell id, since build() adds the buttons in id order.
    std::vector<spellButton*> buttons;
    // Filled by woundWarriors() alone; build() leaves it as it is. After a new launch, wound again
    // before asking effectSeen() about the heal.
    std::vector<WarriorAttack_1*> healed;
    std::vector<ZenitkaBuild*> spots;

private:
    static Text* text(World& world, const std::string& name, GameObject* parent) {
        return world.createObject(name, parent).AddComponent<Text>();
    }
    static Image* image(World& world, const std::string& name, GameObject* parent) {
        return world.createObject(name, parent).AddComponent<Image>();
    }

    void build(World& world) {
        world.createObject("TimeLastSession").AddComponent<TimeLastSession>();
        world.createObject("Spawn").AddComponent<Spawn>();
        // Two lines are needed, since the heal is checked on a warrior of each.
        Defenders::line(world, 0);
        Defenders::line(world, 1, {.firstUnitId = 20});

        GameObject& o = world.createObject("Spells");
        auto* s = o.AddComponent<SpellsWrapper>();
        GameObject& start = world.createObject("BomberStart");
        // The flight runs along x only, from -40 towards 45. The target lies beyond x = 40, where
        // the bomber is removed.
        start.transform().localPosition = {-40, 14, 16};
        GameObject& target = world.createObject("BomberTarget");
        target.transform().localPosition = {45, 14, 16};
        GameObject& bomber = world.createObject("Bomber", nullptr, true);
        auto* fly = bomber.AddComponent<SpellTranslate>();
        fly->point = &target;
        fly->_speed = 14.0f;
        s->spawnPoint = &start;
        s->bomberWrapper = &bomber;

        GameObject& group = world.createObject("TurretSpots");
        spots.clear();
        for (int i = 0; i < 2; ++i) {
            GameObject& gun = world.createObject("Gun" + std::to_string(i));
            // A gun stays hidden until its spot is tapped, so its active flag shows that the tap
            // worked.
            gun.SetActive(false);
            GameObject& spot = world.createObject("Spot" + std::to_string(i), &group);
            spot.transform().localPosition = {i == 0 ? -4.0f : 4.0f, 0.5f, 5.0f};
            spot.AddComponent<BoxVolume>()->size = {2.0f, 1.0f, 2.0f};
            auto* b = spot.AddComponent<ZenitkaBuild>();
            // Each spot knows the whole group as well as its own gun, so that one tap can raise
            // one gun and hide all the spots.
            b->wrapper = &group;
            b->zenitka = &gun;
            spots.push_back(b);
        }
        // The spots start hidden; the turret spell shows them by activating the group.
        group.SetActive(false);
        s->TurellActivator = &group;

        for (int i = 0; i < 2; ++i) {
            auto* fx = world.createObject("Rain" + std::to_string(i)).AddComponent<ParticleEffect>();
            fx->playOnAwake = true;
            s->meteorActivator.push_back(fx);
        }
        s->_slowDownParticleSystem = world.createObject("SlowFx").AddComponent<ParticleEffect>();

        GameObject& window = world.createObject("SpellWindow");
        auto* frame = world.createObject("Panel", &window).AddComponent<RectTransform>();
        // The height of 300 matches none of the heights the window takes (450 or 680), so a window
        // that was not resized is noticed. The width of 900 must stay as it is.
        frame->sizeDelta = {900, 300, 0};
        s->_spellPopupWrapper = frame;
        // The order matters: the tests read title, description and price as entries 0, 1 and 2.
        for (const char* n : {"Title", "Description", "Price"})
            s->spellDisplayTexts.push_back(text(world, n, &window));
        s->_buttonCostImages = {image(world, "CastButton", &window), image(world, "CastCoin", &window)};
        s->_buttonCostText = text(world, "CastCaption", &window);
        window.SetActive(false);
        s->_spellWindow = &window;

        GameObject& bar = world.createObject("SpellBar");
        buttons.clear();
        // All the lists below are filled in step, so that one spell id indexes each of them.
        for (int id = 0; id < SpellsWrapper::kSpellCount; ++id) {
            s->textTitle.push_back("T" + std::to_string(id));
            s->textDescription.push_back("D" + std::to_string(id));
            GameObject& page = world.createObject("Page" + std::to_string(id), &window);
            page.SetActive(false);
            s->_spellUpgardes.push_back(&page);
            s->_pricesInner.push_back(kPrices[id]);
            GameObject& b = world.createObject("Button" + std::to_string(id), &bar);
            // The price is held here and in _pricesInner. A cast from the bar charges this one, as
            // the last test shows by changing it alone.
            b.AddComponent<ButtonInfo>()->price = kPrices[id];
            auto* sb = b.AddComponent<spellButton>();
            sb->id = id;
            buttons.push_back(sb);
            s->_spellPricesInBottom.push_back(text(world, "Price", &b));
            s->_spellButtonsInBottom.push_back(b.AddComponent<Image>());
            Image* cooldown = image(world, "Cooldown", &b);
            // Starts hidden; the cooldown image is active only while its spell runs.
            cooldown->gameObject().SetActive(false);
            s->_timerCooldown.push_back(cooldown);
        }
    }
};

// ---------------------------------------------------------------- charges

TEST_F(SpellsTest, FreshInstallGivesEverySpellOneFreeCharge) {
    // Nothing is stored, so the tutorial counts as not yet passed and the start hands out the
    // gift.
    launch();
    for (int id = 0; id < SpellsWrapper::kSpellCount; ++id) {
        EXPECT_EQ(bottomLabel(id), "Free") << id;
        EXPECT_EQ(button(id).CheckQty(), 1) << id;
    }
    // Every entry of the list gets its gift, the four spare ones too.
    for (int id = 0; id < 9; ++id) EXPECT_EQ(store.getInt(keys::Key(keys::kSpellQty, id)), 1) << id;

    // The warriors exist only after launch(), and must be down before the heal, the first spell
    // cast below.
    woundWarriors();
    for (int id = 0; id < SpellsWrapper::kSpellCount; ++id) {
        button(id).SpellButtonActive();
        EXPECT_TRUE(effectSeen(id)) << id;
        EXPECT_EQ(button(id).CheckQty(), 0) << id;
        // The last charge removes the key instead of storing a zero, so a spent spell leaves no
        // entry.
        EXPECT_FALSE(store.hasKey(keys::Key(keys::kSpellQty, id))) << id;
        EXPECT_EQ(bottomLabel(id), std::to_string(kPrices[id])) << id;
    }
    // Each cast used its free charge, so the empty wallet was never asked to pay.
    EXPECT_EQ(wallet().GetMoney(), 0);
}

TEST_F(SpellsTest, UntilTheTutorialIsPassedEveryStartResetsEachSpellToOneCharge) {
    // A saved count of 4 is overwritten with 1 in memory and in the store while the tutorial is
    // open. After passTutorial() the same 4 is kept.
    store.setInt(keys::Key(keys::kSpellQty, 1), 4);
    launch();
    EXPECT_EQ(spells().spellQty[1], 1);
    EXPECT_EQ(store.getInt(keys::Key(keys::kSpellQty, 1)), 1);
    passTutorial();
    store.setInt(keys::Key(keys::kSpellQty, 1), 4);
    launch();
    EXPECT_EQ(spells().spellQty[1], 4);
}

TEST_F(SpellsTest, ChargesLeftAfterACastSurviveARestart) {
    passTutorial();
    launch();
    // Tutorial passed means no gift, so the count starts at 0 and the three additions make exactly
    // 3.
    for (int i = 0; i < 3; ++i) spells().AddSpellQty(SpellsWrapper::kBomber);
    EXPECT_EQ(store.getInt(keys::Key(keys::kSpellQty, 2)), 3);
    // The price is passed with each cast, but a charge is spent first: 3 becomes 2 and the wallet
    // stays at 0.
    spells().UseBomber(kPrices[2]);
    EXPECT_EQ(store.getInt(keys::Key(keys::kSpellQty, 2)), 2);
    launch();
    EXPECT_EQ(spells().spellQty[2], 2);
    EXPECT_EQ(bottomLabel(2), "Free");
    // These two casts use up the charges that survived the restart. After the next launch the
    // missing key reads as 0 and the label shows the price again.
    spells().UseBomber(kPrices[2]);
    spells().UseBomber(kPrices[2]);
    EXPECT_FALSE(store.hasKey(keys::Key(keys::kSpellQty, 2)));
    EXPECT_EQ(wallet().GetMoney(), 0);
    launch();
    EXPECT_EQ(spells().spellQty[2], 0);
    EXPECT_EQ(bottomLabel(2), "300");
}

TEST_F(SpellsTest, ADamagedNegativeCountReadsAsNoCharge) {
    passTutorial();
    // If -5 were kept, a bought charge would only raise it to -4. Read as 0, one purchase makes 1
    // and the cast brings it back to 0, for 400 out of 10000.
    store.setInt(keys::Key(keys::kSpellQty, 3), -5);
    store.setInt(keys::kMoney, 10000);
    launch();
    EXPECT_EQ(spells().spellQty[3], 0);
    spells().UseSlow(kPrices[3]);
    // One price buys one charge, which the cast spends.
    EXPECT_EQ(wallet().GetMoney(), 10000 - kPrices[3]);
    EXPECT_TRUE(effectSeen(SpellsWrapper::kSlow));
    EXPECT_EQ(spells().spellQty[3], 0);
}

// ---------------------------------------------------------------- buying

TEST_F(SpellsTest, WithNoChargeExactlyThePriceBuysTheCastAndOneLessDoesNothing) {
    for (int id = 0; id < SpellsWrapper::kSpellCount; ++id) {
        // Each spell gets its own launch with an empty wallet, so no money or running effect of
        // the previous one can help the cast.
        store.deleteKey(keys::kMoney);
        passTutorial();
        launch();
        woundWarriors();
        // SetMoney adds to the balance. For the first spell this gives 99, and the 1 added below
        // makes exactly 100.
        wallet().SetMoney(kPrices[id] - 1);
        button(id).SpellButtonActive();
        // A refused cast must leave everything as it was: no effect, no payment, no charge and no
        // key.
        EXPECT_FALSE(effectSeen(id)) << id;
        EXPECT_EQ(wallet().GetMoney(), kPrices[id] - 1) << id;
        EXPECT_EQ(spells().spellQty[id], 0) << id;
        EXPECT_FALSE(store.hasKey(keys::Key(keys::kSpellQty, id))) << id;

        wallet().SetMoney(1);
        button(id).SpellButtonActive();
        EXPECT_TRUE(effectSeen(id)) << id;
        EXPECT_EQ(wallet().GetMoney(), 0) << id;
        EXPECT_EQ(spells().spellQty[id], 0) << id;
        EXPECT_FALSE(store.hasKey(keys::Key(keys::kSpellQty, id))) << id;
    }
}

TEST_F(SpellsTest, AnAdRewardAddsAChargeAndCastsWithoutCharging) {
    passTutorial();
    launch();
    // The reward adds a charge and the cast spends it at once, so the count is 0 again although
    // the wallet is empty.
    spells().AdsSpells(SpellsWrapper::kFireRain, 10, true);
    EXPECT_TRUE(effectSeen(SpellsWrapper::kFireRain));
    EXPECT_EQ(wallet().GetMoney(), 0);
    EXPECT_EQ(spells().spellQty[4], 0);
    // While the turret's spots wait, the reward's charge stays for a later cast.
    spells().AdsSpells(SpellsWrapper::kTurret, 10, true);
    // The first reward opened the spots. The second one still adds its charge, but the cast is
    // refused, so the count stays at 1 and is saved.
    spells().AdsSpells(SpellsWrapper::kTurret, 10, true);
    EXPECT_EQ(spells().spellQty[1], 1);
    EXPECT_EQ(store.getInt(keys::Key(keys::kSpellQty, 1)), 1);
    // Ids past the five spells cast nothing and charge nothing.
    wallet().SetMoney(1000);
    spells().AdsSpells(7, 10, false);
    spells().AdsSpells(-1, 10, true);
    // BuySpell takes the price first and the id second, the other way round from AdsSpells.
    spells().BuySpell(10, 7);
    EXPECT_EQ(wallet().GetMoney(), 1000);
    // The list of charges is longer than the five spells, so entry 7 exists and can be checked for
    // an unwanted charge.
    EXPECT_EQ(spells().spellQty[7], 0);
}

TEST_F(SpellsTest, ANegativePriceChargesNothingAndPaysNothing) {
    passTutorial();
    launch();
    // Subtracting -500 would add 500 to the wallet. The cast goes through, and the balance must
    // still be 0.
    spells().UseBomber(-500);
    EXPECT_EQ(bombers(), 1);
    EXPECT_EQ(wallet().GetMoney(), 0);
}

// ---------------------------------------------------------------- the timed spells

TEST_F(SpellsTest, SlowCastTwiceTenSecondsApartLastsUntilTwentySecondsAfterTheSecond) {
    passTutorial();
    store.setInt(keys::kMoney, 1000);
    launch();
    button(SpellsWrapper::kSlow).SpellButtonActive();
    EXPECT_TRUE(spawn().isSlowly);
    EXPECT_TRUE(spells()._timerCooldown[3]->gameObject().activeSelf());
    EXPECT_TRUE(spells()._slowDownParticleSystem->isPlaying());
    seconds(10);
    // The second cast sets the timer back to 20 s and does not add to the 10 s that are left, yet
    // it costs the full price again.
    button(SpellsWrapper::kSlow).SpellButtonActive();
    EXPECT_EQ(wallet().GetMoney(), 1000 - 2 * kPrices[3]);
    seconds(5);
    // 5 s after the second cast 15 of 20 s remain, so the image is filled to 15 / 20 = 0.75.
    EXPECT_NEAR(spells()._timerCooldown[3]->fillAmount(), 0.75f, 0.01f);
    // This makes 19.9 s since the second cast; the 8 frames below add 0.13 s and pass the end.
    seconds(14.9);
    EXPECT_TRUE(spawn().isSlowly);
    EXPECT_TRUE(spells()._slowActive);
    frames(8);  // 20 s and a frame after the second cast
    EXPECT_FALSE(spawn().isSlowly);
    EXPECT_FALSE(spells()._slowActive);
    EXPECT_EQ(spells()._timers[3], 0.0f);
    EXPECT_FALSE(spells()._timerCooldown[3]->gameObject().activeSelf());
    EXPECT_FALSE(spells()._slowDownParticleSystem->isPlaying());
}

TEST_F(SpellsTest, ASpellLastsTwentySecondsOfGameTimeAndAFrame) {
    launch();
    // On a fresh install the gift charge pays, so the price plays no part.
    spells().UseMeteor(0);
    const double cast = now();
    double ended = -1;
    // 1300 frames are about 21.7 s. A spell that never ends leaves ended at -1 and fails the check
    // below instead of looping for ever.
    for (int i = 0; i < 1300 && ended < 0; ++i) {
        frames(1);
        if (!spells()._meteorActive) ended = now();
    }
    // The tolerance is far smaller than a frame, so ending one frame earlier or later fails.
    EXPECT_NEAR(ended - cast, 20.0 + kDt, 1e-3);
    EXPECT_EQ(rain(0).rate, 0.0f);
    EXPECT_EQ(rain(1).rate, 0.0f);
    EXPECT_FALSE(spells()._timerCooldown[4]->gameObject().activeSelf());
}

TEST_F(SpellsTest, DurationsStandStillAtTimeScaleZeroAndRunFasterAtTwo) {
    launch();
    spells().UseSlow(0);
    spells().UseMeteor(0);
    seconds(5);
    // About 15 s are left on both timers here; the stop must keep these exact values.
    const float slow = spells()._timers[3], rainLeft = spells()._timers[4];
    world().time().timeScale = 0.0f;
    seconds(30);
    EXPECT_EQ(spells()._timers[3], slow);
    EXPECT_EQ(spells()._timers[4], rainLeft);
    EXPECT_TRUE(spawn().isSlowly);
    EXPECT_EQ(rain(0).rate, 3.0f);
    // The remaining 15 s pass twice as fast from here, so 7.6 s are just enough.
    world().time().timeScale = 2.0f;
    seconds(7.6);  // 15.2 s of game time: both end
    EXPECT_FALSE(spawn().isSlowly);
    EXPECT_FALSE(spells()._meteorActive);
}

// ---------------------------------------------------------------- the turret

TEST_F(SpellsTest, TheTurretRefusesASecondCastWhileItsSpotsWait) {
    passTutorial();
    store.setInt(keys::kMoney, 1000);
    launch();
    // Two charges tell a refusal from a cast: the first press spends one, and the second must
    // leave the other.
    spells().AddSpellQty(SpellsWrapper::kTurret);
    spells().AddSpellQty(SpellsWrapper::kTurret);
    button(SpellsWrapper::kTurret).SpellButtonActive();
    EXPECT_TRUE(effectSeen(SpellsWrapper::kTurret));
    button(SpellsWrapper::kTurret).SpellButtonActive();
    EXPECT_EQ(spells().spellQty[1], 1);
    // Takes the last charge away without casting, so that only the money could pay for the next
    // press.
    spells().UseSpell(SpellsWrapper::kTurret);
    button(SpellsWrapper::kTurret).SpellButtonActive();  // no charge, money enough: still nothing bought
    EXPECT_EQ(wallet().GetMoney(), 1000);
    EXPECT_EQ(spells().spellQty[1], 0);

    // A tap on a spot raises its gun, hides the spots and lets the spell be cast again.
    touch(spots[0]->gameObject());
    EXPECT_FALSE(spells().isActiveTurell);
    EXPECT_FALSE(spells().TurellActivator->activeSelf());
    EXPECT_TRUE(spots[0]->zenitka->activeSelf());
    // With no charge left and the spots free again this press buys the spell: 1000 - 200 = 800.
    button(SpellsWrapper::kTurret).SpellButtonActive();
    EXPECT_TRUE(spells().isActiveTurell);
    EXPECT_EQ(wallet().GetMoney(), 1000 - kPrices[1]);
}

// ---------------------------------------------------------------- heal and bomber

TEST_F(SpellsTest, HealRevivesTheWarriorsOfBothLinesAtFullHealth) {
    launch();
    // The warriors are laid low after the start, so finding them on their feet afterwards is the
    // work of the heal.
    woundWarriors();
    spells().UseHeal(0);
    for (WarriorAttack_1* u : healed) {
        EXPECT_FALSE(u->isdead);
        EXPECT_GT(u->_health, 0.0f);
    }
}

TEST_F(SpellsTest, TheBomberFliesFromItsStartToBeyondFortyAndIsRemoved) {
    launch();
    spells().UseBomber(0);
    GameObject* bomber = nullptr;
    for (GameObject* o : w->objects())
        if (o->name == "Bomber(Clone)") bomber = o;
    ASSERT_NE(bomber, nullptr);
    // No frame has run since the cast, so the clone still stands exactly at the start point.
    EXPECT_EQ(bomber->transform().position(), glm::vec3(-40, 14, 16));
    // 60 frames are one second, so the bomber moves 14 units to x = -26.
    frames(60);
    EXPECT_NEAR(bomber->transform().position().x, -40 + 14.0f, 1e-3f);
    // 66 more units to x = 40 take 4.71 s; the flight ends in the frame that passes it.
    seconds(4.7);
    EXPECT_EQ(bombers(), 1);
    frames(2);
    EXPECT_EQ(bombers(), 0);
}

TEST_F(SpellsTest, AFlightWhoseTargetIsShortOfFortyStopsThereAndStays) {
    launch();
    GameObject* target = w->findByName("BomberTarget");
    // The clone flies to the target object itself, so moving that object before the cast changes
    // where the flight ends.
    target->transform().localPosition = {10, 14, 16};
    spells().UseBomber(0);
    // The 50 units take about 3.6 s; the rest of the wait shows that the bomber neither overshoots
    // nor disappears.
    seconds(10);
    ASSERT_EQ(bombers(), 1);
    for (GameObject* o : w->objects()) {
        if (o->name == "Bomber(Clone)") {
            EXPECT_EQ(o->transform().position(), glm::vec3(10, 14, 16));
        }
    }
}

// ---------------------------------------------------------------- the window and the bar

TEST_F(SpellsTest, TheWindowShowsTheSpellWithItsHeightAndPanel) {
    struct Case {
        int id;
        float height;
    };
    launch();
    int before = 0;
    // The cases share one window, so each opening must also hide the page that the one before it
    // showed.
    for (Case c : {Case{0, 450}, Case{1, 680}, Case{2, 680}, Case{3, 450}, Case{4, 680}}) {
        button(c.id).OpenWindow();
        SpellsWrapper& s = spells();
        EXPECT_TRUE(s._spellWindow->activeSelf());
        EXPECT_EQ(s._spellPopupWrapper->sizeDelta.y, c.height) << c.id;
        EXPECT_EQ(s._spellPopupWrapper->sizeDelta.x, 900.0f);
        EXPECT_EQ(s.spellDisplayTexts[0]->text, "T" + std::to_string(c.id));
        EXPECT_EQ(s.spellDisplayTexts[1]->text, "D" + std::to_string(c.id));
        EXPECT_EQ(s.spellDisplayTexts[2]->text, "Free");
        // The label says "Free" because of the gift, but the window still keeps the real price.
        EXPECT_EQ(s._price, kPrices[c.id]);
        for (int p = 0; p < SpellsWrapper::kSpellCount; ++p)
            EXPECT_EQ(s._spellUpgardes[p]->activeSelf(), p == c.id) << c.id << " after " << before;
        before = c.id;
    }
}

TEST_F(SpellsTest, TheWindowsCastButtonDimsWhenThePriceCannotBePaid) {
    passTutorial();
    launch();
    SpellsWrapper& s = spells();
    button(SpellsWrapper::kBomber).OpenWindow();
    EXPECT_EQ(s.spellDisplayTexts[2]->text, "300");
    // The alpha of everything on the cast button when the spell can be neither spent nor bought.
    const float dim = 80.0f / 255.0f;
    EXPECT_FLOAT_EQ(s._buttonCostImages[0]->color.a, dim);
    EXPECT_FLOAT_EQ(s._buttonCostImages[1]->color.a, dim);
    EXPECT_FLOAT_EQ(s._buttonCostText->color.a, dim);
    // Exactly the price is enough. CheckButtonState() is not called here, so the change of money
    // must recolour the button itself.
    wallet().SetMoney(300);  // every money change recolours
    EXPECT_FLOAT_EQ(s._buttonCostImages[0]->color.a, 1.0f);
    EXPECT_FLOAT_EQ(s._buttonCostText->color.a, 1.0f);
    // 299 is one short of the price, so only the charge added next can explain a bright button.
    wallet().SetMoney(-1);
    s.AddSpellQty(SpellsWrapper::kBomber);  // a charge makes it free
    s.CheckButtonState();
    EXPECT_FLOAT_EQ(s._buttonCostImages[1]->color.a, 1.0f);
    EXPECT_EQ(bottomLabel(2), "Free");
}

// The bar dims a button and its price as the window's cast button is dimmed: neither a charge to spend nor
// the money to buy one. Every money change and every spent or added charge recolours it.
TEST_F(SpellsTest, TheBarDimsEachSpellThatCanBeNeitherSpentNorBought) {
    passTutorial();
    launch();
    SpellsWrapper& s = spells();
    auto alphas = [&] {
        std::vector<float> out;
        for (int id = 0; id < SpellsWrapper::kSpellCount; ++id) {
            // Reads the button's alpha for the caller and checks on the way that the price label
            // has the same one.
            EXPECT_FLOAT_EQ(s._spellButtonsInBottom[id]->color.a, s._spellPricesInBottom[id]->color.a) << id;
            out.push_back(s._spellButtonsInBottom[id]->color.a);
        }
        return out;
    };
    const float dim = 80.0f / 255.0f;
    EXPECT_EQ(alphas(), std::vector<float>(SpellsWrapper::kSpellCount, dim)) << "no charges and no money";

    // 300 pays for the spells at 100, 200 and 300 but not for those at 400 and 500, and a price
    // equal to the balance counts as payable.
    wallet().SetMoney(300);  // exactly the third price
    EXPECT_EQ(alphas(), (std::vector<float>{1.0f, 1.0f, 1.0f, dim, dim}));

    // The wallet is emptied again, so that only the charge can light up the fire rain.
    wallet().SetMoney(-300);
    s.AddSpellQty(SpellsWrapper::kFireRain);
    s.CheckSpellPriceInBottom();
    EXPECT_FLOAT_EQ(alphas()[SpellsWrapper::kFireRain], 1.0f) << "a charge casts for free";
    button(SpellsWrapper::kFireRain).SpellButtonActive();
    EXPECT_FLOAT_EQ(alphas()[SpellsWrapper::kFireRain], dim) << "the charge is spent";
    EXPECT_NE(s._spellPricesInBottom[SpellsWrapper::kFireRain]->color.r, 0.0f) << "only the alpha changes";
}

TEST_F(SpellsTest, TheWindowsButtonsCastOrAskForAnAdAndCloseIt) {
    passTutorial();
    store.setInt(keys::kMoney, 500);
    launch();
    SpellsWrapper& s = spells();
    button(SpellsWrapper::kBomber).OpenWindow();
    // There is no charge, so the cast takes the price from the wallet: 500 - 300 = 200.
    s.ButtonSpell();
    EXPECT_EQ(bombers(), 1);
    EXPECT_EQ(wallet().GetMoney(), 200);
    EXPECT_FALSE(s._spellWindow->activeSelf());
    // No broker in this scene: the ad cast finds none, casts nothing and closes the window.
    button(SpellsWrapper::kBomber).OpenWindow();
    s.ButtonAdsSpell();
    EXPECT_EQ(bombers(), 1);
    EXPECT_EQ(wallet().GetMoney(), 200);
    EXPECT_FALSE(s._spellWindow->activeSelf());
    button(SpellsWrapper::kHeal).OpenWindow();
    // Closing the window by hand casts nothing; it only hides it.
    s.DeactiveWindow();
    EXPECT_FALSE(s._spellWindow->activeSelf());
}

TEST_F(SpellsTest, AButtonWhoseIdIsNoSpellCastsNothingOpensNothingAndChargesNothing) {
    passTutorial();
    store.setInt(keys::kMoney, 1000);
    launch();
    woundWarriors();
    // Taken after the start, so it already holds what launching wrote; any key that a press adds,
    // changes or removes shows up in the comparison at the end.
    const auto saved = store.entries();
    // One id below the range, the first one past it, 8, which has a stored charge entry on a fresh
    // install but is no spell, and one far outside every list.
    for (int id : {-1, SpellsWrapper::kSpellCount, 8, 1000}) {
        SCOPED_TRACE(id);
        // The heal button is given each wrong id in turn, so the press goes through a real,
        // registered button.
        button(SpellsWrapper::kHeal).id = id;
        button(SpellsWrapper::kHeal).SpellButtonActive();
        button(SpellsWrapper::kHeal).OpenWindow();
        EXPECT_FALSE(spells()._spellWindow->activeSelf());
        EXPECT_EQ(wallet().GetMoney(), 1000);
        for (int spell = 0; spell < SpellsWrapper::kSpellCount; ++spell)
            EXPECT_FALSE(effectSeen(spell)) << spell;
    }
    EXPECT_EQ(store.entries(), saved);
}

TEST_F(SpellsTest, EachButtonRegistersWithItsInfoAndCastsWithItsPrice) {
    passTutorial();
    store.setInt(keys::kMoney, 1000);
    launch();
    for (int id = 0; id < SpellsWrapper::kSpellCount; ++id) {
        ButtonInfo* info = button(id).gameObject().GetComponent<ButtonInfo>();
        EXPECT_EQ(info->_spellButton.get(), &button(id));
    }
    // Only the button's own price changes, while _pricesInner still says 400. A balance of 750
    // shows that the 250 was charged.
    button(SpellsWrapper::kSlow).gameObject().GetComponent<ButtonInfo>()->price = 250;
    button(SpellsWrapper::kSlow).SpellButtonActive();
    EXPECT_EQ(wallet().GetMoney(), 750);
}

}  // namespace
}  // namespace powers_test
