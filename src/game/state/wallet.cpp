#include "game/state/wallet.h"

#include "game/state/prefs.h"
#include "game/state/saved_keys.h"

namespace lh {

Wallet* Wallet::_instance = nullptr;

void Wallet::OnCreate() {
    if (_instance && _instance != this) {
        world().Destroy(gameObject());
    } else {
        _instance = this;
        // Balances read back as stored, below 0 too: a charge beyond the balance leaves a negative total,
        // and a relaunch must show the same one.
        _gems = Prefs().getInt(keys::kGems);
        _money = Prefs().getInt(keys::kMoney);
    }
    world().DontDestroyOnLoad(gameObject());
}

void Wallet::OnDestroy() {
    // A duplicate being destroyed must not clear the pointer to the surviving instance.
    if (_instance == this) _instance = nullptr;
}

void Wallet::SetMoney(int moneys) {
    // With 100 held, -30 leaves 70. A total below 0 is stored as it is, but the next load reads it
    // as 0.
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
