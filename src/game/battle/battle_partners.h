// What the battle needs of the subsystems above it, as interfaces the battle owns and they implement: the
// warrior an enemy or a boss fights (the squads' units), the screen that shows the defeat (the game screen),
// the menu that starts a run (a continue resumes at scene start) and the guided tutorial that a tutorial
// wave advances once it has been sent. The screens and units register by
// being found: a controller of the battle looks its partner up by interface at its start.
#pragma once

#include <glm/glm.hpp>

#include "engine/object.h"

namespace lh {

class Warrior {
public:
    static constexpr const char* kClassName = "Warrior";
    virtual ~Warrior() = default;
    virtual bool IsDead() const = 0;
    virtual void TakeDamage(int damage) = 0;
};

class DefeatScreen {
public:
    static constexpr const char* kClassName = "DefeatScreen";
    virtual ~DefeatScreen() = default;
    // The base has fallen.
    virtual void PlayerDeath() = 0;
};

class RunStarter {
public:
    static constexpr const char* kClassName = "RunStarter";
    virtual ~RunStarter() = default;
    virtual void StartGame() = 0;
};

class TutorialSteps {
public:
    static constexpr const char* kClassName = "TutorialSteps";
    virtual ~TutorialSteps() = default;
    // One step on; nothing once the guidance is over.
    virtual void NextButton() = 0;
};

// The warrior an enemy or a boss fights.
class WarriorRef : public InterfaceRef<Warrior> {
public:
    using InterfaceRef::InterfaceRef;
    using InterfaceRef::operator=;

    // True only for a present warrior that is dead; an absent one is not "dead", it is absent.
    bool isdead() const {
        const Warrior* w = get();
        return w && w->IsDead();
    }
    void TakeDamage(int damage) const {
        if (Warrior* w = get()) w->TakeDamage(damage);
    }
    glm::vec3 position() const {
        Component* c = component();
        return c ? c->transform().position() : glm::vec3(0.0f);
    }
    void describe(Visitor& v, std::string_view name, const FieldInfo& info = {}) {
        v.visitRef(name, *this, refKindOf<Warrior>(), info);
    }
};

}  // namespace lh
