// RewardedAds: the ad broker as the game below the ads reaches it. A button asks for a rewarded ad by its
// placement number; the reward, if any, comes later from the broker itself. The broker implements it and
// is found by it (the spells take it from their own scene object).
#pragma once

namespace lh {

class RewardedAds {
public:
    static constexpr const char* kClassName = "RewardedAds";
    virtual ~RewardedAds() = default;
    // Placement numbers 0 to 4 are the spell numbers.
    virtual void AdsGetReward(int _id) = 0;
};

}  // namespace lh
