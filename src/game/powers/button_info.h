// The info controllers on buttons: ButtonInfo holds the price of a spell button for the spell controller
// on the same object, and BoosterButtonInfo takes a booster button's blocking overlay away at the first
// change of the player's money after the scene starts.
#pragma once

#include "engine/world.h"
#include "game/state/wallet.h"

namespace lh {

class spellButton;

class ButtonInfo : public Component {
    LH_COMPONENT(ButtonInfo)
public:
    int price = 0;  // the spell's price in money; scene data
    Ref<Wallet> _wallet;
    Ref<spellButton> _spellButton;  // the spell button on this object registers itself here on creation

    void OnStart() override;
    void Describe(Visitor& v) override;
};

class BoosterButtonInfo : public Component {
    LH_COMPONENT(BoosterButtonInfo)
public:
    int id = 0;  // scene data; no rule reads it
    Ref<GameObject> blockImages;
    Ref<Wallet> _wallet;

    void OnStart() override;
    void Describe(Visitor& v) override;
};

}  // namespace lh
