// The powers in the default scene (assets/scene.json): the bar's buttons agree with the spells controller,
// every boss drops a tappable coin, the bomber leaves beyond x = 40 and its bombs explode apart from
// themselves, the emitters rain the spell's damage, and the turret spell shows the defenders' build spots.
#include <gtest/gtest.h>

#include "engine/world.h"
#include "game/battle/boss.h"
#include "game/defenders/turret.h"
#include "game/game.h"
#include "game/powers/bomber.h"
#include "game/powers/spell_effects.h"
#include "game/powers/spells.h"
#include "game/powers/tap_attack.h"
#include "platform/physics/volume.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"

namespace powers_test {
namespace {

using namespace lh;

// Parses the default scene file and builds it into a fresh world for each test, then checks the
// references and numbers the powers rely on. No frame is run and no spell is cast: a test finds a
// controller by its type and follows its references to templates, volumes and emitters. SetUp must
// succeed first, because every test reads the world it fills. The checks that a pointer is set
// come before the lines that read through it.
class PowersSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration precedes parsing and building, so the game's component types are known by
        // the time the scene needs them.
        RegisterGameClasses();
        auto parsed = SceneFile::ParseFile(FindDefaultScene());
        // The assertion returns from SetUp before the next line can ask the variant for a
        // SceneFile it does not hold. The error text is read only on failure, when the LoadError
        // is there.
        ASSERT_TRUE(std::holds_alternative<SceneFile>(parsed)) << std::get<LoadError>(parsed).message();
        Build(world, std::get<SceneFile>(parsed));
    }
    std::vector<GameObject*> templates() const {
        std::vector<GameObject*> out;
        // Only root templates are collected. A child of a template is skipped, so one prefab with
        // many parts is visited once.
        for (GameObject* o : world.objects(true))
            if (o->isTemplate() && !o->parent()) out.push_back(o);
        return out;
    }
    static bool isAtOrBelow(const GameObject& o, const GameObject& root) {
        // The walk begins at the object itself, so an object counts as below itself; it ends with
        // false once a root without a parent has been passed.
        for (const GameObject* p = &o; p; p = p->parent())
            if (p == &root) return true;
        return false;
    }

    World world;
};

TEST_F(PowersSceneTest, TheBarHoldsFiveSpellButtonsPricedAsTheirLabels) {
    SpellsWrapper* s = world.FindObjectOfType<SpellsWrapper>(true);
    ASSERT_NE(s, nullptr);
    std::vector<spellButton*> buttons = world.FindObjectsOfType<spellButton>(true);
    ASSERT_EQ(buttons.size(), 5u);
    for (spellButton* b : buttons) {
        // The id indexes the controller's lists below, so its range is settled before any lookup.
        ASSERT_GE(b->id, 0);
        ASSERT_LT(b->id, 5);
        const ButtonInfo* info = b->gameObject().GetComponent<ButtonInfo>();
        ASSERT_NE(info, nullptr) << b->id;
        // The price is kept twice, in the button's ButtonInfo and in the controller's list by id.
        // A cast from the bar charges the first, so a difference would let the two disagree about
        // the cost.
        EXPECT_EQ(info->price, s->_pricesInner.at(b->id)) << b->id;
        EXPECT_GT(info->price, 0) << b->id;
        // The price label under the button is the one the controller writes for this id.
        Text* label = s->_spellPricesInBottom.at(b->id).get();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->gameObject().parent(), &b->gameObject()) << b->id;
    }
    EXPECT_EQ(s->textTitle.size(), 5u);
    EXPECT_NE(s->_spellWindow.get(), nullptr);
    EXPECT_NE(s->_spellPopupWrapper.get(), nullptr);
    // Entries 3 and 4, slow and fire rain, are read next; these are the spells that run on a timer
    // and show a cooldown.
    ASSERT_GE(s->_timerCooldown.size(), 5u);
    EXPECT_NE(s->_timerCooldown[3].get(), nullptr);
    EXPECT_NE(s->_timerCooldown[4].get(), nullptr);
}

TEST_F(PowersSceneTest, EveryBossDropsACoinThatATapReaches) {
    int bosses = 0;
    for (GameObject* t : templates()) {
        const lh::Boss* b = t->GetComponent<lh::Boss>();
        if (!b) continue;
        ++bosses;
        GameObject* coin = b->coinPickup.get();
        ASSERT_NE(coin, nullptr) << t->name;
        EXPECT_TRUE(coin->isTemplate());
        const PowerUp* p = coin->GetComponentInChildren<PowerUp>(true);
        ASSERT_NE(p, nullptr) << t->name;
        const Volume* v = p->gameObject().GetComponent<Volume>();
        ASSERT_NE(v, nullptr);
        // The coin's layer bit must be in the default raycast mask, or a tap's ray would pass
        // through it.
        EXPECT_TRUE(v->layerBit() & kDefaultRaycastLayers);
        // The PowerUp may sit on a child, so it has to refer back to the root of its own coin.
        EXPECT_EQ(p->_parentObjects.get(), coin);
    }
    // Without this count a scene with no boss templates would pass with nothing checked.
    EXPECT_GT(bosses, 0);
}

TEST_F(PowersSceneTest, TheBomberFliesPastFortyAndItsBombsExplodeApartFromThemselves) {
    SpellsWrapper* s = world.FindObjectOfType<SpellsWrapper>(true);
    GameObject* bomber = s->bomberWrapper.get();
    ASSERT_NE(bomber, nullptr);
    ASSERT_TRUE(bomber->isTemplate());
    const SpellTranslate* fly = bomber->GetComponent<SpellTranslate>();
    ASSERT_NE(fly, nullptr);
    ASSERT_NE(fly->point.get(), nullptr);
    // The target has to lie past the removal limit: a bomber whose target is nearer stops there
    // and stays in the world.
    EXPECT_GT(fly->point->transform().position().x, SpellTranslate::kRemoveBeyondX);
    EXPECT_GT(fly->_speed, 0.0f);
    const BombDrop* drop = bomber->GetComponent<BombDrop>();
    ASSERT_NE(drop, nullptr);
    EXPECT_GT(drop->_bombs, 0);
    // It starts short of the lanes, so the whole stretch over them is flown.
    EXPECT_LT(s->spawnPoint->transform().position().x, drop->_dropMinX);

    GameObject* bomb = drop->bomb.get();
    ASSERT_NE(bomb, nullptr);
    const BombWrapper* bw = bomb->GetComponentInChildren<BombWrapper>(true);
    ASSERT_NE(bw, nullptr);
    EXPECT_EQ(bw->_timer, BombWrapper::kDefaultFuse);
    const Volume* hit = bw->gameObject().GetComponent<Volume>();
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit->layerBit() & kDefaultRaycastLayers);
    ASSERT_NE(bw->boolParticle.get(), nullptr);
    ASSERT_NE(bw->_audioSource.get(), nullptr);
    // Neither the explosion nor its sound goes with the bomb when it is destroyed.
    EXPECT_FALSE(isAtOrBelow(bw->boolParticle->gameObject(), bw->gameObject()));
    EXPECT_FALSE(isAtOrBelow(bw->_audioSource->gameObject(), bw->gameObject()));
    // The damage component sits on the explosion's own emitter, whose particles must collide to
    // hit anything.
    EXPECT_NE(bw->boolParticle->gameObject().GetComponent<ParticleBombDamage>(), nullptr);
    EXPECT_TRUE(bw->boolParticle->collision);
}

TEST_F(PowersSceneTest, TheEmittersRainTheSpellsDamageAndWaitAtRateZero) {
    SpellsWrapper* s = world.FindObjectOfType<SpellsWrapper>(true);
    ASSERT_EQ(s->meteorActivator.size(), 2u);
    for (const Ref<ParticleEffect>& r : s->meteorActivator) {
        ASSERT_NE(r.get(), nullptr);
        // The emitters wait at rate 0; the spell raises the rate to 3 while it lasts and sets it
        // back to 0 at its end.
        EXPECT_EQ(r->rate, 0.0f);
        EXPECT_TRUE(r->collision);
        EXPECT_NE(r->gameObject().GetComponent<ParticleFireRainDamage>(), nullptr);
    }
    // Two references to one emitter would satisfy the loop above, yet only one would rain.
    EXPECT_NE(s->meteorActivator[0].get(), s->meteorActivator[1].get());
    EXPECT_NE(s->_slowDownParticleSystem.get(), nullptr);
    EXPECT_NE(world.FindObjectOfType<Bomb>(true), nullptr);
    EXPECT_NE(world.FindObjectOfType<FireRain>(true), nullptr);
    EXPECT_NE(world.FindObjectOfType<TapDamage>(true), nullptr);
    const TouchAttack* tap = world.FindObjectOfType<TouchAttack>(true);
    ASSERT_NE(tap, nullptr);
    EXPECT_NE(tap->tapParticleDamage.get(), nullptr);
    ASSERT_NE(tap->_criticalParticleSystem.get(), nullptr);
    EXPECT_NE(tap->_criticalParticleSystem->gameObject().GetComponent<AudioSource>(), nullptr);
}

TEST_F(PowersSceneTest, TheTurretSpellShowsTheHiddenBuildSpots) {
    SpellsWrapper* s = world.FindObjectOfType<SpellsWrapper>(true);
    GameObject* spots = s->TurellActivator.get();
    ASSERT_NE(spots, nullptr);
    EXPECT_FALSE(spots->activeSelf());
    std::vector<ZenitkaBuild*> builds;
    // The group is inactive, so the search has to include inactive objects to find the two spots.
    spots->GetComponentsInChildren(builds, true);
    ASSERT_EQ(builds.size(), 2u);
    // Each spot refers to the very group the spell shows, so a tap that builds a gun can hide all
    // the spots together.
    for (ZenitkaBuild* b : builds) EXPECT_EQ(b->wrapper.get(), spots);
}

}  // namespace
}  // namespace powers_test
