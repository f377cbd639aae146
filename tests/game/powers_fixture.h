// Scenes for the player's powers, built in code: a world with a store, a clock and the seeded random,
// the input, physics, taps and particles of the app, a camera looking down at the lanes, and app runs that
// start again on the same store (class-wide values reset, as a relaunch does). Frames are 1/60 s.
// Squad lines and their units come from the defenders' builders.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "defenders_fixture.h"
#include "engine/world.h"
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/spawn.h"
#include "game/game.h"
#include "game/powers/bomber.h"
#include "game/powers/spell_effects.h"
#include "game/powers/spells.h"
#include "game/powers/tap_attack.h"
#include "game/screens/button_info.h"
#include "game/state/saved_keys.h"
#include "game/state/wallet.h"
#include "platform/audio/audio.h"
#include "platform/camera/camera.h"
#include "platform/clock/clock.h"
#include "platform/input/input.h"
#include "platform/particles/particle_effect.h"
#include "platform/particles/particle_simulator.h"
#include "platform/physics/physics.h"
#include "platform/physics/volume.h"
#include "platform/random/random.h"
#include "platform/screen/screen.h"
#include "platform/store/store.h"
#include "platform/tap/tap_dispatch.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace powers_test {

using namespace lh;

constexpr double kDt = 1.0 / 60.0;

// The squad-line and unit builders of the defenders' tests.
struct Defenders : defenders_test::DefendersTest {
    using DefendersTest::line;
    using DefendersTest::unitsOf;
};

class PowersTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterGameClasses(); }
    void TearDown() override {
        if (w) kill();
    }

    // ---- app runs ----
    // A new app run on the same store and clock: class-wide values reset, the scene built and its first
    // frame run.
    void launch() {
        if (w) kill();
        ClassRegistry::instance().resetAllStatics();
        w = std::make_unique<World>();
        w->setService<Store>(&store);
        w->setService<Clock>(&clock);
        w->setService<Random>(&random);
        run = std::make_unique<Run>();
        run->input.attach(*w);
        run->physics.attach(*w);
        run->tap.attach(*w);
        run->particles.attach(*w);
        run->screen.attach(*w);
        w->setSceneBuilder([this](World& world, int) {
            basics(world);
            if (scene) scene(world);
        });
        w->loadSceneNow(0);
        frames(1);
    }
    void kill() {
        run->particles.detach(*w);
        run->tap.detach(*w);
        run->physics.detach(*w);
        run->input.detach(*w);
        w.reset();
        run.reset();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            w->step(kDt);
            clock.advance(kDt);
        }
    }
    void seconds(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }
    double now() const { return w->time().time; }
    World& world() { return *w; }
    Wallet& wallet() { return *Wallet::Instance(); }

    template <class T>
    T& single() {
        T* t = w->FindObjectOfType<T>(true);
        EXPECT_NE(t, nullptr) << T::kClassName;
        return *t;
    }

    // ---- touches ----
    // Where the camera shows the object's first hit volume (or its origin), in screen pixels.
    glm::vec2 screenPointOf(const GameObject& o) const {
        glm::vec3 at = o.transform().position();
        if (const Volume* v = o.GetComponent<Volume>()) at = v->worldShape().center;
        return Camera::main()->WorldToScreenPoint(at, run->screen.size()).position;
    }
    // A finger held for `n` frames at `px`, then lifted in one more frame (a press right after a lift would
    // wait a frame).
    void hold(glm::vec2 px, int n = 1) {
        run->input.fingerDown(0, px);
        frames(n);
        run->input.fingerUp(0);
        frames(1);
    }
    void touch(const GameObject& o, int n = 1) { hold(screenPointOf(o), n); }

    // ---- the seeded random: draws the service's own generator until the next rolls are as wanted ----
    // The next `n` rolls of one in a hundred all miss the critical ten.
    void nextRollsOrdinary(int n = 1) {
        for (;;) {
            Random peek = random;
            bool ok = true;
            for (int i = 0; i < n; ++i) ok = ok && peek.range(0, 100) >= TouchAttack::kCritChance;
            if (ok) return;
            random.range(0, 100);
        }
    }
    void nextRollCritical() {
        for (;;) {
            Random peek = random;
            if (peek.range(0, 100) < TouchAttack::kCritChance) return;
            random.range(0, 100);
        }
    }

    // ---- bodies ----
    // A still enemy with a solid box of 1 x 2 x 1 and no attack.
    static Enemy& enemy(World& world, glm::vec3 at, int health = 1000) {
        GameObject& o = world.createObject("Enemy");
        o.transform().localPosition = at;
        auto* e = o.AddComponent<Enemy>();
        e->_health = health;
        e->_attack = 0;
        auto* box = o.AddComponent<BoxVolume>();
        box->center = {0.0f, 1.0f, 0.0f};
        box->size = {1.0f, 2.0f, 1.0f};
        return *e;
    }
    static lh::Boss& boss(World& world, glm::vec3 at, int health = 1000) {
        GameObject& o = world.createObject("Boss");
        o.transform().localPosition = at;
        auto* b = o.AddComponent<lh::Boss>();
        b->_health = health;
        b->_attack = 0;
        auto* box = o.AddComponent<BoxVolume>();
        box->center = {0.0f, 1.5f, 0.0f};
        box->size = {2.0f, 3.0f, 2.0f};
        return *b;
    }
    static GameObject& solid(World& world, const std::string& name, glm::vec3 at, glm::vec3 size, int layer = 0) {
        GameObject& o = world.createObject(name);
        o.transform().localPosition = at;
        auto* box = o.AddComponent<BoxVolume>();
        box->size = size;
        box->layer = layer;
        return o;
    }

    // ---- the tap controllers ----
    struct TapRig {
        TouchAttack* attack = nullptr;
        ParticleEffect* hitFx = nullptr;
        ParticleEffect* critFx = nullptr;
        AudioSource* critSound = nullptr;
    };
    static TapRig tapRig(World& world) {
        TapRig r;
        world.createObject("TapDamage").AddComponent<TapDamage>();
        r.hitFx = world.createObject("TapHit").AddComponent<ParticleEffect>();
        r.hitFx->burst = 3;
        r.hitFx->loop = false;
        GameObject& crit = world.createObject("TapCrit");
        r.critFx = crit.AddComponent<ParticleEffect>();
        r.critFx->burst = 3;
        r.critFx->loop = false;
        r.critSound = crit.AddComponent<AudioSource>();
        r.critSound->clip = "crit";
        r.attack = world.createObject("TouchAttack").AddComponent<TouchAttack>();
        r.attack->tapParticleDamage = r.hitFx;
        r.attack->_criticalParticleSystem = r.critFx;
        return r;
    }

    std::function<void(World&)> scene;
    MemoryStore store;
    ManualClock clock{defenders_test::kStart, TimeZone::fixed(3600)};
    Random random{5};
    std::unique_ptr<World> w;

private:
    struct Run {
        Input input;
        Physics physics;
        TapDispatch tap;
        ParticleSimulator particles{3};
        Screen screen;
    };
    // A camera above and behind the base, looking along the lanes (+z), and the wallet.
    static void basics(World& world) {
        GameObject& cam = world.createObject("Main Camera");
        cam.transform().localPosition = {0.0f, 20.0f, -20.0f};
        cam.transform().LookAt({0.0f, 0.0f, 12.0f});
        cam.AddComponent<Camera>();
        world.createObject("Wallet").AddComponent<Wallet>();
    }

protected:
    std::unique_ptr<Run> run;
};

}  // namespace powers_test
