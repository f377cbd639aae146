/*
 * Answers queries on a JSON dump in three stages: a path text is parsed into steps, the steps are
 * followed through the document, and the value found is compared with a parsed literal. Syntax
 * errors come back as text, while a place that does not exist becomes a shared null value, so the
 * walk needs no special case for it. The comparison rules are defined here, not left to the JSON
 * library, because numbers must match across integer and float types.
 */
#include "scene/json_path.h"

#include <charconv>
#include <climits>
#include <cmath>

#include "scene/scene_load.h"

namespace lh {

using json = DumpJson;

namespace {

// One static null stands for everything missing, so the pointers from member, entry and Walk can
// be dereferenced without a check. Being static, it outlives any document.
const json& nullJson() {
    static const json kNull;
    return kNull;
}

bool bareChar(char c) {
    // The unsigned cast keeps the bytes of UTF-8 letters, which may be negative as plain char,
    // above the space. Spaces and control characters end a bare key.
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
    // LLONG_MIN is the mark ParsePath sets for "[-0]". It names no entry.
    if (index == LLONG_MIN) return &nullJson();
    // With 3 entries, -1 becomes 2 and -3 becomes 0, while -4 becomes -1 and fails the range check
    // below.
    long long i = index >= 0 ? index : size + index;
    if (i < 0 || i >= size) return &nullJson();
    return &(*cur)[static_cast<size_t>(i)];
}

// Each integer kind is read in its own type, since going through double would merge neighbours
// above 2^53. Where long double has a 64-bit mantissa, both integer types convert exactly.
long double numberOf(const json& j) {
    if (j.is_number_unsigned()) return static_cast<long double>(j.get<uint64_t>());
    if (j.is_number_integer()) return static_cast<long double>(j.get<int64_t>());
    return static_cast<long double>(j.get<double>());
}

bool equal(const json& a, const json& b) {
    // Numbers are handled before the type test because 2 and 2.0 have different JSON types.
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
        // Each key is looked up by name, so key order does not matter. Equal sizes plus every key
        // of `a` found in `b` means that `b` has no extra keys.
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
        // NaN has no order; without this test both comparisons below would fail and report it as
        // equal.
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

ParsedPath ParsePath(std::string_view path) {
    ParsedPath out;
    auto bad = [&](size_t at, const std::string& what) {
        // A failed parse returns no steps, so a caller cannot follow half a path.
        out.steps.clear();
        out.error = pathError(path, at, what);
        return out;
    };
    size_t i = 0;
    const size_t n = path.size();
    bool first = true;
    while (i < n) {
        char c = path[i];
        PathStep step;
        if (c == '[') {
            size_t open = i++;
            if (i < n && path[i] == '"') {
                size_t j = i + 1;
                while (j < n && path[j] != '"') j += path[j] == '\\' ? 2 : 1;
                // A backslash skips two characters, so \" does not end the key. If the text stops
                // right after a backslash, j lands at n + 1, hence >= and not ==.
                if (j >= n) return bad(open, "unterminated quoted key");
                // The slice includes both quotes, which makes it a complete JSON string, and the
                // JSON parser decodes its escapes. The last argument turns exceptions off, so bad
                // input comes back as a discarded value.
                nlohmann::json key = nlohmann::json::parse(path.substr(i, j - i + 1), nullptr, false);
                if (key.is_discarded() || !key.is_string()) return bad(i, "bad escape in quoted key");
                if (j + 1 >= n || path[j + 1] != ']') return bad(j + 1, "expected ']'");
                step.key = key.get<std::string>();
                i = j + 2;
            } else {
                size_t start = i;
                if (i < n && path[i] == '-') ++i;
                size_t digits = i;
                while (i < n && path[i] >= '0' && path[i] <= '9') ++i;
                if (i == digits) return bad(start, "expected an index or a quoted key after '['");
                if (i >= n || path[i] != ']') return bad(i, "expected ']'");
                long long index = 0;
                auto res = std::from_chars(path.data() + start, path.data() + i, index);
                if (res.ec != std::errc{}) return bad(start, "index out of range");
                // from_chars reads "-0" as 0, which would otherwise name the first entry instead
                // of counting from the end.
                bool negativeZero = path[start] == '-' && index == 0;
                step.isIndex = true;
                step.index = negativeZero ? LLONG_MIN : index;
                ++i;
            }
        } else {
            if (c == '.') {
                if (first) return bad(i, "unexpected '.'");
                ++i;
            } else if (!first) {
                return bad(i, "expected '.' or '['");
            }
            size_t start = i;
            while (i < n && bareChar(path[i])) ++i;
            // Catches an empty key, as in "a..b", "a." and "a.[0]".
            if (i == start) return bad(start, "expected a key");
            step.key = std::string(path.substr(start, i - start));
        }
        out.steps.push_back(std::move(step));
        first = false;
    }
    return out;
}

// Once a step finds nothing, cur is the shared null and the remaining steps stay there. The result
// may point into `root`, so it is valid only as long as `root` is.
const json* Walk(const json& root, const std::vector<PathStep>& steps, size_t from) {
    const json* cur = &root;
    for (size_t i = from; i < steps.size(); ++i)
        cur = steps[i].isIndex ? entry(cur, steps[i].index) : member(cur, steps[i].key);
    return cur;
}

JsonLookup JsonAt(const json& root, std::string_view path) {
    ParsedPath p = ParsePath(path);
    if (!p.ok()) return {nullptr, p.error};
    return {Walk(root, p.steps), ""};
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
        case CompareOp::Eq:
            return "==";
        case CompareOp::Ne:
            return "!=";
        case CompareOp::Lt:
            return "<";
        case CompareOp::Le:
            return "<=";
        case CompareOp::Gt:
            return ">";
        case CompareOp::Ge:
            return ">=";
        case CompareOp::Contains:
            return "contains";
    }
    return "?";
}

bool Compare(const json& actual, CompareOp op, const json& expected) {
    if (op == CompareOp::Eq) return equal(actual, expected);
    // Values of different types are unequal, so != is true for them, whereas the ordering
    // operators below are false for a pair without an order: null < 1 and null >= 1 both fail.
    if (op == CompareOp::Ne) return !equal(actual, expected);
    if (op == CompareOp::Contains) {
        if (actual.is_string() && expected.is_string())
            return actual.get_ref<const std::string&>().find(expected.get_ref<const std::string&>()) !=
                   std::string::npos;
        if (actual.is_array())
            for (const json& e : actual)
                if (equal(e, expected)) return true;
        return false;
    }
    std::optional<int> o = order(actual, expected);
    if (!o) return false;
    switch (op) {
        case CompareOp::Lt:
            return *o < 0;
        case CompareOp::Le:
            return *o <= 0;
        case CompareOp::Gt:
            return *o > 0;
        case CompareOp::Ge:
            return *o >= 0;
        default:
            return false;
    }
}

LiteralParse ParseLiteral(std::string_view text) {
    // The parser walks nested values recursively: a list nested without end must not reach it.
    constexpr size_t kShownValue = 160;
    if (load::firstTooDeep(text, kSceneMaxDepth))
        return {nullptr, "bad value '" + load::readable(text, kShownValue) +
                             "': lists and records nest deeper than " + std::to_string(kSceneMaxDepth) +
                             " levels"};
    json v = json::parse(text, nullptr, false);
    // Parsing covers the whole text, so trailing characters after a value, as in `1 2`, are an
    // error as well.
    if (v.is_discarded())
        return {nullptr, "bad value '" + load::readable(text, kShownValue) +
                             "': expected a number, a \"quoted text\", true, false or null"};
    return {std::move(v), ""};
}

}  // namespace lh
