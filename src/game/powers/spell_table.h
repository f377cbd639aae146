// The five spells of the battle, one row each in id order: the id their buttons, charges ("spellQty_<id>")
// and ad placements go by, the name of their button and window panel, and how their window and button look.
// Plain data with no engine type, so the scene generator reads the same rows as the game.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace lh {

struct SpellRow {
    int id;
    std::string_view name;  // of its bar button and its panel in the spell window
    bool timed;             // lasts a while and shows a countdown over its button
    bool shortWindow;       // its window needs no panel of its own and is drawn short
};

inline constexpr int kSpellHeal = 0;
inline constexpr int kSpellTurret = 1;
inline constexpr int kSpellBomber = 2;
inline constexpr int kSpellSlow = 3;
inline constexpr int kSpellFireRain = 4;

inline constexpr std::array<SpellRow, 5> kSpellTable{{
    {kSpellHeal, "Heal", false, true},
    {kSpellTurret, "Turret", false, false},
    {kSpellBomber, "Bomber", false, false},
    {kSpellSlow, "Slow", true, true},
    {kSpellFireRain, "FireRain", true, false},
}};

// The row of spell `id`, or nullptr for a number that is no spell.
constexpr const SpellRow* FindSpell(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= kSpellTable.size()) return nullptr;
    return &kSpellTable[static_cast<std::size_t>(id)];
}

}  // namespace lh
