// Spell effects: the saved bomb and fire-rain damage on real particle hits, a bomb's fuse and tap, the
// bomber's release of its load, and the coin a boss drops.
#include "powers_fixture.h"

namespace powers_test {
namespace {

// A bomb as the bomber carries it: the explosion (effect, damage and sound) on the root, the bomb itself,
// tappable and falling, below it, so that the explosion outlives it.
GameObject& BombTemplate(World& world) {
    // The root is made with the third argument true, as are the other objects the tests pass to
    // Instantiate; a test works on the clones, not on this one.
    GameObject& root = world.createObject("Bomb", nullptr, true);
    auto* fx = root.AddComponent<ParticleEffect>();
    fx->burst = 60;
    fx->loop = false;
    fx->duration = 0.2f;
    // Speed 10 over a lifetime of 0.5 s lets a particle fly 5 units, which bounds how far the
    // explosion can hurt.
    fx->speed = 10.0f;
    fx->spread = 180.0f;
    fx->lifetime = 0.5f;
    fx->collision = true;
    fx->collisionLayers = 1;
    root.AddComponent<ParticleBombDamage>();
    auto* sound = root.AddComponent<AudioSource>();
    sound->clip = "explosion";
    GameObject& body = world.createObject("Body", &root);
    auto* sphere = body.AddComponent<SphereVolume>();
    sphere->radius = 0.8f;
    sphere->layer = 1;
    body.AddComponent<BombFall>();
    auto* b = body.AddComponent<BombWrapper>();
    // The wrapper sits on the body but plays the effect and sound of the root, so both can go on
    // after the body is destroyed.
    b->boolParticle = fx;
    b->_audioSource = sound;
    return root;
}

// The coin and its effect are siblings under one group: the pickup can remove the coin while the
// effect shows, and the whole group goes later.
GameObject& CoinTemplate(World& world) {
    GameObject& group = world.createObject("CoinPickup", nullptr, true);
    GameObject& coin = world.createObject("Coin", &group);
    // The coin stands 2.5 units nearer the camera than its group. With a boss at z = 12, whose box
    // begins at z = 11, the coin's centre is at 9.5 and its sphere ends at 10.4, clear of the box.
    coin.transform().localPosition = {0.0f, 1.0f, -2.5f};
    coin.AddComponent<SphereVolume>()->radius = 0.9f;
    GameObject& effect = world.createObject("PickupEffect", &group);
    effect.SetActive(false);
    auto* p = coin.AddComponent<PowerUp>();
    p->_parentObjects = &group;
    p->pickupEffect = &effect;
    return group;
}

// SetUp only stores the scene; launch() builds it. Each launch builds it anew and points bomb,
// rain and the two templates at the new objects, so pointers a test took from an earlier launch
// must not be used after the next one.
class EffectsTest : public PowersTest {
protected:
    void SetUp() override {
        PowersTest::SetUp();
        scene = [this](World& world) {
            GameObject& holders = world.createObject("Damage");
            bomb = holders.AddComponent<Bomb>();
            bomb->_bombDamageDisplayText = world.createObject("BombLabel").AddComponent<Text>();
            rain = holders.AddComponent<FireRain>();
            rain->_fireRainDamageDisplayText = world.createObject("RainLabel").AddComponent<Text>();
            bombTemplate = &BombTemplate(world);
            coinTemplate = &CoinTemplate(world);
            // This runs last, so that a test's own objects can refer to the templates, as the
            // bomber's load does.
            if (extra) extra(world);
        };
    }

    GameObject& dropBomb(glm::vec3 at) { return w->Instantiate(*bombTemplate, at); }
    static BombWrapper& wrapperOf(GameObject& root) {
        return *root.GetComponentInChildren<BombWrapper>(true);
    }
    // Takes an id instead of a pointer because the object may already be gone. One that is marked
    // destroyed but still listed counts as dead too.
    bool alive(ObjectId id) const {
        GameObject* o = w->get(id);
        return o && !o->isDestroyed();
    }

    // A fire-rain emitter straight above `at`, raining down at the given rate.
    ParticleEffect& emitterAbove(World& world, glm::vec3 at) {
        GameObject& o = world.createObject("Rain");
        // At 20 units a second a drop covers these 10 units in 0.5 s, well within its lifetime of
        // 2 s.
        o.transform().localPosition = at + glm::vec3(0, 10, 0);
        auto* fx = o.AddComponent<ParticleEffect>();
        fx->direction = {0, -1, 0};
        fx->speed = 20.0f;
        fx->lifetime = 2.0f;
        fx->collision = true;
        fx->collisionLayers = 1;
        fx->playOnAwake = true;
        o.AddComponent<ParticleFireRainDamage>();
        return *fx;
    }

    // Set this before launch(), which is when the scene reads it.
    std::function<void(World&)> extra;
    Bomb* bomb = nullptr;
    FireRain* rain = nullptr;
    GameObject* bombTemplate = nullptr;
    GameObject* coinTemplate = nullptr;
};

// ---------------------------------------------------------------- damage values

TEST_F(EffectsTest, DamageStartsAtFiftyAndNineAndTwoUpgradesMakeTwoHundredFiftyAndOneHundredFiftyNine) {
    launch();
    EXPECT_EQ(Bomb::BombDamage, 50);
    EXPECT_EQ(FireRain::FireRainDamage, 9);
    // Starting with the defaults writes nothing; the keys appear only once an upgrade is bought.
    EXPECT_FALSE(store.hasKey(keys::kBombDamage));
    EXPECT_FALSE(store.hasKey(keys::kFireRainDamage));
    EXPECT_EQ(bomb->_bombDamageDisplayText->text, "50");
    EXPECT_EQ(rain->_fireRainDamageDisplayText->text, "9");
    rain->Upgrade();
    // One rain upgrade adds 75, so 9 becomes 84 and then 159; a bomb upgrade adds 100, so two turn
    // 50 into 250.
    EXPECT_EQ(rain->_fireRainDamageDisplayText->text, "84");
    for (int i = 0; i < 2; ++i) bomb->Upgrade();
    rain->Upgrade();
    EXPECT_EQ(store.getInt(keys::kBombDamage), 250);
    EXPECT_EQ(store.getInt(keys::kFireRainDamage), 159);
    // The second launch runs on the same store, so the labels of the new scene must show the
    // upgraded values.
    launch();
    EXPECT_EQ(Bomb::BombDamage, 250);
    EXPECT_EQ(FireRain::FireRainDamage, 159);
    EXPECT_EQ(bomb->_bombDamageDisplayText->text, "250");
    EXPECT_EQ(rain->_fireRainDamageDisplayText->text, "159");
}

TEST_F(EffectsTest, AKeyThatHoldsNoIntegerCountsAsMissing) {
    store.setString(keys::kBombDamage, "lots");
    // 84 would be a valid damage after one upgrade, so a float that was converted instead of
    // rejected would show up here.
    store.setFloat(keys::kFireRainDamage, 84.0f);
    launch();
    EXPECT_EQ(Bomb::BombDamage, 50);
    EXPECT_EQ(FireRain::FireRainDamage, 9);
}

TEST_F(EffectsTest, FireRainHitsDealTheCurrentDamageToEnemiesAndBosses) {
    store.setInt(keys::kFireRainDamage, 159);
    Enemy* e = nullptr;
    lh::Boss* b = nullptr;
    extra = [&](World& world) {
        // The health is far more than 5 s of rain can take (about 15 hits of 159), so the target
        // survives and the loss counts the hits.
        e = &enemy(world, {-10, 0, 10}, 100000);
        emitterAbove(world, {-10, 1, 10}).rate = 3.0f;
        b = &boss(world, {10, 0, 10}, 100000);
        emitterAbove(world, {10, 1.5f, 10}).rate = 3.0f;
        solid(world, "Warrior", {0, 1, 30}, {2, 2, 2});  // hits on it take nothing and break nothing
        emitterAbove(world, {0, 1, 30}).rate = 3.0f;
    };
    launch();
    seconds(5);
    const int enemyLoss = 100000 - e->GetHealth(), bossLoss = 100000 - b->GetHealth();
    EXPECT_GT(enemyLoss, 0);
    EXPECT_GT(bossLoss, 0);
    // A remainder of zero means that every hit took the whole 159, with no partial damage.
    EXPECT_EQ(enemyLoss % 159, 0);
    EXPECT_EQ(bossLoss % 159, 0);
    // 3 a second, from the moment the first drop has fallen its 10 units (0.5 s), each on its target.
    EXPECT_NEAR(enemyLoss / 159, 13.5, 1.0);
}

TEST_F(EffectsTest, AnExplosionHurtsWhatItsParticlesHitWithTheDamageOfThatMoment) {
    store.setInt(keys::kBombDamage, 250);
    Enemy* e = nullptr;
    // The near side of the enemy's box is 1.5 units from the bomb in x, inside the particles'
    // reach of 5.
    extra = [&](World& world) { e = &enemy(world, {2, 0, 10}, 1000000); };
    launch();
    GameObject& b = dropBomb({0, 0.3f, 10});
    // The bomb gets its first frame before it is set off by hand, without waiting for the fuse or
    // a tap.
    frames(1);
    wrapperOf(b).Boom();
    seconds(1);
    const int loss = 1000000 - e->GetHealth();
    EXPECT_GT(loss, 0);
    // How many of the 60 particles hit is left open; the loss only has to be a whole number of
    // hits of 250.
    EXPECT_EQ(loss % 250, 0);
}

// ---------------------------------------------------------------- the bomb

TEST_F(EffectsTest, AnUntappedBombExplodesThirteenSecondsAfterItStarts) {
    launch();
    GameObject& root = dropBomb({3, 0.3f, 10});
    BombWrapper& bw = wrapperOf(root);
    // The ids are taken now because the body will not exist when they are checked.
    const ObjectId body = bw.gameObject().id(), explosion = root.id();
    frames(1);  // the bomb starts
    const double started = now();
    // 12.9 s and then 0.2 s more enclose the fuse of 13 s from both sides.
    seconds(12.9);
    EXPECT_TRUE(alive(body));
    EXPECT_EQ(root.GetComponent<AudioSource>()->plays(), 0);
    seconds(0.2);
    EXPECT_FALSE(alive(body));
    EXPECT_NEAR(now() - started, 13.1, 1e-6);
    ASSERT_TRUE(alive(explosion));
    EXPECT_EQ(root.GetComponent<AudioSource>()->plays(), 1);
    // The explosion plays 1.2 above where the bomb lay, x and z unchanged.
    EXPECT_EQ(root.transform().position(), glm::vec3(3, 1.5f, 10));
    // The explosion began about 0.1 s before this wait. The two waits check it about 3.9 s and 4.2
    // s after its start, so the root must go about 4 s after the blast.
    seconds(3.8);
    EXPECT_TRUE(alive(explosion));
    seconds(0.3);
    EXPECT_FALSE(alive(explosion));
}

TEST_F(EffectsTest, TheFuseStandsStillAtTimeScaleZero) {
    launch();
    GameObject& root = dropBomb({3, 0.3f, 10});
    const ObjectId body = wrapperOf(root).gameObject().id();
    frames(1);
    world().time().timeScale = 0.0f;
    // 20 s would burn the 13 s fuse down if it ran on unscaled time.
    seconds(20);
    EXPECT_TRUE(alive(body));
    world().time().timeScale = 1.0f;
    // Hardly any of the fuse had burnt before the stop, so nearly the full 13 s are still needed.
    seconds(13.1);
    EXPECT_FALSE(alive(body));
}

TEST_F(EffectsTest, ATappedBombExplodesAtOnceAndOnlyOnce) {
    launch();
    GameObject& root = dropBomb({-3, 0.3f, 8});
    BombWrapper& bw = wrapperOf(root);
    const ObjectId body = bw.gameObject().id(), explosion = root.id();
    frames(1);
    // The sound belongs to the root, so this reference stays valid after the body is destroyed.
    AudioSource& sound = *root.GetComponent<AudioSource>();
    run->input.fingerDown(0, screenPointOf(bw.gameObject()));
    run->input.fingerDown(1, screenPointOf(bw.gameObject()));  // two fingers in one frame
    frames(1);
    EXPECT_EQ(sound.plays(), 1);
    EXPECT_FALSE(alive(body));
    EXPECT_EQ(root.transform().position(), glm::vec3(-3, 1.5f, 8));
    run->input.fingerUp(0);
    run->input.fingerUp(1);
    // 3.5 s and then 0.6 s enclose the 4 s that the root outlives the blast.
    seconds(3.5);
    EXPECT_TRUE(alive(explosion));
    EXPECT_EQ(sound.plays(), 1);
    seconds(0.6);
    EXPECT_FALSE(alive(explosion));
}

// The bomber passes x = -6 after 34 / 14 = 2.4 s and x = 6 after 3.3 s, so 8 s leave the bombs
// time to land while their 13 s fuses are still burning.
TEST_F(EffectsTest, TheBomberReleasesItsLoadOverTheLanesAndTheBombsFallToTheGround) {
    GameObject* bomber = nullptr;
    extra = [&](World& world) {
        GameObject& target = world.createObject("Target");
        target.transform().localPosition = {45, 14, 16};
        bomber = &world.createObject("Bomber", nullptr, true);
        auto* fly = bomber->AddComponent<SpellTranslate>();
        fly->point = &target;
        fly->_speed = 14.0f;
        auto* drop = bomber->AddComponent<BombDrop>();
        drop->bomb = bombTemplate;
    };
    launch();
    w->Instantiate(*bomber, {-40, 14, 16});
    seconds(8);
    std::vector<GameObject*> bombs;
    for (GameObject* o : w->objects())
        if (o->GetComponent<BombWrapper>() && !o->isDestroyed()) bombs.push_back(o);
    // Six bombs 2.1 units apart span 10.5, which fits between -6 and 6.
    ASSERT_EQ(bombs.size(), 6u);
    for (size_t i = 0; i < bombs.size(); ++i) {
        const glm::vec3 p = bombs[i]->transform().position();
        EXPECT_GE(p.x, -6.0f);
        EXPECT_LE(p.x, 6.0f);
        EXPECT_NEAR(p.y, 0.3f, 1e-4f) << "resting on the ground";
        if (i > 0) {
            // One bomb falls every 0.15 s at 14 units a second, which is 2.1 units. The tolerance
            // is about one frame of flight (14 / 60 = 0.23). The signed difference also needs the
            // list to hold the bombs in order of release.
            EXPECT_NEAR(p.x - bombs[i - 1]->transform().position().x, 14.0f * 0.15f, 0.25f);
        }
    }
}

// ---------------------------------------------------------------- the coin

TEST_F(EffectsTest, APickupPaysExactlyOneThousandOnce) {
    launch();
    wallet().SetMoney(37);
    GameObject& group = w->Instantiate(*coinTemplate, {0, 0, 12});
    GameObject* coin = group.FindChild("Coin");
    GameObject* effect = group.FindChild("PickupEffect");
    // The Ref turns false when its component is destroyed, so it can be tested after the pickup,
    // when a plain pointer could not.
    Ref<PowerUp> pickup = coin->GetComponent<PowerUp>();
    frames(1);
    // Two fingers on it in one frame: one payment.
    run->input.fingerDown(0, screenPointOf(*coin));
    run->input.fingerDown(1, screenPointOf(*coin));
    frames(1);
    EXPECT_EQ(wallet().GetMoney(), 1037);
    EXPECT_TRUE(effect->activeSelf());
    EXPECT_FALSE(pickup);
    run->input.fingerUp(0);
    run->input.fingerUp(1);
    seconds(2.4);
    // The group is looked up by name because the reference to it is no longer valid once it is
    // removed, which must happen between 2.4 and 2.6 s.
    EXPECT_NE(w->findByName("CoinPickup(Clone)"), nullptr);
    seconds(0.2);
    EXPECT_EQ(w->findByName("CoinPickup(Clone)"), nullptr);
    EXPECT_EQ(wallet().GetMoney(), 1037);
}

TEST_F(EffectsTest, APickupCalledTwiceBeforeItIsGonePaysOnce) {
    launch();
    GameObject& group = w->Instantiate(*coinTemplate, {0, 0, 12});
    PowerUp& pickup = *group.GetComponentInChildren<PowerUp>(true);
    frames(1);
    // No frame passes between the calls, so the second one must be refused by the pickup itself
    // and cannot rely on the object being gone.
    pickup.Pickup();
    pickup.Pickup();
    EXPECT_EQ(wallet().GetMoney(), 1000);
}

TEST_F(EffectsTest, AFallenBossLeavesACoinThatATouchCollects) {
    lh::Boss* b = nullptr;
    extra = [&](World& world) {
        // The health equals the one blow dealt below, so that blow just kills.
        b = &boss(world, {0, 0, 12}, 50);
        b->coinPickup = coinTemplate;
    };
    launch();
    b->TakeDamage(50);
    frames(1);
    GameObject* coin = nullptr;
    for (GameObject* o : w->objects())
        if (o->GetComponent<PowerUp>()) coin = o;
    ASSERT_NE(coin, nullptr);
    // The group takes the boss's position; the coin below it keeps its own offset, so the parent
    // is compared.
    EXPECT_EQ(coin->parent()->transform().position(), glm::vec3(0, 0, 12));
    // Only the difference is checked, so the test does not depend on what the wallet held after
    // the boss fell.
    const int before = wallet().GetMoney();
    // The coin stands in front of the fallen boss: the touch reaches it while the body is still there.
    touch(*coin);
    EXPECT_EQ(wallet().GetMoney(), before + 1000);
}

}  // namespace
}  // namespace powers_test
