// MainBuild: the player's base at the end of the lanes. Every enemy that reaches it costs one point of
// health and dies there; a boss takes all that is left. At 0 the run is lost: spawning stops, the game
// screen shows its defeat window, and the base stays fallen until the scene is loaded again.
#pragma once

#include "engine/world.h"
#include "game/battle/battle_partners.h"
#include "game/shared/battle_view.h"
#include "platform/ui/widgets.h"

namespace lh {

class MainBuild : public Component, public InBattleView {
    LH_COMPONENT(MainBuild)
public:
    static constexpr int kFullHealth = 20;  // what the display treats as full

    int health = kFullHealth;
    Ref<Text> _healthDisplayText;
    Ref<ProgressBar> healthProgress;
    InterfaceRef<DefeatScreen> _gameUI;  // the game screen, found at scene start

    // The base has fallen in the current scene; read by enemies and the level-table director.
    static inline bool Isdead = false;

    void OnStart() override;
    void OnTriggerEnter(GameObject& other) override;

    // `other` is the object of the attacker that reached the base; it is destroyed by the last blow.
    void TakeDamage(int value, GameObject* other);
    void UpdateHealthState();
    // The base's object in the battle view, for the shake of a hit.
    void showIn(BattleView& view) const override;

    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor& v) { v.field("Isdead", Isdead); }
    static void ResetStatics() { Isdead = false; }
};

}  // namespace lh
