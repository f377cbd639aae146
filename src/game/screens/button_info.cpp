#include "game/screens/button_info.h"

namespace lh {

void ButtonInfo::OnStart() {
    _wallet = world().FindObjectOfType<Wallet>(true);
}

void ButtonInfo::Describe(Visitor& v) {
    v.field("price", price);
    v.field("_wallet", _wallet, {.hidden = true});
    _spellButton.describe(v, "_spellButton", {.hidden = true});
}

void BoosterButtonInfo::OnStart() {
    _wallet = world().FindObjectOfType<Wallet>(true);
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
