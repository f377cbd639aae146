// ShopWindows: the shop windows as the spenders below the screens reach them. A player short of money or
// gems for an upgrade is sent to shop window 0; the overlay windows implement it and are found by it.
#pragma once

namespace lh {

class ShopWindows {
public:
    static constexpr const char* kClassName = "ShopWindows";
    virtual ~ShopWindows() = default;
    // Toggles shop window `id`: it opens while no shop window is open.
    virtual void GemShopOpen(int id) = 0;
};

}  // namespace lh
