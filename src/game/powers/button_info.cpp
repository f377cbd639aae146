#include "game/powers/button_info.h"

#include "game/powers/spells.h"
#include "game/shared/find_wallet.h"

namespace lh {

void ButtonInfo::OnStart() {
    _wallet = FindWallet();
}

void ButtonInfo::Describe(Visitor& v) {
    v.field("price", price);
    v.field("_wallet", _wallet, {.hidden = true});
    v.field("_spellButton", _spellButton, {.hidden = true});
}

void BoosterButtonInfo::OnStart() {
    _wallet = FindWallet();
    Wallet* w = _wallet.get();
    if (!w) return;
    // Any change will do, a gain or a payment: the overlay only waits for the first.
    w->MoneyChange.AddListener(
        [this](int) {
            if (GameObject* o = blockImages.get()) o->SetActive(false);
        },
        this);
}

void BoosterButtonInfo::Describe(Visitor& v) {
    v.field("id", id);
    v.field("blockImages", blockImages);
    v.field("_wallet", _wallet, {.hidden = true});
}

}  // namespace lh
