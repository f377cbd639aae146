/*
 * Turns marked-up label text into styled runs, and colour text into RGBA values. ParseRichText
 * walks the text once, hands what lies between a '<' and the next '>' to parseTag, and keeps the
 * open styles as stacks and counters that emit reads for each piece of text. A tag is dropped from
 * the output only if it both parses and changes that state; otherwise its '<' is emitted as text
 * and scanning goes on just after it. PlainText joins the same runs, so stripped text and drawn
 * text agree on what counts as markup.
 */
#include "platform/ui/rich_text.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace lh {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The cast to unsigned char matters: std::tolower is undefined for negative values other than EOF,
// which bytes of UTF-8 text can be where char is signed.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

struct NamedColor {
    const char* name;
    glm::vec4 value;
};

// Names here must be lower case, because the lookup lowers only the text it is given.
const NamedColor kNamedColors[] = {
    {"black", {0, 0, 0, 1}},         {"white", {1, 1, 1, 1}},         {"red", {1, 0, 0, 1}},
    {"green", {0, 0.5f, 0, 1}},      {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 1, 0, 1}},        {"cyan", {0, 1, 1, 1}},          {"magenta", {1, 0, 1, 1}},
    {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"orange", {1, 0.65f, 0, 1}},
};

enum class TagKind { Color, Bold, Italic, Size };

struct Tag {
    TagKind kind;
    bool closing = false;
    glm::vec4 color{1.0f};
    float size = 0.0f;
};

// Strips one matching pair of quotes. A lone or mismatched quote stays in the value, which then
// fails to parse as a colour or size.
std::string_view unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The tag's inside, between '<' and '>'.
std::optional<Tag> parseTag(std::string_view body) {
    // Bold is only a placeholder; each path that returns t sets the kind first.
    Tag t{TagKind::Bold};
    if (!body.empty() && body.front() == '/') {
        t.closing = true;
        body.remove_prefix(1);
    }
    std::string_view name = body, value;
    if (auto eq = body.find('='); eq != std::string_view::npos) {
        name = body.substr(0, eq);
        value = unquote(body.substr(eq + 1));
    }
    std::string n = lower(name);
    if (t.closing) {
        if (!value.empty() || body.find('=') != std::string_view::npos) return std::nullopt;
        if (n == "color")
            t.kind = TagKind::Color;
        else if (n == "b")
            t.kind = TagKind::Bold;
        else if (n == "i")
            t.kind = TagKind::Italic;
        else if (n == "size")
            t.kind = TagKind::Size;
        else
            return std::nullopt;
        return t;
    }
    // The size check turns down "b=1", whose name part alone would match.
    if (n == "b" && body.size() == 1) return Tag{TagKind::Bold};
    if (n == "i" && body.size() == 1) return Tag{TagKind::Italic};
    if (n == "color") {
        auto c = ParseHtmlColor(value);
        if (!c) return std::nullopt;
        t.kind = TagKind::Color;
        t.color = *c;
        return t;
    }
    if (n == "size") {
        float s = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), s);
        // The end pointer check refuses trailing text such as "40px", and isfinite refuses "inf"
        // and "nan", which from_chars accepts.
        if (ec != std::errc{} || p != value.data() + value.size() || !std::isfinite(s) || s <= 0)
            return std::nullopt;
        t.kind = TagKind::Size;
        t.size = s;
        return t;
    }
    return std::nullopt;
}

}  // namespace

std::optional<glm::vec4> ParseHtmlColor(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() != '#') {
        std::string n = lower(text);
        for (const NamedColor& c : kNamedColors)
            if (n == c.name) return c.value;
        return std::nullopt;
    }
    std::string_view hex = text.substr(1);
    // All digits are checked before any arithmetic, so the -1 from hexDigit never reaches a
    // component.
    for (char c : hex)
        if (hexDigit(c) < 0) return std::nullopt;
    // Starting from ones leaves alpha opaque when only three or six digits are given.
    glm::vec4 out(1.0f);
    if (hex.size() == 3 || hex.size() == 4) {
        // Multiplying by 17 doubles the digit: 8 becomes 136, the same as "88", and F becomes 255,
        // which gives 1.0.
        for (size_t i = 0; i < hex.size(); ++i) out[static_cast<int>(i)] = hexDigit(hex[i]) * 17 / 255.0f;
        return out;
    }
    if (hex.size() == 6 || hex.size() == 8) {
        for (size_t i = 0; i < hex.size() / 2; ++i)
            out[static_cast<int>(i)] = (hexDigit(hex[2 * i]) * 16 + hexDigit(hex[2 * i + 1])) / 255.0f;
        return out;
    }
    return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text, const glm::vec4& baseColor) {
    std::vector<TextRun> runs;
    // The bottom entry is the label's own style. Closing tags pop only above it, so back() is
    // valid throughout.
    std::vector<glm::vec4> colors{baseColor};
    std::vector<float> sizes{0.0f};
    // Depths, not flags: after two opening b tags, one closing tag still leaves the text bold.
    int bold = 0, italic = 0;
    auto emit = [&](std::string_view piece) {
        if (piece.empty()) return;
        TextRun style{std::string(), colors.back(), bold > 0, italic > 0, sizes.back()};
        if (!runs.empty()) {
            TextRun& last = runs.back();
            if (last.color == style.color && last.bold == style.bold && last.italic == style.italic &&
                last.size == style.size) {
                last.text.append(piece);
                return;
            }
        }
        style.text = std::string(piece);
        runs.push_back(std::move(style));
    };

    size_t i = 0;
    while (i < text.size()) {
        size_t open = text.find('<', i);
        if (open == std::string_view::npos) {
            emit(text.substr(i));
            break;
        }
        emit(text.substr(i, open - i));
        size_t close = text.find('>', open + 1);
        std::optional<Tag> tag;
        // In "< b <i>x" the first body is " b <i", which is refused; only the '<' is emitted, so
        // the real tag after it is still found.
        if (close != std::string_view::npos) tag = parseTag(text.substr(open + 1, close - open - 1));
        bool applied = false;
        // Each kind has its own state, so tags may overlap without nesting: a closing b inside an
        // open color ends just the bold.
        if (tag) {
            switch (tag->kind) {
                case TagKind::Color:
                    if (!tag->closing)
                        colors.push_back(tag->color), applied = true;
                    else if (colors.size() > 1)
                        colors.pop_back(), applied = true;
                    break;
                case TagKind::Size:
                    if (!tag->closing)
                        sizes.push_back(tag->size), applied = true;
                    else if (sizes.size() > 1)
                        sizes.pop_back(), applied = true;
                    break;
                case TagKind::Bold:
                    if (!tag->closing)
                        ++bold, applied = true;
                    else if (bold > 0)
                        --bold, applied = true;
                    break;
                case TagKind::Italic:
                    if (!tag->closing)
                        ++italic, applied = true;
                    else if (italic > 0)
                        --italic, applied = true;
                    break;
            }
        }
        if (applied) {
            i = close + 1;
        } else {
            emit(text.substr(open, 1));
            i = open + 1;
        }
    }
    return runs;
}

std::string PlainText(std::string_view text) {
    std::string out;
    for (const TextRun& r : ParseRichText(text)) out += r.text;
    return out;
}

}  // namespace lh
