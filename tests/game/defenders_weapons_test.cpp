// Turret guns, artillery towers and mortars, and the contact-damage components, each against real
// enemies and bosses: the shared saved strengths, build spots and the gun's life, tower purchases,
// the mortar's gates, and damage per contact.
#include <limits>

#include "game/defenders_fixture.h"

namespace defenders_test {

// The spells controller as far as the build spots reach it: the flag that refuses a new turret spell.
class TestTurretSpell : public Component, public TurretSpell {
    LH_COMPONENT(TestTurretSpell)
public:
    // Starts true, as if a turret spell could still be cast. Nothing in this class sets it back to
    // true, so a test that wants a second cast does that by hand.
    bool isActiveTurell = true;
    // Dropping the flag is how a test sees that raising a gun reported back to the spells object.
    void TurretBuilt() override { isActiveTurell = false; }
    void Describe(Visitor& v) override { v.field("isActiveTurell", isActiveTurell); }
};

// ================================================================ turret

class TurretTest : public DefendersTest {
protected:
    void SetUp() override {
        DefendersTest::SetUp();
        scene = [this](World& world) {
            basics(world);
            world.createObject("Spells").AddComponent<TestTurretSpell>();
            GameObject& t = world.createObject("Turret");
            auto* turret = t.AddComponent<Turret>();
            turret->_damageDisplayText = label(world, "Damage", t);
            turret->_attackTimerDisplayText = label(world, "Interval", t);
            turret->_attackTimerisActiveObject = &world.createObject("IntervalPanel", &t);
            GameObject& group = world.createObject("Spots");
            // The spots start hidden, as they are until the spell is cast; raise() switches the
            // group on before it taps.
            group.SetActive(false);
            for (int i = 0; i < 2; ++i) {
                GameObject& spot = world.createObject("Spot" + std::to_string(i), &group);
                // Spot 0 is at the origin and spot 1 is 40 units along x. With a reach of 6, a
                // creature 3 units from gun 0 is far outside the trigger of gun 1, so only one gun
                // can react to it.
                spot.transform().localPosition = {40.0f * i, 0, 0};
                // The gun stands beside its spot, outside the group that hides when a gun is placed.
                GameObject& gunObj = world.createObject("Gun" + std::to_string(i));
                gunObj.transform().localPosition = spot.transform().localPosition;
                gunObj.SetActive(false);
                auto* reach = gunObj.AddComponent<SphereVolume>();
                reach->radius = 6.0f;
                reach->isTrigger = true;
                reach->layer = kLayerIgnoreRaycast;
                gunObj.AddComponent<Animator>();
                auto* gun = gunObj.AddComponent<ZenitkaCombat>();
                gun->_tower = &world.createObject("Tower", &gunObj);
                gun->lifeTimeWrapper = &world.createObject("LifeBar", &gunObj);
                gun->lifeTimeProgress = gun->lifeTimeWrapper->AddComponent<Image>();
                gun->_shootParticle = world.createObject("Muzzle", &gunObj).AddComponent<ParticleEffect>();
                auto* b = spot.AddComponent<ZenitkaBuild>();
                b->wrapper = &group;
                b->zenitka = &gunObj;
                // The guns are listed in the order they are made, so gun(i) is the gun that stands
                // at the position of "Spot" i.
                turret->_turret.push_back(gun);
            }
        };
    }
    Turret& turret() { return single<Turret>(); }
    GameObject& spots() { return *w->findByName("Spots"); }
    // The true argument takes in inactive objects. It is needed because the group is hidden at
    // launch and again once a gun is placed, and tests still read the spots then.
    ZenitkaBuild& spot(int i) { return *w->FindObjectsOfType<ZenitkaBuild>(true).at(i); }
    ZenitkaCombat& gun(int i) { return *turret()._turret.at(i); }
    // The spell shows the spots; the player taps one.
    void raise(int i) {
        // The group has to be on and one frame has to pass before the tap. The gun rises only with
        // the tap, so that frame takes nothing from its life.
        spots().SetActive(true);
        frames(1);
        spot(i).OnTap();
    }
    Enemy& spawnEnemy(glm::vec3 at) {
        // An enemy made in the middle of a run has its pending creation steps run here, so the
        // caller gets one that is set up without waiting for a frame.
        Enemy& e = enemy(world(), at);
        w->awakePending();
        return e;
    }
    lh::Boss& spawnBoss(glm::vec3 at) {
        lh::Boss& b = boss(world(), at);
        w->awakePending();
        return b;
    }
};

// Each upgrade adds 40 damage and takes 0.02 s off the interval: 10 and 0.50 become 50 and 0.48.
// The interval stops once it is below 0.2, while the damage goes on rising.
TEST_F(TurretTest, UpgradesRaiseDamageAndShortenTheIntervalDownToItsFloor) {
    launch();
    EXPECT_EQ(turret()._damageDisplayText->text, "10");
    EXPECT_EQ(turret()._attackTimerDisplayText->text, "0.50");
    EXPECT_EQ(gun(1).damage, 10);
    turret().Upgrade();
    EXPECT_EQ(turret()._damageDisplayText->text, "50");
    EXPECT_EQ(turret()._attackTimerDisplayText->text, "0.48");
    EXPECT_EQ(store.getInt("_turretDamage"), 50);
    EXPECT_FLOAT_EQ(store.getFloat("_turretAttackTimer"), 0.48f);
    EXPECT_FLOAT_EQ(gun(0).attacktimer, 0.48f);
    for (int i = 2; i <= 14; ++i) turret().Upgrade();
    // After fourteen upgrades the interval is 0.50 - 14 * 0.02 = 0.22, so one more step is still
    // to come and the panel stays visible.
    EXPECT_GT(turret()._attackTimer, 0.2f);
    EXPECT_TRUE(turret()._attackTimerisActiveObject->activeSelf());
    turret().Upgrade();  // the fifteenth lands just below 0.2
    // Fifteen steps of 0.02 give 0.20 on paper, but the float sum ends a hair lower. The label
    // still rounds to "0.20", so the comparison has to use the number itself.
    EXPECT_LT(turret()._attackTimer, 0.2f);
    EXPECT_EQ(turret()._attackTimerDisplayText->text, "0.20");
    EXPECT_FALSE(turret()._attackTimerisActiveObject->activeSelf());
    const float floor = turret()._attackTimer;
    // With the key gone, the check on the store below can pass only if Upgrade() writes the
    // interval even when it leaves it unchanged. Otherwise the value saved by the fifteenth
    // upgrade would satisfy it.
    store.deleteKey("_turretAttackTimer");
    turret().Upgrade();
    EXPECT_EQ(turret()._attackTimer, floor);
    // Sixteen upgrades in all: one, then thirteen in the loop, then the fifteenth and the
    // sixteenth, so 10 + 640 = 650.
    EXPECT_EQ(turret()._turretDamage, 10 + 16 * 40);
    EXPECT_EQ(store.getFloat("_turretAttackTimer"), floor);  // rewritten, unchanged
    // A second run on the same store: the damage and the interval must come back from the saved
    // keys and reach the guns, the float without any rounding.
    launch();
    EXPECT_EQ(turret()._turretDamage, 650);
    EXPECT_EQ(gun(0).attacktimer, floor);
}

// A saved interval no game wrote reads within what the upgrades reach: from one step below the floor to
// where it starts; no number at all is the start.
TEST_F(TurretTest, ASavedIntervalOutOfRangeReadsWithinWhatTheUpgradesReach) {
    const float inf = std::numeric_limits<float>::infinity();
    // Too large a value and NaN read as the start, 0.50. Negative values read as 0.18, one step of
    // 0.02 under the 0.2 limit. That bound lies below the real floor of just under 0.20, so a
    // fully upgraded interval is read back as it was saved. 0.3 is in range and kept.
    for (auto [stored, shown] :
         {std::pair{3.4e38f, "0.50"}, std::pair{-1.0f, "0.18"}, std::pair{-inf, "0.18"},
          std::pair{std::numeric_limits<float>::quiet_NaN(), "0.50"}, std::pair{0.3f, "0.30"}}) {
        SCOPED_TRACE(shown);
        store.setInt("_turretDamage", 5);
        store.setFloat("_turretAttackTimer", stored);
        launch();
        EXPECT_EQ(turret()._attackTimerDisplayText->text, shown);
        EXPECT_EQ(gun(0).attacktimer, turret()._attackTimer);
        // quit() also runs the objects' last steps, which a plain relaunch skips. Whatever they
        // save is then in the store before the next row writes its own values.
        quit();
    }
}

TEST_F(TurretTest, ASpotRaisesItsGunOnceAndTheGunFoldsAfterSixtySecondsOfGameTime) {
    launch();
    raise(0);
    EXPECT_TRUE(gun(0).gameObject().activeSelf());
    EXPECT_FALSE(spots().activeSelf());
    EXPECT_TRUE(spot(0).isActive);
    EXPECT_FALSE(single<TestTurretSpell>().isActiveTurell);
    EXPECT_EQ(gun(0)._zenitkaParent.get(), &spot(0));

    // The spell again: only the free spot shows, and tapping the taken one does nothing.
    single<TestTurretSpell>().isActiveTurell = true;
    spots().SetActive(true);
    frames(1);
    EXPECT_FALSE(spot(0).gameObject().activeSelf());
    EXPECT_TRUE(spot(1).gameObject().activeSelf());
    // A tap that worked would hide the group and drop the spell's flag, as the first one did. Both
    // are still on afterwards, so the taken spot ignored it.
    spot(0).OnTap();
    EXPECT_TRUE(spots().activeSelf());
    EXPECT_TRUE(single<TestTurretSpell>().isActiveTurell);
    spots().SetActive(false);

    // 1/60 s of life is gone. Life counts game time: at double speed a frame takes 1/30 s of it, so the
    // rest is down to 0 after 1800 frames and the gun folds in the frame after.
    world().time().timeScale = 2.0f;
    frames(1800);
    EXPECT_TRUE(gun(0).gameObject().activeSelf());
    EXPECT_NEAR(gun(0).lifeTimeProgress->fillAmount(), 0.0f, 0.001f);
    frames(1);
    EXPECT_FALSE(gun(0).gameObject().activeSelf());
    EXPECT_FALSE(gun(0).lifeTimeWrapper->activeSelf());
    EXPECT_FALSE(spot(0).isActive);
    // activeSelf() is the object's own flag. The spot is on offer again although its group is
    // still hidden, and it will show with the next cast.
    EXPECT_TRUE(spot(0).gameObject().activeSelf());
}

TEST_F(TurretTest, TheGunShootsItsTargetAndABossTakesOverTheAim) {
    launch();
    raise(0);
    // Three units away is inside the gun's reach of 6. The first frame only makes the enemy the
    // target, and the shot comes in the second.
    Enemy& e = spawnEnemy({3, 0, 0});
    frames(1);  // the enemy enters; _timer is 0, which is not below 0
    ASSERT_EQ(gun(0)._enemy.get(), &e);
    EXPECT_EQ(e.GetHealth(), 1000);
    frames(1);
    EXPECT_EQ(e.GetHealth(), 990);
    EXPECT_TRUE(gun(0)._shootParticle->isPlaying());
    // The tower turns toward the enemy, on +x.
    seconds(1.0);
    EXPECT_GT(gun(0)._tower->transform().forward().x, 0.9f);

    // The boss stands on the opposite side of the gun, so the sign of the tower's forward x tells
    // which of the two it is aiming at.
    lh::Boss& b = spawnBoss({-3, 0, 0});
    frames(1);
    EXPECT_EQ(gun(0)._boss.get(), &b);
    // Read only after the boss has become the aim, since the enemy went on losing health during
    // the second in which the tower turned.
    const int enemyHealth = e.GetHealth();
    // Longer than two intervals of 0.5 s, so the gun has had time to shoot at the boss and the
    // enemy's unchanged health means something.
    seconds(1.1);
    EXPECT_EQ(e.GetHealth(), enemyHealth);
    EXPECT_LT(b.GetHealth(), 1000);
    EXPECT_LT(gun(0)._tower->transform().forward().x, 0.0f);
    // Also 3 units away and so within reach: distance is not what keeps this enemy from becoming
    // the target.
    Enemy& late = spawnEnemy({0, 0, 3});
    frames(1);
    EXPECT_EQ(gun(0)._enemy.get(), &e);  // an enemy entering while a boss is the aim is ignored
    EXPECT_EQ(late.GetHealth(), 1000);
}

// ================================================================ artillery

class ArtilleryTest : public DefendersTest {
protected:
    void SetUp() override {
        DefendersTest::SetUp();
        scene = [](World& world) {
            basics(world);
            GameObject& a = world.createObject("Artillery");
            auto* towers = a.AddComponent<AddTowers>();
            auto* art = a.AddComponent<Artillery>();
            auto* speed = a.AddComponent<ArtilleryAttackTImer>();
            art->_damageDisplayText = label(world, "Damage", a);
            towers->_mainTowerButtonsWrapper = &world.createObject("BuyPanel", &a);
            towers->button = &world.createObject("OpenButton", &a);
            towers->_buttonCostImages = {world.createObject("Cost", &a).AddComponent<Image>()};
            towers->_buttonCostText = label(world, "CostText", a);
            for (int i = 0; i < 4; ++i) {
                GameObject& tower = world.createObject("Tower" + std::to_string(i));
                // Towers start inactive and are switched on by a purchase. Their mortars and
                // shells are in the shared lists from the start, so upgrades reach towers that are
                // not bought yet.
                tower.SetActive(false);
                auto* m = tower.AddComponent<Mortira>();
                m->_animator = tower.AddComponent<Animator>();
                GameObject& shell = world.createObject("Shell", &tower);
                m->particle = shell.AddComponent<ParticleEffect>();
                art->_particleDamage.push_back(shell.AddComponent<ParticleCollisionDamage>());
                speed->_artillery.push_back(m);
                towers->towersObject.push_back(&tower);
                // Index i means the same tower in all the lists filled here: its object, its
                // marker, its mortar and the damage component of its shell.
                towers->towersSprites.push_back(&world.createObject("Marker" + std::to_string(i)));
            }
        };
    }
    AddTowers& towers() { return single<AddTowers>(); }
    // Goes through the tower list, so it also works for a tower that has not been bought and is
    // still inactive.
    Mortira& mortar(int i) { return *towers().towersObject.at(i)->GetComponent<Mortira>(); }
};

TEST_F(ArtilleryTest, TowersCostTwoThousandAndTheFifthDoesNothing) {
    launch();
    // SetMoney() adds to the balance instead of replacing it. 1999 here and 1 below make exactly
    // 2000, the price of one tower, and the purchase leaves 0.
    wallet().SetMoney(1999);
    towers().ActivateTowerButtonsWrapper(0);
    EXPECT_TRUE(towers()._mainTowerButtonsWrapper->activeSelf());
    EXPECT_FLOAT_EQ(towers()._buttonCostText->color.a, 80.0f / 255.0f);
    EXPECT_FLOAT_EQ(towers()._buttonCostImages[0]->color.a, 80.0f / 255.0f);
    towers().AddTower();
    EXPECT_EQ(wallet().GetMoney(), 1999);
    EXPECT_FALSE(towers().towersObject[0]->activeSelf());
    wallet().SetMoney(1);
    // The price brightens as soon as the balance reaches 2000, with no frame run and without
    // opening the panel again.
    EXPECT_FLOAT_EQ(towers()._buttonCostText->color.a, 1.0f);
    towers().AddTower();
    EXPECT_EQ(wallet().GetMoney(), 0);
    EXPECT_TRUE(towers().towersObject[0]->activeSelf());
    EXPECT_FALSE(towers().towersSprites[0]->activeSelf());
    // The ad route takes no money: the balance is 0 here, and the counter still goes from 1 to 3.
    // The open button stays because one tower is left.
    towers().AdsAddTower();
    towers().AdsAddTower();
    EXPECT_TRUE(towers().button->activeSelf());
    wallet().SetMoney(5000);
    towers().AddTower();
    EXPECT_EQ(towers()._towerCounter, 4);
    EXPECT_FALSE(towers().button->activeSelf());
    EXPECT_FALSE(towers()._mainTowerButtonsWrapper->activeSelf());
    // With all four towers up, neither route does anything. The balance stays at 5000 - 2000 =
    // 3000, so the refused purchase is not charged.
    towers().AddTower();
    towers().AdsAddTower();
    EXPECT_EQ(wallet().GetMoney(), 3000);
    EXPECT_EQ(towers()._towerCounter, 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(towers().towersObject[static_cast<size_t>(i)]->activeSelf());
    launch();  // towers last for the scene only
    EXPECT_EQ(towers()._towerCounter, 0);
    EXPECT_FALSE(towers().towersObject[0]->activeSelf());
}

TEST_F(ArtilleryTest, ShellDamageAndTheFiringIntervalAreSavedAndShared) {
    launch();
    EXPECT_EQ(single<Artillery>()._damageDisplayText->text, "11");
    // No tower has been bought yet, and the fourth mortar already holds the shared interval.
    EXPECT_EQ(mortar(3).attackTimer, 6.0f);
    single<Artillery>().Upgrade();
    EXPECT_EQ(single<Artillery>()._damageDisplayText->text, "13");
    EXPECT_EQ(single<Artillery>()._particleDamage[2]->damage, 13);
    EXPECT_EQ(store.getInt("_artilleryDamage"), 13);
    single<ArtilleryAttackTImer>().Upgrade();
    EXPECT_FLOAT_EQ(mortar(0).attackTimer, 5.92f);
    // Each upgrade takes 0.08 s off while the interval is not yet below 1.1. After 61 it is 6 -
    // 4.88 = 1.12, so the 62nd still counts and gives 1.04, and the 63rd changes nothing. The
    // tolerance covers the rounding of 62 float subtractions.
    for (int i = 2; i <= 62; ++i) single<ArtilleryAttackTImer>().Upgrade();
    const float floor = single<ArtilleryAttackTImer>().attackTimer;
    EXPECT_NEAR(floor, 1.04f, 0.005f);
    // Removed so that the check on the store proves the last upgrade wrote the key again, though
    // the interval stayed the same.
    store.deleteKey("attackTImer");
    single<ArtilleryAttackTImer>().Upgrade();
    EXPECT_EQ(single<ArtilleryAttackTImer>().attackTimer, floor);
    EXPECT_EQ(store.getFloat("attackTImer"), floor);
    launch();
    EXPECT_EQ(single<Artillery>()._particleDamage[0]->damage, 13);
    EXPECT_EQ(mortar(1).attackTimer, floor);
}

TEST_F(ArtilleryTest, ASavedIntervalOutOfRangeReadsWithinWhatTheUpgradesReach) {
    const float inf = std::numeric_limits<float>::infinity();
    // The lowest value accepted is 1.1 - 0.08 = 1.02, just under the 1.04 that upgrades really end
    // at, so a fully upgraded save is not altered. Infinity, huge values and NaN fall back to the
    // starting 6.
    for (auto [stored, taken] :
         {std::pair{inf, 6.0f}, std::pair{1e30f, 6.0f}, std::pair{-1.0f, 1.1f - 0.08f},
          std::pair{std::numeric_limits<float>::quiet_NaN(), 6.0f}, std::pair{2.5f, 2.5f}}) {
        SCOPED_TRACE(stored);
        store.setFloat("attackTImer", stored);
        launch();
        EXPECT_EQ(mortar(0).attackTimer, taken);
        quit();
    }
}

TEST_F(ArtilleryTest, AMortarFiresOnlyDuringARunAndOnlyAfterTheTutorial) {
    launch();
    towers().AdsAddTower();
    frames(1);
    store.setInt("TutorialUI", 1);  // finished after the mortar started: silent for this scene
    MenuUI::IsGame = true;
    // Longer than the longest first delay of 11 s, so the silence is not just a mortar that is
    // still waiting.
    seconds(12.0);
    EXPECT_EQ(mortar(0)._animator->triggerCount("attack"), 0);

    // The store keeps the tutorial key, so this time it is set before the mortar starts. The
    // launch also resets the class-wide values, which ends the run begun above.
    launch();
    towers().AdsAddTower();
    frames(1);
    const float first = mortar(0)._timer;
    EXPECT_GE(first, 9.0f);
    EXPECT_LE(first, 11.0f);
    seconds(12.0);  // no run yet
    EXPECT_EQ(mortar(0)._animator->triggerCount("attack"), 0);
    MenuUI::IsGame = true;
    // The wait before the run did not use up the delay: the first shot still needs the full time
    // read above. The two checks, 0.1 s before and 0.1 s after, pin down the moment.
    seconds(first - 0.1);
    EXPECT_EQ(mortar(0)._animator->triggerCount("attack"), 0);
    seconds(0.2);
    EXPECT_EQ(mortar(0)._animator->triggerCount("attack"), 1);
    EXPECT_TRUE(mortar(0).particle->isPlaying());
    // One more interval of 6 s has passed since the first shot, but not two, so the count is
    // exactly 2.
    seconds(6.1);
    EXPECT_EQ(mortar(0)._animator->triggerCount("attack"), 2);
}

TEST_F(ArtilleryTest, AMortarLineSellsAtMostSixStages) {
    scene = [](World& world) {
        basics(world);
        auto* m = world.createObject("MortarLine").AddComponent<MortiraLine>();
        for (int i = 0; i < 6; ++i) {
            m->mortiraLevels.push_back(&world.createObject("Stage" + std::to_string(i)));
            // Stages cost 100, 200 and so on up to 600, one price for each of the six stages.
            m->UpgradeCoast.push_back(100 * (i + 1));
        }
    };
    launch();
    MortiraLine& m = single<MortiraLine>();
    m.UpgradeMortira();
    EXPECT_EQ(m.GetLevel(), 0);
    wallet().SetMoney(100);
    m.UpgradeMortira();
    EXPECT_EQ(m.GetLevel(), 1);
    EXPECT_EQ(wallet().GetMoney(), 0);
    for (int i = 0; i < 5; ++i) m.AdsUpgradeMortira();
    EXPECT_EQ(m.GetLevel(), 6);
    // Level n shows only the stage at index n - 1; the earlier ones are switched off, not stacked.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.mortiraLevels[static_cast<size_t>(i)]->activeSelf(), i == 5);
    // Far more than any stage costs, so it is the limit of six that stops the purchase, not the
    // price. The balance must stay whole.
    wallet().SetMoney(100000);
    m.UpgradeMortira();
    m.AdsUpgradeMortira();
    EXPECT_EQ(m.GetLevel(), 6);
    EXPECT_EQ(wallet().GetMoney(), 100000);
}

// ================================================================ contact damage

class ContactTest : public DefendersTest {
protected:
    void SetUp() override {
        DefendersTest::SetUp();
        // Only the basics are built at launch. The tests add their own objects to the running
        // world and then call awakePending(), so that these are set up before the first hit.
        scene = [](World& world) { basics(world); };
    }
};

TEST_F(ContactTest, EachContactDamagesAnEnemyOrABossAndNothingElse) {
    launch();
    Enemy& e = enemy(world(), {0, 0, 0});
    lh::Boss& b = boss(world(), {0, 0, 50});
    GameObject& crate = world().createObject("Crate");
    auto* shell = world().createObject("Shell").AddComponent<ParticleCollisionDamage>();
    auto* flame = world().createObject("Flame").AddComponent<FiremanCombat>();
    w->awakePending();
    shell->OnParticleHit(e.gameObject());
    shell->OnParticleHit(e.gameObject());
    EXPECT_EQ(e.GetHealth(), 990);  // 5 a contact by default, no cooldown
    // CheckDamage() sets the damage of later contacts: the boss goes from 1000 to 970, where the
    // default would leave 995.
    shell->CheckDamage(30);
    shell->OnParticleHit(b.gameObject());
    EXPECT_EQ(b.GetHealth(), 970);
    flame->OnParticleHit(b.gameObject());
    EXPECT_EQ(b.GetHealth(), 969);
    // The crate is neither an enemy nor a boss, so a hit on it must pass without effect.
    shell->OnParticleHit(crate);
    flame->OnParticleHit(crate);
    EXPECT_EQ(e.GetHealth(), 990);
}

TEST_F(ContactTest, ShellParticlesHitTheBodiesTheyReach) {
    launch();
    ParticleSimulator sim(3);
    sim.attach(world());
    Enemy& e = enemy(world(), {0, 0, 5});
    GameObject& fxObj = world().createObject("Shell");
    auto* fx = fxObj.AddComponent<ParticleEffect>();
    // A single particle that does not loop can hit only once, so the loss is exactly 11. At speed
    // 20 it covers the 5 units in about a quarter of a second.
    fx->burst = 1;
    fx->loop = false;
    fx->speed = 20.0f;
    fx->collision = true;
    fx->groundCollision = false;
    fxObj.AddComponent<ParticleCollisionDamage>()->damage = 11;
    w->awakePending();
    fx->Play();
    seconds(1.0);
    EXPECT_EQ(e.GetHealth(), 989);
    // The simulator is local to this test, while the World lives until TearDown(), so it has to be
    // detached before it goes out of scope.
    sim.detach(world());
}

TEST_F(ContactTest, ABayonetDealsFifteenOnEveryEntry) {
    launch();
    GameObject& spikes = world().createObject("Bayonet");
    auto* v = spikes.AddComponent<BoxVolume>();
    v->size = {2.0f, 2.0f, 2.0f};
    v->isTrigger = true;
    spikes.AddComponent<Bayonet>();
    Enemy& e = enemy(world(), {0, 0, 0});
    w->awakePending();
    // Two frames inside the box cost one hit of 15, not two: what counts is entering, not staying.
    frames(2);
    EXPECT_EQ(e.GetHealth(), 985);
    // The box reaches 1 unit from its centre, so 10 units away is clearly outside. The enemy has
    // to leave for a frame or more before coming back counts as a new entry.
    e.transform().localPosition = {10, 0, 0};
    frames(2);
    e.transform().localPosition = {0, 0, 0};
    frames(2);
    EXPECT_EQ(e.GetHealth(), 970);
}

TEST_F(ContactTest, AFlamethrowerSwitchesItsAnimationOnWithinSevenTenthsOfASecond) {
    scene = [](World& world) {
        for (int i = 0; i < 6; ++i) {
            GameObject& o = world.createObject("Flame" + std::to_string(i));
            // The animators start disabled, so one found enabled at the end was switched on during
            // the run.
            o.AddComponent<Animator>()->SetEnabled(false);
            o.AddComponent<FiremanCombat>();
        }
    };
    launch();
    std::vector<FiremanCombat*> flames = w->FindObjectsOfType<FiremanCombat>();
    // This rounds to 43 frames, about 0.717 s, one frame more than the 42 that make exactly 0.7 s.
    seconds(0.72);
    for (FiremanCombat* f : flames) EXPECT_TRUE(f->_anim->enabled());
}

}  // namespace defenders_test
