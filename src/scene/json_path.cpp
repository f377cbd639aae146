#include "scene/json_path.h"

#include <charconv>
#include <cmath>

namespace lh {

using nlohmann::json;

namespace {

const json& nullJson() {
    static const json kNull;
    return kNull;
}

bool bareChar(char c) {
    return c != '.' && c != '[' && c != ']' && c != '"' && static_cast<unsigned char>(c) > ' ';
}

std::string pathError(std::string_view path, size_t at, const std::string& what) {
    return "bad path '" + std::string(path) + "': " + what + " at character " + std::to_string(at + 1);
}

const json* member(const json* cur, const std::string& key) {
    if (!cur->is_object()) return &nullJson();
    auto it = cur->find(key);
    return it == cur->end() ? &nullJson() : &*it;
}

const json* entry(const json* cur, long long index) {
    if (!cur->is_array()) return &nullJson();
    long long size = static_cast<long long>(cur->size());
    long long i = index >= 0 ? index : size + index;
    if (i < 0 || i >= size) return &nullJson();
    return &(*cur)[static_cast<size_t>(i)];
}

long double numberOf(const json& j) {
    if (j.is_number_unsigned()) return static_cast<long double>(j.get<uint64_t>());
    if (j.is_number_integer()) return static_cast<long double>(j.get<int64_t>());
    return static_cast<long double>(j.get<double>());
}

bool equal(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) return numberOf(a) == numberOf(b);
    if (a.type() != b.type()) return false;
    if (a.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!equal(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !equal(*it, *other)) return false;
        }
        return true;
    }
    return a == b;
}

// -1, 0, 1; nullopt when the pair has no order.
std::optional<int> order(const json& a, const json& b) {
    if (a.is_number() && b.is_number()) {
        long double x = numberOf(a), y = numberOf(b);
        if (std::isnan(x) || std::isnan(y)) return std::nullopt;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.is_string() && b.is_string()) {
        int c = a.get_ref<const std::string&>().compare(b.get_ref<const std::string&>());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    return std::nullopt;
}

}  // namespace

JsonLookup JsonAt(const json& root, std::string_view path) {
    const json* cur = &root;
    size_t i = 0;
    const size_t n = path.size();
    bool first = true;
    while (i < n) {
        char c = path[i];
        if (c == '[') {
            size_t open = i++;
            if (i < n && path[i] == '"') {
                size_t j = i + 1;
                while (j < n && path[j] != '"') j += path[j] == '\\' ? 2 : 1;
                if (j >= n) return {nullptr, pathError(path, open, "unterminated quoted key")};
                json key = json::parse(path.substr(i, j - i + 1), nullptr, false);
                if (key.is_discarded() || !key.is_string()) return {nullptr, pathError(path, i, "bad escape in quoted key")};
                if (j + 1 >= n || path[j + 1] != ']') return {nullptr, pathError(path, j + 1, "expected ']'")};
                cur = member(cur, key.get<std::string>());
                i = j + 2;
            } else {
                size_t start = i;
                if (i < n && path[i] == '-') ++i;
                size_t digits = i;
                while (i < n && path[i] >= '0' && path[i] <= '9') ++i;
                if (i == digits) return {nullptr, pathError(path, start, "expected an index or a quoted key after '['")};
                if (i >= n || path[i] != ']') return {nullptr, pathError(path, i, "expected ']'")};
                long long index = 0;
                auto res = std::from_chars(path.data() + start, path.data() + i, index);
                if (res.ec != std::errc{}) return {nullptr, pathError(path, start, "index out of range")};
                bool negativeZero = path[start] == '-' && index == 0;
                cur = negativeZero ? &nullJson() : entry(cur, index);
                ++i;
            }
        } else {
            if (c == '.') {
                if (first) return {nullptr, pathError(path, i, "unexpected '.'")};
                ++i;
            } else if (!first) {
                return {nullptr, pathError(path, i, "expected '.' or '['")};
            }
            size_t start = i;
            while (i < n && bareChar(path[i])) ++i;
            if (i == start) return {nullptr, pathError(path, start, "expected a key")};
            cur = member(cur, std::string(path.substr(start, i - start)));
        }
        first = false;
    }
    return {cur, ""};
}

std::optional<CompareOp> ParseCompareOp(std::string_view t) {
    if (t == "==") return CompareOp::Eq;
    if (t == "!=") return CompareOp::Ne;
    if (t == "<") return CompareOp::Lt;
    if (t == "<=") return CompareOp::Le;
    if (t == ">") return CompareOp::Gt;
    if (t == ">=") return CompareOp::Ge;
    if (t == "contains") return CompareOp::Contains;
    return std::nullopt;
}

const char* CompareOpText(CompareOp op) {
    switch (op) {
    case CompareOp::Eq: return "==";
    case CompareOp::Ne: return "!=";
    case CompareOp::Lt: return "<";
    case CompareOp::Le: return "<=";
    case CompareOp::Gt: return ">";
    case CompareOp::Ge: return ">=";
    case CompareOp::Contains: return "contains";
    }
    return "?";
}

bool Compare(const json& actual, CompareOp op, const json& expected) {
    if (op == CompareOp::Eq) return equal(actual, expected);
    if (op == CompareOp::Ne) return !equal(actual, expected);
    if (op == CompareOp::Contains) {
        if (actual.is_string() && expected.is_string())
            return actual.get_ref<const std::string&>().find(expected.get_ref<const std::string&>()) != std::string::npos;
        if (actual.is_array())
            for (const json& e : actual)
                if (equal(e, expected)) return true;
        return false;
    }
    std::optional<int> o = order(actual, expected);
    if (!o) return false;
    switch (op) {
    case CompareOp::Lt: return *o < 0;
    case CompareOp::Le: return *o <= 0;
    case CompareOp::Gt: return *o > 0;
    case CompareOp::Ge: return *o >= 0;
    default: return false;
    }
}

LiteralParse ParseLiteral(std::string_view text) {
    json v = json::parse(text, nullptr, false);
    if (v.is_discarded())
        return {nullptr, "bad value '" + std::string(text) + "': expected a number, a \"quoted text\", true, false or null"};
    return {std::move(v), ""};
}

}  // namespace lh
