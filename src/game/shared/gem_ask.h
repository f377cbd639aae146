// GemAsk: the question a large gem spend asks once before it pays. The spenders below the screens (the
// squad and upgrade researches' FINISH, the gem exchange) ask it; the screens implement it and are found
// by it. A spend below kAskFrom gems, or with asking turned off in the settings, pays at once.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/world.h"

namespace lh {

class GemAsk {
public:
    static constexpr const char* kClassName = "GemAsk";
    static constexpr int kAskFrom = 5;
    virtual ~GemAsk() = default;
    // True when a spend of `gems` may pay now. Otherwise the question ("Finish for 14 gems?") shows and
    // false comes back: YES calls `payAgain`, which asks again and this time hears true; NO drops it.
    virtual bool MayPayGems(int gems, const std::string& question, std::function<void()> payAgain) = 0;
};

// Asks the scene's GemAsk; a scene without one pays at once.
inline bool MayPayGems(World& world, int gems, const std::string& question, std::function<void()> payAgain) {
    GemAsk* ask = world.FindObjectOfType<GemAsk>(true);
    return !ask || ask->MayPayGems(gems, question, std::move(payAgain));
}

// The question's wording for a finish.
inline std::string FinishQuestion(int gems) {
    return "Finish for " + std::to_string(gems) + " gems?";
}

}  // namespace lh
