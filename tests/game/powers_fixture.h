// Scenes for the player's powers, built in code under a camera looking down at the lanes and run as app
// runs on one store and clock (game_run.h); touches at the screen point of an object, the seeded random
// drawn to the rolls a test wants, bodies and the tap controllers. Squad lines and their units come from
// the defenders' builders.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "defenders_fixture.h"
#include "engine/world.h"
#include "game/battle/boss.h"
#include "game/battle/enemy.h"
#include "game/battle/spawn.h"
#include "game/game_run.h"
#include "game/powers/bomber.h"
#include "game/powers/button_info.h"
#include "game/powers/spell_effects.h"
#include "game/powers/spells.h"
#include "game/powers/tap_attack.h"
#include "game/state/saved_keys.h"
#include "game/state/wallet.h"
#include "platform/audio/audio.h"
#include "platform/camera/camera.h"
#include "platform/particles/particle_effect.h"
#include "platform/physics/volume.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets.h"

namespace powers_test {

using namespace lh;
using game_test::kDt;

// The squad-line and unit builders of the defenders' tests.
struct Defenders : defenders_test::DefendersTest {
    using DefendersTest::line;
    using DefendersTest::unitsOf;
};

class PowersTest : public game_test::GameRun {
protected:
    PowersTest() : GameRun(5) { platform.seed = 3; }
    World::SceneBuilder sceneBuilder() override {
        return [this](World& world, int) {
            basics(world);
            if (scene) scene(world);
        };
    }

    // ---- touches ----
    // Where the camera shows the object's first hit volume (or its origin), in screen pixels.
    glm::vec2 screenPointOf(const GameObject& o) const {
        glm::vec3 at = o.transform().position();
        if (const Volume* v = o.GetComponent<Volume>()) at = v->worldShape().center;
        return Camera::main()->WorldToScreenPoint(at, run->screen.size()).position;
    }
    // A finger on the object for `n` frames, lifted in one more.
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
    static GameObject& solid(World& world, const std::string& name, glm::vec3 at, glm::vec3 size,
                             int layer = 0) {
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

private:
    // A camera above and behind the base, looking along the lanes (+z), and the wallet.
    static void basics(World& world) {
        GameObject& cam = world.createObject("Main Camera");
        cam.transform().localPosition = {0.0f, 20.0f, -20.0f};
        cam.transform().LookAt({0.0f, 0.0f, 12.0f});
        cam.AddComponent<Camera>();
        world.createObject("Wallet").AddComponent<Wallet>();
    }
};

}  // namespace powers_test
