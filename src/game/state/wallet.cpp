#include "game/state/wallet.h"

#include "game/state/prefs.h"
#include "game/state/saved_keys.h"
#include "game/state/saved_values.h"

namespace lh {

Wallet* Wallet::_instance = nullptr;

void Wallet::OnCreate() {
    if (_instance && _instance != this) {
        world().Destroy(gameObject());
    } else {
        _instance = this;
        _gems = SavedCount(keys::kGems);
        _money = SavedCount(keys::kMoney);
    }
    world().DontDestroyOnLoad(gameObject());
}

void Wallet::OnDestroy() {
    if (_instance == this) _instance = nullptr;
}

void Wallet::SetMoney(int moneys) {
    _money = SaturatingAdd(_money, moneys);
    Prefs().setInt(keys::kMoney, _money);
    MoneyChange.Invoke(_money);
}

void Wallet::SetGems(int gem) {
    _gems = SaturatingAdd(_gems, gem);
    Prefs().setInt(keys::kGems, _gems);
    GemsChange.Invoke(_gems);
}

void Wallet::Describe(Visitor& v) {
    v.field("_money", _money, {.hidden = true});
    v.field("_gems", _gems, {.hidden = true});
    v.op("SetMoney", &Wallet::SetMoney);
    v.op("SetGems", &Wallet::SetGems);
}

}  // namespace lh
