// Path queries, comparisons and value literals for `expect PATH OP VALUE`, as tables of cases.
#include "scene/json_path.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "scene/scene_dump.h"

using namespace lh;
using json = lh::DumpJson;

namespace {

// Runs tables of cases against the pieces of a text check: JsonAt finds a value by its path,
// ParseCompareOp and Compare judge one value against another, and ParseLiteral turns typed text
// into a value. Each piece is tested apart, with expected values written as JSON in the tables.
// The path tests share the document held here; it is parsed once and the same object is returned
// on each call, which the empty path's address comparison relies on.
const json& doc() {
    // The keys hold a dot, a slash, parentheses and a quote, to show which of them a path may
    // write bare and which need the quoted form.
    static const json d = json::parse(R"({
      "a": {"b": [10, 20, 30]},
      "statics": {"Spawn.isStop": true},
      "objects": {"Canvas/Panel": {"Text": {"text": "Go"}}, "x(Clone)#2": {"active": false}},
      "s": "text",
      "n": null,
      "q\"uote": 1
    })");
    return d;
}

TEST(JsonAt, FindsWhatThePathNames) {
    struct Case {
        const char* path;
        json expected;
    };
    // With three entries in b, -1 is the last and -3 the first; 3 and -4 fall outside and give
    // null, and so does -0. "Spawn.isStop" must be quoted, since a bare dot would split it into
    // two keys. Slashes, parentheses and # may stand bare.
    const std::vector<Case> cases = {
        {"a.b[0]", 10},
        {"a.b[2]", 30},
        {"a.b[-1]", 30},
        {"a.b[-3]", 10},
        {"a.b[3]", nullptr},
        {"a.b[-4]", nullptr},
        {"a.b[-0]", nullptr},
        {R"(statics["Spawn.isStop"])", true},
        {R"(objects["Canvas/Panel"].Text.text)", "Go"},
        {"objects.Canvas/Panel.Text.text", "Go"},
        {"objects.x(Clone)#2.active", false},
        {R"(["a"].b[1])", 20},
        {R"(["q\"uote"])", 1},
        {"missing", nullptr},
        {"missing.deeper[2].still", nullptr},
        {"s.length", nullptr},
        {"a[0]", nullptr},
        {"a.b.c", nullptr},
        {"n", nullptr},
    };
    for (const Case& c : cases) {
        // A well-formed path that leads nowhere is no error: it yields a null value, the same as
        // the key "n" that really holds null.
        JsonLookup r = JsonAt(doc(), c.path);
        ASSERT_TRUE(r.ok()) << c.path << ": " << r.error;
        EXPECT_EQ(*r.value, c.expected) << c.path;
    }
    JsonLookup whole = JsonAt(doc(), "");
    ASSERT_TRUE(whole.ok());
    // Addresses are compared: the empty path gives the document itself, not a copy.
    EXPECT_EQ(whole.value, &doc());
}

TEST(JsonAt, SyntaxErrorsAreErrorsNotNulls) {
    // These fail for their form, whatever the document holds: empty keys, unclosed or non-numeric
    // brackets, a bare space, a key straight after a bracket without a dot, and an escape JSON
    // does not know.
    for (const char* path : {"a..b", ".a", "a.", "a[", "a[x]", "a[1", "a[]", R"(a["b)", R"(a["b"x])", "a b",
                             "a]", "a[1]b", R"(a["\q"])"}) {
        JsonLookup r = JsonAt(doc(), path);
        EXPECT_FALSE(r.ok()) << path;
        EXPECT_EQ(r.value, nullptr) << path;
        EXPECT_NE(r.error.find("bad path"), std::string::npos) << r.error;
    }
}

TEST(Compare, KeepsTypesAndComparesNumbersByValue) {
    struct Case {
        json actual;
        const char* op;
        json expected;
        bool result;
    };
    // Values of different types are unequal, so != holds for them, but each ordering between them
    // is false. Null and true or false have no order either: null >= null is false although null
    // == null is true. One operator therefore can't be replaced by the negation of another. -3 <
    // 4u must hold, which a conversion of -3 to unsigned would break. The timestamps compare as
    // plain text, which follows time here because their layout and offset are the same.
    const std::vector<Case> cases = {
        {2, "==", 2.0, true},
        {2, "!=", 2.0, false},
        {FloatJson(0.48f), "==", 0.48, true},
        {"2", "==", 2, false},
        {"2", "!=", 2, true},
        {2, "==", "2", false},
        {nullptr, "==", nullptr, true},
        {nullptr, "==", 0, false},
        {nullptr, "==", false, false},
        {0, "!=", nullptr, true},
        {true, "==", 1, false},
        {true, "==", true, true},
        {"Go", "==", "Go", true},
        {"Go", "==", "go", false},
        {1, "<", 1.5, true},
        {-3, "<", 4u, true},
        {3, ">=", 3.0, true},
        {3, ">", 3, false},
        {2.5, "<=", 2, false},
        {json(9007199254740993), "==", 9007199254740992.0, false},  // no rounding through double
        {"abc", "<", "abd", true},
        {"2026-12-23 10:28:14+01:00", "<", "2026-12-24 00:00:00+01:00", true},
        {"b", ">=", "a", true},
        {true, ">", false, false},
        {nullptr, "<", 1, false},
        {nullptr, ">=", nullptr, false},
        {"a", "<", 1, false},
        {json::array({1, 2}), "==", json::array({1, 2.0}), true},
        {json::array({1}), "==", json::array({1, 2}), false},
        {json::array({"1"}), "==", json::array({1}), false},
        {json({{"a", 1}}), "==", json({{"a", 1.0}}), true},
        {json({{"a", 1}}), "!=", json({{"b", 1}}), true},
        {json::array({1}), "<", json::array({2}), false},
        // contains: a text in a text, a value in a list (compared as == does), nothing else.
        {"level_start", "contains", "start", true},
        {"level_start", "contains", "", true},
        {"level", "contains", "level_start", false},
        {"Start", "contains", "start", false},
        {"12", "contains", 1, false},
        {json::array({1, "a", 2.5}), "contains", 2.5, true},
        {json::array({1, "a"}), "contains", 1.0, true},
        {json::array({1, "a"}), "contains", "1", false},
        {json::array({json::array({1})}), "contains", json::array({1}), true},
        {json::array(), "contains", nullptr, false},
        {json({{"a", 1}}), "contains", "a", false},  // keys are not entries
        {nullptr, "contains", nullptr, false},
    };
    for (const Case& c : cases) {
        auto op = ParseCompareOp(c.op);
        ASSERT_TRUE(op) << c.op;
        EXPECT_EQ(Compare(c.actual, *op, c.expected), c.result)
            << c.actual << " " << c.op << " " << c.expected;
        // The operator must turn back into the text it was parsed from.
        EXPECT_STREQ(CompareOpText(*op), c.op);
    }
    for (const char* bad : {"=", "===", "=>", "<>", "", "eq"}) EXPECT_FALSE(ParseCompareOp(bad)) << bad;
}

TEST(ParseLiteral, ReadsJsonValuesOnly) {
    struct Case {
        const char* text;
        json value;
    };
    for (const Case& c :
         {Case{"0.48", 0.48}, Case{"-3", -3}, Case{"1e3", 1000.0}, Case{R"("hi there")", "hi there"},
          Case{R"("say \"x\"")", "say \"x\""}, Case{"true", true}, Case{"false", false},
          Case{"null", nullptr}, Case{"[1, 2]", json::array({1, 2})}}) {
        LiteralParse r = ParseLiteral(c.text);
        ASSERT_TRUE(r.ok()) << c.text << ": " << r.error;
        EXPECT_EQ(r.value, c.value) << c.text;
        // Equality alone would not do, because JSON numbers compare by value: -3 would pass as
        // -3.0. The type check also pins 1e3 as a float.
        EXPECT_EQ(r.value.type(), c.value.type()) << c.text;
    }
    EXPECT_TRUE(ParseLiteral("-3").value.is_number_integer());
    EXPECT_TRUE(ParseLiteral("3.0").value.is_number_float());
    // A bare word is not taken as text; it needs its quotes. "1 2" fails because a value must use
    // up the whole text.
    for (const char* bad : {"", "tru", "'x'", "hello", "0.5.1", "+1", "\"open", "1 2"}) {
        LiteralParse r = ParseLiteral(bad);
        EXPECT_FALSE(r.ok()) << bad;
        EXPECT_NE(r.error.find("expected a number"), std::string::npos) << r.error;
    }
}

}  // namespace
