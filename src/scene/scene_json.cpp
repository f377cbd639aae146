// The loader's small JSON helpers: pointers, values as messages show them, checked 32-bit reads.
#include <cfloat>
#include <climits>
#include <cmath>

#include "scene/scene_load.h"

namespace lh::load {

using nlohmann::json;

namespace {

std::string escapePointer(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out += c;
    }
    return out;
}

}  // namespace

std::string childPointer(const std::string& ptr, std::string_view key) { return ptr + "/" + escapePointer(key); }
std::string childPointer(const std::string& ptr, size_t index) { return ptr + "/" + std::to_string(index); }

// A value as an error message shows it: short, with its kind.
std::string describe(const json& v) {
    switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return v.get<bool>() ? "true" : "false";
    case json::value_t::string: {
        std::string s = v.get<std::string>();
        if (s.size() > 40) s = s.substr(0, 37) + "...";
        return "the text " + json(s).dump();
    }
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return v.dump();
    case json::value_t::array: return "an array of " + std::to_string(v.size()) + (v.size() == 1 ? " entry" : " entries");
    case json::value_t::object: return "an object";
    default: return v.type_name();
    }
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
}

bool toFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

bool toInt(const json& j, int& out) {
    if (j.is_number_unsigned()) {
        auto u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(INT_MAX)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (!j.is_number_integer()) return false;
    auto i = j.get<int64_t>();
    if (i < INT_MIN || i > INT_MAX) return false;
    out = static_cast<int>(i);
    return true;
}

bool toVec(const json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!toFloat(j[i], out[i])) return false;
    return true;
}

}  // namespace lh::load
