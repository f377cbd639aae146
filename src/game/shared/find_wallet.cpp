/*
 * Falls back to a scene search when no instance is registered yet.
 */
#include "game/shared/find_wallet.h"

#include "engine/world.h"

namespace lh {

Wallet* FindWallet() {
    if (Wallet* w = Wallet::Instance()) return w;
    return world().FindObjectOfType<Wallet>(true);
}

}  // namespace lh
