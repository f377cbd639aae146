// A small table of the words a command-line choice is written as (an enum's values and their names), read
// both ways: a word to its value and a value to its word.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

namespace lh {

template <class E, std::size_t N>
struct WordTable {
    std::array<std::pair<E, const char*>, N> rows;

    // False, and `out` untouched, for a word that names no value.
    bool parse(std::string_view word, E& out) const {
        for (const auto& [value, name] : rows)
            if (word == name) {
                out = value;
                return true;
            }
        return false;
    }
    const char* name(E value) const {
        for (const auto& [v, name] : rows)
            if (v == value) return name;
        return "?";
    }
};

}  // namespace lh
