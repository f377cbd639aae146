// The one way game code reaches the wallet: the surviving instance, else the scene's (a wallet whose
// creation step has not run yet). Null only in a scene without one.
#pragma once

#include "game/state/wallet.h"

namespace lh {

Wallet* FindWallet();

}  // namespace lh
