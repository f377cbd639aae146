// The loader's small JSON helpers: pointers, values as messages show them, checked 32-bit reads.
#include <algorithm>
#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/json_text.h"
#include "scene/scene_load.h"

namespace lh::load {

using nlohmann::json;

namespace {

std::string escapePointer(std::string_view key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// The largest cut at or below `at` that does not split a UTF-8 character.
size_t characterStart(std::string_view s, size_t at) {
    if (at >= s.size()) return s.size();
    while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace

// Built for every field read, present or not: a key without '~' or '/' (every field name) is copied whole.
std::string childPointer(const std::string& ptr, std::string_view key) {
    std::string out;
    out.reserve(ptr.size() + 1 + key.size());
    out += ptr;
    out += '/';
    if (key.find_first_of("~/") == std::string_view::npos)
        out += key;
    else
        out += escapePointer(key);
    return out;
}
std::string childPointer(const std::string& ptr, size_t index) {
    return ptr + "/" + std::to_string(index);
}

// A value as an error message shows it: short, with its kind.
std::string describe(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return v.get<bool>() ? "true" : "false";
        case json::value_t::string: {
            const std::string& s = v.get_ref<const std::string&>();
            std::string shown = s.size() > 40 ? s.substr(0, characterStart(s, 37)) + "..." : s;
            return "the text " + JsonText(json(shown));
        }
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
        case json::value_t::number_float:
            return v.dump();  // numbers are finite: the parser refuses the rest
        case json::value_t::array:
            return "an array of " + std::to_string(v.size()) + (v.size() == 1 ? " entry" : " entries");
        case json::value_t::object:
            return "an object";
        default:
            return v.type_name();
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

std::string readable(std::string_view text, size_t max) {
    auto isControl = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; };
    auto cost = [&](char c) -> size_t { return isControl(c) ? 4 : 1; };
    auto escape = [&](std::string_view piece) {
        static const char* hex = "0123456789abcdef";
        std::string out;
        for (char c : piece) {
            if (!isControl(c)) {
                out += c;
                continue;
            }
            auto u = static_cast<unsigned char>(c);
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        }
        return out;
    };
    size_t whole = 0;
    for (char c : text)
        if ((whole += cost(c)) > max) break;
    if (whole <= max) return escape(text);
    // Keep the head and the tail: a pointer's head names the object, its tail the field.
    const size_t keep = max > 3 ? max - 3 : 0;
    size_t head = 0, used = 0;
    while (head < text.size() && used + cost(text[head]) <= keep / 2) used += cost(text[head++]);
    head = characterStart(text, head);
    size_t tail = text.size();
    used = 0;
    while (tail > head && used + cost(text[tail - 1]) <= keep - keep / 2) used += cost(text[--tail]);
    while (tail < text.size() && (static_cast<unsigned char>(text[tail]) & 0xC0) == 0x80) ++tail;
    return escape(text.substr(0, head)) + "..." + escape(text.substr(tail));
}

namespace {

// The quote that closes the string opened at `open` (a quote), skipping escaped ones; nullptr when the text
// ends first.
const char* closingQuote(const char* open, const char* end) {
    for (const char* q = open;;) {
        q = static_cast<const char*>(std::memchr(q + 1, '"', static_cast<size_t>(end - q - 1)));
        if (!q) return nullptr;
        size_t backslashes = 0;
        for (const char* b = q - 1; b > open && *b == '\\'; --b) ++backslashes;
        if (backslashes % 2 == 0) return q;  // not escaped: the string ends here
    }
}

}  // namespace

std::optional<TextPosition> firstTooDeep(std::string_view text, int maxDepth) {
    // One pass over a file of megabytes at every load: strings are skipped a quote at a time, and the line
    // and column are counted only for the bracket that goes too deep.
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    int depth = 0;
    for (const char* p = begin; p < end; ++p) {
        const char c = *p;
        if (c == '"') {
            p = closingQuote(p, end);
            if (!p) return std::nullopt;  // an unclosed string holds no more brackets
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                const std::string_view before(begin, static_cast<size_t>(p - begin));
                TextPosition at;
                at.line += static_cast<size_t>(std::count(before.begin(), before.end(), '\n'));
                const size_t lastBreak = before.rfind('\n');
                at.column =
                    lastBreak == std::string_view::npos ? before.size() + 1 : before.size() - lastBreak;
                return at;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::nullopt;
}

namespace {

// What a character is to the squeeze. JSON's layout is the four below, nothing else: a form feed or a
// vertical tab stays for the parser to refuse. A mark ends the token before it and starts none that could
// run on, so a space beside one separates nothing; a quote is one too.
enum CharClass : unsigned char { kToken, kMark, kLayout, kQuote };
constexpr std::array<unsigned char, 256> kClasses = [] {
    std::array<unsigned char, 256> t{};
    for (unsigned char c : {' ', '\n', '\r', '\t'}) t[c] = kLayout;
    for (unsigned char c : {'{', '}', '[', ']', ',', ':'}) t[c] = kMark;
    t[static_cast<unsigned char>('"')] = kQuote;
    return t;
}();
unsigned char classOf(char c) {
    return kClasses[static_cast<unsigned char>(c)];
}

}  // namespace

std::string squeezeLayout(std::string_view text) {
    // Written through a pointer into a buffer as large as the text: the squeeze runs over megabytes at
    // every load, a character at a time outside strings.
    std::string out(text.size(), '\0');
    char* w = out.data();
    const char* const first = w;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const unsigned char k = classOf(*p);
        if (k == kLayout) {
            do ++p;
            while (p < end && classOf(*p) == kLayout);
            if (w != first && p < end && classOf(w[-1]) == kToken && classOf(*p) == kToken) *w++ = ' ';
        } else if (k == kQuote) {
            const char* const open = p;
            const char* const close = closingQuote(open, end);
            p = close ? close + 1 : end;  // an unclosed string runs to the end
            std::memcpy(w, open, static_cast<size_t>(p - open));
            w += p - open;
        } else {
            *w++ = *p++;
        }
    }
    out.resize(static_cast<size_t>(w - first));
    return out;
}

}  // namespace lh::load
