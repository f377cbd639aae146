// Wallet: the one holder of money and gems for the life of the app. It survives scene loads; a copy that a
// reload creates removes itself. Every change is stored at once and announced with the new total.
#pragma once

#include "engine/world.h"
#include "game/state/data_event.h"
#include "game/state/saturating.h"

namespace lh {

class Wallet : public Component {
    LH_COMPONENT(Wallet)
public:
    static Wallet* _instance;
    DataEvent MoneyChange;
    DataEvent GemsChange;

    static Wallet* Instance() { return _instance; }

    void OnCreate() override;
    void OnDestroy() override;

    // Adds `moneys` (negative to charge, 0 to re-announce). Never refuses: spenders test the balance first.
    // Totals saturate at the 32-bit limits instead of wrapping.
    void SetMoney(int moneys);
    void SetGems(int gem);
    int GetMoney() const { return _money; }
    int GetGems() const { return _gems; }

    void Describe(Visitor& v) override;
    static void DescribeStatics(Visitor&) {}
    static void ResetStatics() { _instance = nullptr; }

    int _money = 0;
    int _gems = 0;
};

}  // namespace lh
