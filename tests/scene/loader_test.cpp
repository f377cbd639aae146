// The scene loader: every kind of load error names its JSON pointer and builds nothing; a loaded
// scene holds what the file says, also in clones of its templates; bindings reach their operations.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "scene/json_path.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"
#include "scene/test_components.h"

using namespace lh;
using namespace scenetest;
using nlohmann::json;

namespace {

// Feeds scene texts to the loader and checks both outcomes: a LoadError with a JSON pointer and a
// detail, or a SceneFile that Build turns into objects in a World. Many error cases patch one
// valid scene in one place, so that the failure has one cause. Loaded scenes are read back through
// component fields and through the state dump. load() goes through parse, build and awakePending
// in that order; tests that need the error or the file itself call Parse directly.
class SceneLoader : public ::testing::Test {
protected:
    // The classes must be known before a text is parsed, because parsing already checks class
    // names, fields and operations.
    void SetUp() override { RegisterTestClasses(); }

    // Parses and builds `text` into world_, then runs the creation steps, as a scene load does.
    void load(const std::string& text) {
        auto parsed = SceneFile::Parse(text);
        // FAIL() ends this helper only; the calling test goes on with an empty world.
        if (auto* e = std::get_if<LoadError>(&parsed)) FAIL() << e->message();
        Build(world_, std::get<SceneFile>(parsed));
        world_.awakePending();
    }
    template <class T>
    T* at(const std::string& path) {
        // Null means either that no object has this path or that the object lacks a T, so callers
        // check the result before using it.
        GameObject* o = FindObjectByPath(world_, path);
        return o ? o->GetComponent<T>() : nullptr;
    }

    World world_;
};

// A valid scene with one Knobs component; the error cases break one thing in it.
json baseline() {
    // Knobs requires "need", at least two rows with a level each, and at least two points, and
    // this scene gives just that. P0 has no Target and P1 has one, which the reference cases use.
    // The template T has a child Body but no Legs.
    return json::parse(R"({
      "objects": [
        {"name": "A", "components": [{"class": "Knobs", "fields": {
           "need": 1, "rows": [{"level": 1}, {"level": 2}], "points": ["P0", "P1"]}}]},
        {"name": "P0"},
        {"name": "P1", "components": [{"class": "Target"}]}
      ],
      "templates": [{"name": "T", "children": [{"name": "Body"}]}]
    })");
}

// The pointer must match exactly, while "says" needs to be only a part of the error's detail. The
// name serves to tell the cases apart in a failure.
struct ErrorCase {
    const char* name;
    std::string text;
    std::string pointer;
    std::string says;
};

std::string withKnobs(const char* patch) {
    json doc = baseline();
    // A merge patch sets the keys it names and removes those it gives as null, so {"need": null}
    // makes a required field missing. Arrays are replaced whole, not entry by entry: {"points":
    // ["P0"]} leaves one point.
    doc["objects"][0]["components"][0]["fields"].merge_patch(json::parse(patch));
    return doc.dump();
}

// Object "A" holds a Target, object "B" a Press whose fields are `press`.
std::string withPress(const char* press) {
    // The fields are pasted in as raw JSON. A holds the Target that the operations are meant for;
    // B has none, so naming B as a binding's target is an error of its own.
    return std::string(R"({"objects": [{"name": "A", "components": [{"class": "Target"}]},
                                       {"name": "B", "components": [{"class": "Press", "fields": )") +
           press + "}]}]}";
}

// Both pointers follow the order of objects in the builders above: Knobs sits on the first object,
// Press on the second. Moving an object there means changing these too.
const std::string kKnobs = "/objects/0/components/0/fields";
const std::string kPress = "/objects/1/components/0/fields";

// An error points at the place to mend. An unknown key is named itself, a missing value by the
// place where it would stand, a bad list entry by its index. A text that is no JSON, or no object
// at the top, has the empty pointer. A check that spans several fields, such as low 5 above high
// 1, points at the component and not at one field.
std::vector<ErrorCase> errorCases() {
    // The numbers lie just past what the fields hold: 3000000000 is above the 32-bit maximum of
    // 2147483647, and 1e39 above the largest float, about 3.4e38. In a JSON pointer "~" is written
    // "~0" and "/" is written "~1", so the key a/b~c appears as a~1b~0c. Binding cases separate
    // the operation's name, its number of arguments and the argument's type, and the pointer ends
    // in call, arg or target accordingly.
    return {
        // the document and its objects
        {"not json", "{", "", "not valid JSON"},
        {"not an object", "[]", "", "expected the scene"},
        {"unknown top key", R"({"objects": [], "extra": 1})", "/extra", "unknown key 'extra' of the scene"},
        {"other format", R"({"format": 2, "objects": []})", "/format", "unsupported format 2"},
        {"no objects", "{}", "/objects", "missing required value"},
        {"nameless", R"({"objects": [{"active": true}]})", "/objects/0/name", "missing required value"},
        {"slash in name", R"({"objects": [{"name": "a/b"}]})", "/objects/0/name", "may not hold '/'"},
        {"misspelt key", R"({"objects": [{"name": "A", "compnents": []}]})", "/objects/0/compnents",
         "unknown key 'compnents' of an object"},
        {"active not bool", R"({"objects": [{"name": "A", "active": "yes"}]})", "/objects/0/active",
         "expected true or false, got the text \"yes\""},
        {"short euler", R"({"objects": [{"name": "A", "transform": {"rotation": [1, 2]}}]})",
         "/objects/0/transform/rotation", "euler degrees"},
        {"zero quaternion",
         R"({"objects": [{"name": "A", "transform": {"rotation": {"x": 0, "y": 0, "z": 0, "w": 0}}}]})",
         "/objects/0/transform/rotation", "may not be zero"},
        {"unknown class", R"({"objects": [{"name": "A", "components": [{"class": "Nope"}]}]})",
         "/objects/0/components/0/class", "unknown component class 'Nope'"},
        {"enabled not bool",
         R"({"objects": [{"name": "A", "components": [{"class": "Target", "enabled": 0}]}]})",
         "/objects/0/components/0/enabled", "expected true or false"},
        {"deep child", R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C",
           "components": [{"class": "Ranged", "fields": {"low": "x"}}]}]}]})",
         "/objects/1/children/0/components/0/fields/low", "expected an integer"},
        {"own check",
         R"({"objects": [{"name": "A", "components": [{"class": "Ranged", "fields": {"low": 5, "high": 1}}]}]})",
         "/objects/0/components/0", "Ranged: low (5) is above high (1)"},
        // fields: names, types, required values, sizes, references
        {"unknown field", withKnobs(R"({"nope": 1})"), kKnobs + "/nope",
         "unknown field 'nope' of Knobs; its fields: need, b,"},
        {"unknown field with pointer marks", withKnobs(R"({"a/b~c": 1})"), kKnobs + "/a~1b~0c",
         "unknown field 'a/b~c'"},
        {"text for int", withKnobs(R"({"i": "x"})"), kKnobs + "/i",
         "expected an integer (32-bit), got the text \"x\""},
        {"fraction for int", withKnobs(R"({"i": 2.5})"), kKnobs + "/i",
         "expected an integer (32-bit), got 2.5"},
        {"int too big", withKnobs(R"({"i": 3000000000})"), kKnobs + "/i", "expected an integer (32-bit)"},
        {"number for bool", withKnobs(R"({"b": 1})"), kKnobs + "/b", "expected true or false, got 1"},
        {"text for float", withKnobs(R"({"f": "0.5"})"), kKnobs + "/f", "expected a number (32-bit float)"},
        {"float too big", withKnobs(R"({"f": 1e39})"), kKnobs + "/f", "expected a number (32-bit float)"},
        {"number for text", withKnobs(R"({"s": 3})"), kKnobs + "/s", "expected a text, got 3"},
        {"short vec3", withKnobs(R"({"v3": [1, 2]})"), kKnobs + "/v3",
         "expected an array of 3 numbers, got an array of 2"},
        {"bad vec4", withKnobs(R"({"v4": [1, 2, 3, "a"]})"), kKnobs + "/v4",
         "expected an array of 4 numbers"},
        {"bad list entry", withKnobs(R"({"ints": [1, "two"]})"), kKnobs + "/ints/1", "expected an integer"},
        {"bad argument", withKnobs(R"({"arg": [1]})"), kKnobs + "/arg", "expected a binding argument"},
        {"missing required", withKnobs(R"({"need": null})"), kKnobs + "/need",
         "missing required value: expected an integer"},
        {"short table", withKnobs(R"({"rows": [{"level": 1}]})"), kKnobs + "/rows",
         "has 1 entry; needs at least 2 (at least two rows)"},
        {"row lacks required", withKnobs(R"({"rows": [{"level": 1}, {"price": 2}]})"),
         kKnobs + "/rows/1/level", "missing required value"},
        {"row unknown field", withKnobs(R"({"rows": [{"level": 1}, {"level": 2, "cost": 3}]})"),
         kKnobs + "/rows/1/cost", "unknown field 'cost'; its fields: level, price, label"},
        {"record not object", withKnobs(R"({"row": 5})"), kKnobs + "/row", "expected an object, got 5"},
        {"list missing", withKnobs(R"({"points": null})"), kKnobs + "/points",
         "missing; needs at least 2 entries (at least two spawn points)"},
        {"short list", withKnobs(R"({"points": ["P0"]})"), kKnobs + "/points", "(at least two spawn points)"},
        {"dangling", withKnobs(R"({"points": ["P0", "Nowhere"]})"), kKnobs + "/points/1",
         "no object at path 'Nowhere'"},
        {"template as path", withKnobs(R"({"obj": "T"})"), kKnobs + "/obj",
         "a template: write {\"template\": \"T\"}"},
        {"dangling template", withKnobs(R"({"obj": {"template": "T/Legs"}})"), kKnobs + "/obj",
         "no template at path 'T/Legs'"},
        {"ref not path", withKnobs(R"({"obj": 7})"), kKnobs + "/obj", "expected a reference"},
        {"ref lacks class", withKnobs(R"({"target": "P0"})"), kKnobs + "/target",
         "'P0' has no Target component, which this field needs"},
        {"runtime state", withKnobs(R"({"ticks": 3})"), kKnobs + "/ticks", "'ticks' is runtime state"},
        // bindings
        {"call without dot", withPress(R"({"onClick": {"call": "Target"}})"), kPress + "/onClick/call",
         "expected \"Class.Operation\""},
        {"call unknown class", withPress(R"({"onClick": {"call": "Nope.Open", "arg": 1}})"),
         kPress + "/onClick/call", "no component class 'Nope'"},
        {"call unknown op", withPress(R"({"onClick": {"call": "Target.Opn", "arg": 1}})"),
         kPress + "/onClick/call",
         "Target has no operation 'Opn'; its operations: Close, Open, Place, Say, SetSpeed, Toggle"},
        {"text for int op", withPress(R"({"onClick": {"call": "Target.Open", "arg": "2"}})"),
         kPress + "/onClick/arg", "Target.Open takes an integer argument; got the text \"2\""},
        {"fraction for int op", withPress(R"({"onClick": {"call": "Target.Open", "arg": 2.5}})"),
         kPress + "/onClick/arg", "takes an integer argument; got 2.5"},
        {"int op without arg", withPress(R"({"onClick": {"call": "Target.Open"}})"), kPress + "/onClick/arg",
         "takes an integer argument; none is given"},
        {"arg for plain op", withPress(R"({"onClick": {"call": "Target.Close", "arg": 1}})"),
         kPress + "/onClick/arg", "Target.Close takes no argument; got 1"},
        {"binding to an op of two", withPress(R"({"onClick": {"call": "Target.Place", "arg": 1}})"),
         kPress + "/onClick/call", "Target.Place takes 2 arguments; a binding passes at most one"},
        {"int for bool op", withPress(R"({"onClick": {"call": "Target.Toggle", "arg": 1}})"),
         kPress + "/onClick/arg", "takes a true or false argument"},
        {"target lacks class", withPress(R"({"onClick": {"call": "Target.Open", "arg": 1, "target": "B"}})"),
         kPress + "/onClick/target", "'B' has no Target component to call Target.Open on"},
        {"binding in list", withPress(R"({"more": [{"call": "Target.Close"}, {"call": "Target.Nope"}]})"),
         kPress + "/more/1/call", "Target has no operation 'Nope'"},
        {"binding without call", withPress(R"({"onClick": {"arg": 1}})"), kPress + "/onClick/call",
         "missing required value"},
    };
}

TEST_F(SceneLoader, EveryErrorNamesItsPointerAndBuildsNothing) {
    for (const ErrorCase& c : errorCases()) {
        SCOPED_TRACE(c.name);
        World world;  // current while parsing: parsing must leave it empty
        // The source is only a name for messages; the text itself comes from the first argument.
        auto parsed = SceneFile::Parse(c.text, {.source = "scene.json"});
        // An assertion ends the whole test, so a case that loads by mistake also stops the cases
        // after it.
        ASSERT_TRUE(std::holds_alternative<LoadError>(parsed)) << "loaded: " << c.text;
        const LoadError& e = std::get<LoadError>(parsed);
        EXPECT_EQ(e.pointer, c.pointer) << e.message();
        EXPECT_NE(e.detail.find(c.says), std::string::npos) << e.message();
        // A message is made of source, pointer and detail, joined by colons. With an empty pointer
        // that part falls away with its colon: "scene.json: /format: ..." but "scene.json: not
        // valid JSON...".
        std::string prefix = "scene.json: " + (c.pointer.empty() ? "" : c.pointer + ": ");
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(e.message().rfind(prefix, 0), 0u) << e.message();
        EXPECT_TRUE(world.objects(true).empty());
    }
}

// Without this, a fault in the baseline itself could make patched cases fail for a reason other
// than their patch.
TEST_F(SceneLoader, BaselineOfTheErrorCasesLoads) {
    auto parsed = SceneFile::Parse(baseline().dump());
    ASSERT_TRUE(std::holds_alternative<SceneFile>(parsed)) << std::get<LoadError>(parsed).message();
    EXPECT_TRUE(world_.objects(true).empty());  // parsing alone builds nothing
}

// The loader reads the file with its layout squeezed out: what it holds must not change, a text broken
// only by a space must stay broken, and an error must name the line and column of the file as written.
TEST_F(SceneLoader, TheFilesLayoutChangesNothingAndErrorsNameItsLinesAndColumns) {
    json doc = baseline();
    // Holds what could be mistaken for layout or structure outside a string: runs of spaces, tabs,
    // escaped quotes, commas and brackets. It ends in a backslash, which is written as two in the
    // file, so the quote after them does close the string.
    const std::string kept = "two  spaces,\ta tab, \"quoted  with\tspaces\" , \\ and {brackets: [1 2]} \\";
    doc["objects"][0]["components"][0]["fields"]["s"] = kept;
    doc["objects"][0]["components"][0]["fields"]["ints"] = {1, -2, 30};
    doc["objects"].push_back({{"name", "after  the\\ text"}});  // a string after one that ends in a backslash
    // An indent of 4 spreads the scene over many lines, so there is plenty of layout to squeeze
    // out.
    load(doc.dump(4));
    EXPECT_NE(FindObjectByPath(world_, "after  the\\ text"), nullptr);
    ASSERT_NE(at<Knobs>("A"), nullptr);
    EXPECT_EQ(at<Knobs>("A")->s, kept);
    EXPECT_EQ(at<Knobs>("A")->ints, (std::vector<int>{1, -2, 30}));
    EXPECT_EQ(at<Knobs>("A")->need, 1);

    // Written over many lines, so that a line or column counted in the squeezed text would differ
    // from the one in the file.
    const std::string pretty = baseline().dump(2);
    // Replaces the first place where "from" occurs. If there is none, the failure is recorded and
    // the text comes back unbroken; the case then stops at the check for "line " below, because
    // the library reports no error.
    const auto broken = [&](const std::string& from, const std::string& to) {
        std::string text = pretty;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    // The first three would turn into valid JSON if the space were simply dropped: "1 2" into 12,
    // "tr ue" into true, and 1 and 5 on two lines into 15. A form feed is not among the blanks
    // JSON allows, so it must not be skipped as layout.
    const std::pair<const char*, std::string> cases[] = {
        {"two numbers a space apart", broken("\"need\": 1", "\"need\": 1 2")},
        {"a word split by a space", broken("\"need\": 1", "\"need\": tr ue")},
        {"a number split by a line break", broken("\"need\": 1", "\"need\": 1\n   5")},
        {"a missing comma at the end of a line", broken("\"P0\",", "\"P0\"")},
        {"a control byte outside a string", broken("\"need\": 1", "\"need\":\f1")},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        std::string expected;
        // The JSON library reading the unsqueezed text provides the expected wording and position,
        // so no line or column is written down here.
        try {
            (void)json::parse(text);
        } catch (const json::exception& e) {
            expected = e.what();
            // Cuts off the library's own tag, which stands in square brackets before the message.
            expected = expected.substr(expected.find("] ") + 2);
        }
        // Also catches a text that parsed after all, since "expected" is then still empty.
        ASSERT_NE(expected.find("line "), std::string::npos) << expected;
        auto parsed = SceneFile::Parse(text);
        ASSERT_TRUE(std::holds_alternative<LoadError>(parsed));
        // No source was given and the pointer is empty, so the message starts with the detail.
        EXPECT_EQ(std::get<LoadError>(parsed).message(), "not valid JSON: " + expected);
    }
}

TEST_F(SceneLoader, MissingFileIsALoadError) {
    auto parsed = SceneFile::ParseFile("/nonexistent/scene.json");
    ASSERT_TRUE(std::holds_alternative<LoadError>(parsed));
    // ParseFile uses the path as the source, and there is no pointer because nothing was read.
    EXPECT_EQ(std::get<LoadError>(parsed).message(), "/nonexistent/scene.json: cannot open the scene file");
}

TEST_F(SceneLoader, ClassesComeFromTheGivenRegistry) {
    ClassRegistry only;
    // Knobs is registered by SetUp but not in this registry, so the error shows that a given
    // registry is used alone, with no falling back to the shared one.
    only.add<Target>();
    const char* text = R"({"objects": [{"name": "A", "components": [{"class": "Knobs", "fields": {}}]}]})";
    ParseOptions options;
    // The options hold a plain pointer, so the registry has to live until Parse has returned.
    options.classes = &only;
    auto parsed = SceneFile::Parse(text, options);
    ASSERT_TRUE(std::holds_alternative<LoadError>(parsed));
    EXPECT_EQ(std::get<LoadError>(parsed).pointer, "/objects/0/components/0/class");
}

// A class only the given registry holds: its load check must come from there too.
class Capped : public Component {
    LH_COMPONENT(Capped)
public:
    int n = 0;
    // The name given here is the key under "fields" in the scene text.
    void Describe(Visitor& v) override { v.field("n", n); }
    // An empty text means the component is accepted; any other becomes the error's detail, with
    // the class name put in front. The limit is inclusive: 3 loads, 4 gives "Capped: n is above
    // 3".
    static std::string ValidateScene(const Capped& c) { return c.n <= 3 ? "" : "n is above 3"; }
};

TEST_F(SceneLoader, LoadChecksComeFromTheGivenRegistry) {
    ClassRegistry only;
    only.add<Capped>();
    ParseOptions options;
    options.classes = &only;
    auto parsed = SceneFile::Parse(
        R"({"objects": [{"name": "A", "components": [{"class": "Capped", "fields": {"n": 4}}]}]})", options);
    ASSERT_TRUE(std::holds_alternative<LoadError>(parsed));
    // The check judges the component as a whole, so the pointer stops there and does not name the
    // field.
    EXPECT_EQ(std::get<LoadError>(parsed).pointer, "/objects/0/components/0");
    EXPECT_EQ(std::get<LoadError>(parsed).detail, "Capped: n is above 3");
    // The same scene with 3 loads, which shows that the value was refused above and not the class.
    EXPECT_TRUE(std::holds_alternative<SceneFile>(SceneFile::Parse(
        R"({"objects": [{"name": "A", "components": [{"class": "Capped", "fields": {"n": 3}}]}]})",
        options)));
}

// Compares what the file gave a component with what the dump shows of it, references by path.
void expectAsFile(const json& file, const json& dumped, const std::string& where) {
    // Traces stack up through the recursion, so a failure deep in a list shows the path that led
    // there.
    SCOPED_TRACE(where);
    // A reference is a plain path in the file but an object with "ref" in the dump. An ordinary
    // text is a string on both sides and goes on to the last branch.
    if (file.is_string() && dumped.is_object() && dumped.contains("ref")) {
        EXPECT_EQ(dumped["ref"], file);
    } else if (file.is_object() && file.contains("template")) {
        EXPECT_EQ(dumped["ref"], file["template"]);
        EXPECT_EQ(dumped["template"], true);
    } else if (file.is_array()) {
        ASSERT_TRUE(dumped.is_array()) << dumped;
        // Must hold before the loop, which indexes the dump by the file's size.
        ASSERT_EQ(dumped.size(), file.size());
        for (size_t i = 0; i < file.size(); ++i)
            expectAsFile(file[i], dumped[i], where + "/" + std::to_string(i));
    } else if (file.is_object()) {
        // Walks the file's keys only: what the dump shows beyond them, such as runtime fields or
        // defaults, is not compared. The dump must hold each key the file gives.
        for (const auto& [key, value] : file.items()) expectAsFile(value, dumped[key], where + "/" + key);
    } else {
        // Numbers compare by value, so a -2 in the file matches a float field dumped as -2.0.
        EXPECT_TRUE(Compare(dumped, CompareOp::Eq, file)) << "file " << file << ", dump " << dumped;
    }
}

// Gives Knobs a value for many kinds of field: numbers, a text beyond ASCII, vectors, lists,
// records and references. With the nested ones it makes seven objects, a number the reload test
// counts on. Rotation appears both as euler degrees and as a quaternion by named parts, whose
// order does not matter.
const char* kFullScene = R"({
  "format": 1,
  "objects": [
    {"name": "A",
     "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
     "components": [{"class": "Knobs", "fields": {
        "need": 7, "b": true, "i": -12, "f": 0.48, "d": 0.1, "s": "héllo", "v3": [1.5, -2, 0.25],
        "v4": [1, 0.5, 0.25, 0.31], "mood": 1, "arg": 2, "ints": [3, 1, 2],
        "rows": [{"level": 1, "price": 9.99, "label": "one"}, {"level": 2}],
        "row": {"level": 5, "label": "solo"},
        "obj": "P1", "target": "P1", "points": ["P0", "P1", "Group/Child#2"]}}],
     "children": [{"name": "Hidden", "active": false}]},
    {"name": "P0", "transform": {"rotation": {"w": 0.7071068, "x": 0, "y": 0.7071068, "z": 0}}},
    {"name": "P1", "components": [{"class": "Target", "enabled": false, "fields": {"label": "lbl"}}]},
    {"name": "Group", "children": [{"name": "Child"}, {"name": "Child"}]}
  ]
})";

TEST_F(SceneLoader, ObjectsHoldWhatTheFileSays) {
    load(kFullScene);
    auto* k = at<Knobs>("A");
    ASSERT_NE(k, nullptr);
    EXPECT_EQ(k->need, 7);
    EXPECT_EQ(k->f, 0.48f);
    // The file writes the enum as its number, here 1.
    EXPECT_EQ(k->mood, Mood::Angry);
    EXPECT_EQ(std::get<int>(k->arg), 2);
    ASSERT_EQ(k->rows.size(), 2u);
    EXPECT_EQ(k->rows[0].price, 9.99f);
    // The second row gives only a level, so its label keeps the default.
    EXPECT_EQ(k->rows[1].label, "");
    EXPECT_EQ(k->obj.get(), FindObjectByPath(world_, "P1"));
    // The same path "P1" gives an object reference the object and a component reference the Target
    // on it; the field's type decides.
    EXPECT_EQ(k->target.get(), at<Target>("P1"));
    ASSERT_EQ(k->points.size(), 3u);
    // The two children share a name, and "#2" must pick the second; the next check makes sure the
    // plain path is the other one.
    EXPECT_EQ(k->points[2].get(), FindObjectByPath(world_, "Group/Child#2"));
    EXPECT_NE(k->points[2].get(), FindObjectByPath(world_, "Group/Child"));

    GameObject* a = FindObjectByPath(world_, "A");
    EXPECT_NEAR(glm::length(a->transform().forward() - glm::vec3(1, 0, 0)), 0.0f,
                1e-5f);  // yaw 90 turns +z to +x
    EXPECT_EQ(a->transform().localScale, glm::vec3(2));
    GameObject* p0 = FindObjectByPath(world_, "P0");
    // Equal y and w of 0.7071068 are the sine and cosine of 45 degrees, half the angle, so this is
    // the same yaw of 90 that A gets from its euler form.
    EXPECT_NEAR(glm::length(p0->transform().forward() - glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    EXPECT_FALSE(FindObjectByPath(world_, "A/Hidden")->activeSelf());
    EXPECT_FALSE(at<Target>("P1")->enabled());

    // The dump, read back against the file: every field, references by path.
    json dump = DumpState(world_, DumpContext::FromWorld(world_));
    // Parsed again by the JSON library alone, so the comparison does not lean on what the loader
    // made of the text.
    json file = json::parse(kFullScene);
    expectAsFile(file["objects"][0]["components"][0]["fields"], dump["objects"]["A"]["Knobs"], "A.Knobs");
    // Index 2 is P1 in the file's list; the dump finds it by path instead.
    expectAsFile(file["objects"][2]["components"][0]["fields"], dump["objects"]["P1"]["Target"], "P1.Target");
    EXPECT_EQ(dump["objects"]["A"]["position"], json::parse("[1.0, 2.0, 3.0]"));
    EXPECT_EQ(dump["objects"]["A"]["Knobs"]["f"].dump(), "0.48");
}

TEST_F(SceneLoader, ClonesOfTemplatesPointIntoThemselves) {
    load(R"({
      "objects": [{"name": "Panel", "components": [{"class": "Target", "fields": {"label": "panel"}}]}],
      "templates": [{"name": "Enemy", "active": true,
                     "components": [{"class": "Holder", "fields": {
                        "inside": {"template": "Enemy/Body"}, "outside": "Panel", "self": {"template": "Enemy"}}}],
                     "children": [{"name": "Body"}]}]
    })");
    // The last argument lets the search reach templates, which the plain lookup leaves out.
    GameObject* tmpl = FindObjectByPath(world_, "Enemy", true);
    ASSERT_NE(tmpl, nullptr);
    EXPECT_TRUE(tmpl->isTemplate());
    auto* th = tmpl->GetComponent<Holder>();
    EXPECT_EQ(th->inside.get(), FindObjectByPath(world_, "Enemy/Body", true));
    // "self" names the template object in the file but resolves to the Holder on it, since the
    // field refers to a component.
    EXPECT_EQ(th->self.get(), th);

    // Cloning redirects references that point into the template to the matching part of the clone,
    // and leaves those that point outside as they are. Two clones are made so that a reference to
    // the wrong one would show.
    GameObject& first = world_.Instantiate(*tmpl, glm::vec3(1, 0, 0));
    GameObject& second = world_.Instantiate(*tmpl, glm::vec3(2, 0, 0));
    EXPECT_EQ(first.GetComponent<Holder>()->inside.get(), first.child(0));
    EXPECT_EQ(second.GetComponent<Holder>()->self.get(), second.GetComponent<Holder>());

    json dump = DumpState(world_, DumpContext::FromWorld(world_));
    const json& objects = dump["objects"];
    EXPECT_EQ(objects["Enemy(Clone)"]["Holder"]["inside"]["ref"], "Enemy(Clone)/Body");
    // The number counts repeats of the whole path, so the second clone's child is
    // "Enemy(Clone)/Body#2" and not "Enemy(Clone)#2/Body".
    EXPECT_EQ(objects["Enemy(Clone)#2"]["Holder"]["inside"]["ref"], "Enemy(Clone)/Body#2");
    EXPECT_EQ(objects["Enemy(Clone)#2"]["Holder"]["self"]["ref"], "Enemy(Clone)#2");
    EXPECT_EQ(objects["Enemy(Clone)#2"]["Holder"]["outside"]["ref"], "Panel");
    // The label comes from the Panel's Target, so both clones still share the one outside object.
    EXPECT_EQ(objects["Enemy(Clone)#2"]["Holder"]["outside"]["label"], "panel");
    EXPECT_EQ(objects["Enemy(Clone)#2"]["position"], json::parse("[2.0, 0.0, 0.0]"));
    // Templates stay out of every finding part of the dump.
    EXPECT_FALSE(objects.contains("Enemy"));
    EXPECT_FALSE(objects.contains("Enemy/Body"));
    // Three Holders exist, but only the two clones count, even though the template is marked
    // active.
    EXPECT_EQ(dump["counts"]["Holder"], 2);
    EXPECT_EQ(dump["all"]["Holder"].size(), 2u);
    EXPECT_FALSE(dump["single"].contains("Holder"));
    // The template's own reference dumps as one.
    EXPECT_EQ(DumpComponent(world_, *th)["inside"]["template"], true);
}

TEST_F(SceneLoader, BindingsReachTheirOperationsWithTheirArguments) {
    // Windows comes before Other, so it is the Target that bindings without a target of their own
    // reach.
    load(R"({"objects": [
      {"name": "Windows", "components": [{"class": "Target"}]},
      {"name": "Other", "components": [{"class": "Target"}]},
      {"name": "Tab", "components": [{"class": "Press", "fields": {
         "onClick": {"call": "Target.Open", "arg": 2},
         "more": [{"call": "Target.SetSpeed", "arg": 3}, {"call": "Target.Say", "arg": "hi"},
                  {"call": "Target.Toggle", "arg": true}, {"call": "Target.Close"},
                  {"call": "Target.Open", "arg": 5, "target": "Other"}]}}]}
    ]})");
    auto* press = at<Press>("Tab");
    auto* windows = at<Target>("Windows");
    auto* other = at<Target>("Other");
    ASSERT_TRUE(press && windows && other);
    // Nothing is called by loading alone; Invoke runs the operation and reports whether it was
    // reached.
    EXPECT_TRUE(Invoke(press->onClick));
    EXPECT_EQ(windows->opened, 2);
    for (const Binding& b : press->more) EXPECT_TRUE(Invoke(b)) << b.call;
    EXPECT_EQ(windows->speed, 3.0f);  // a number operation takes an integer literal
    // The file says 3, but SetSpeed takes a number, so the argument is already stored as a float
    // once the scene is loaded.
    EXPECT_TRUE(std::holds_alternative<float>(press->more[0].arg));
    EXPECT_EQ(windows->said, "hi");
    EXPECT_TRUE(windows->flag);
    EXPECT_EQ(windows->closes, 1);
    EXPECT_EQ(other->opened, 5);  // the binding's target, not the first Target in the scene
    // Still 2 from onClick: the later Open with 5 went to Other alone.
    EXPECT_EQ(windows->opened, 2);
}

TEST_F(SceneLoader, EveryReloadBuildsTheFileAfresh) {
    auto parsed = SceneFile::Parse(kFullScene);
    ASSERT_TRUE(std::holds_alternative<SceneFile>(parsed));
    // Shared and const: the builder keeps using this one parsed file for each load, and no load
    // can alter it for the next.
    auto file = std::make_shared<const SceneFile>(std::move(std::get<SceneFile>(parsed)));
    world_.setSceneBuilder(SceneBuilderFor(file));
    world_.loadSceneNow(0);
    auto* k = at<Knobs>("A");
    ASSERT_NE(k, nullptr);
    // Spoils the loaded component, so that a reload keeping anything of the old state would show:
    // i would stay 99 instead of the file's -12, and the rows would stay empty.
    k->i = 99;
    k->rows.clear();
    // LoadScene only asks for the load, and the step below carries it out, while loadSceneNow
    // above builds at once. After the step the old pointer k must not be used, hence the new
    // lookup.
    world_.LoadScene(0);
    world_.step(1 / 60.0);
    auto* again = at<Knobs>("A");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->i, -12);
    EXPECT_EQ(again->rows.size(), 2u);
    // The reference must lead to the new P1, not to the one of the scene before.
    EXPECT_EQ(again->obj.get(), FindObjectByPath(world_, "P1"));
    // Seven is one copy of the file's objects; old ones left behind would raise it.
    EXPECT_EQ(world_.objects().size(), 7u);  // the old scene is gone
    EXPECT_EQ(world_.sceneLoads(), 2);
}

}  // namespace
