// The scene loader against hostile files: nesting, numbers beyond a double, sizes, long and odd texts.
// Each is a LoadError with a readable message, never a throw, a stack overflow or a file read whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "scene/scene_file.h"
#include "scene/test_components.h"

using namespace lh;
using namespace scenetest;

namespace {

// `depth` objects each inside the previous one's "children".
std::string nestedChildren(int depth, const std::string& name = "a") {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) text += R"({"name": ")" + name + R"(", "children": [)";
    for (int i = 0; i < depth; ++i) text += "]}";
    return text + "]}";
}

// An object whose Target label is `value` (raw JSON).
std::string withLabel(const std::string& value) {
    return R"({"objects": [{"name": "A", "components": [{"class": "Target", "fields": {"label": )" + value +
           "}}]}]}";
}

std::string nestedArrays(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

LoadError refused(const std::string& text) {
    auto parsed = SceneFile::Parse(text, {.source = "scene.json"});
    if (!std::holds_alternative<LoadError>(parsed)) {
        ADD_FAILURE() << "loaded";
        return {};
    }
    return std::get<LoadError>(parsed);
}

class SceneLimits : public ::testing::Test {
protected:
    void SetUp() override { RegisterTestClasses(); }
};

TEST_F(SceneLimits, HostileFilesAreRefusedWithAReadableMessage) {
    struct Case {
        const char* name;
        std::string text;
        std::string says;
    };
    const Case cases[] = {
        // Each of these crashed the loader: recursion in the object walk, a recursive serialisation of the
        // value for the message, the JSON library's uncaught out-of-range error.
        {"20,000 nested children", nestedChildren(20000), "nest deeper than 128 levels at line 1, column "},
        {"format nested 100,000 deep", R"({"format": )" + nestedArrays(100000) + R"(, "objects": []})",
         "nest deeper than 128 levels at line 1, column 139"},
        {"field nested 100,000 deep", withLabel(nestedArrays(100000)), "nest deeper than 128 levels"},
        {"number beyond a double", withLabel("1e400"), "not valid JSON: number overflow parsing '1e400'"},
        {"negative number beyond a double", withLabel("-1e400"), "number overflow"},
        {"integer beyond 64 bits", R"({"format": 99999999999999999999999, "objects": []})",
         "unsupported format"},
        {"line counted", "{\n\"objects\": [\n" + nestedArrays(200) + "]}", "at line 3, column 127"},
        // The text before the brackets ends in an escaped backslash, so its closing quote is a real one.
        {"after a text ending in a backslash", withLabel("[\"a\\\\\", " + nestedArrays(200) + "]"),
         "nest deeper than 128 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadError e = refused(c.text);
        EXPECT_NE(e.detail.find(c.says), std::string::npos) << e.message();
        EXPECT_LT(e.message().size(), 600u);
    }
}

TEST_F(SceneLimits, NestingLimitSitsWhereItSays) {
    // Object k of a chain sits at depth 2k+1: 63 objects nest 127 deep and load, 64 do not.
    auto deepest = SceneFile::Parse(nestedChildren(63));
    ASSERT_TRUE(std::holds_alternative<SceneFile>(deepest)) << std::get<LoadError>(deepest).message();
    const SceneFile& file = std::get<SceneFile>(deepest);
    ASSERT_EQ(file.objects().size(), 63u);
    EXPECT_EQ(file.objects().back().path.size(), 2u * 63 - 1);
    EXPECT_EQ(file.objects().back().parent, 61);
    EXPECT_NE(refused(nestedChildren(64)).detail.find("deeper than 128"), std::string::npos);
    // Brackets inside texts and escaped quotes do not nest.
    std::string label = "\"" + std::string(500, '[') + "\\\"" + std::string(500, '{') + "\"";
    EXPECT_TRUE(std::holds_alternative<SceneFile>(SceneFile::Parse(withLabel(label))));
}

TEST_F(SceneLimits, LongNamesNestedDeepAreBounded) {
    // 20 objects named 200,000 bytes each, one inside the other: a 4 MB file whose paths would take 42 MB.
    LoadError e = refused(nestedChildren(20, std::string(200000, 'n')));
    EXPECT_NE(e.detail.find("paths of the scene's objects add up to more than 16 MiB"), std::string::npos);
    EXPECT_EQ(e.pointer.rfind("/objects/0/children/0/children/0/", 0), 0u);
    EXPECT_LT(e.message().size(), 600u);
}

TEST_F(SceneLimits, MessagesAreCutAndEscaped) {
    // A misspelt key of a megabyte holding a newline and a terminal escape.
    std::string key = "evil\n\x1b[31mkey" + std::string(1 << 20, 'k') + "tail";
    LoadError e = refused(R"({"objects": [{"name": "A", ")" + std::string("evil\\n\\u001b[31mkey") +
                          std::string(1 << 20, 'k') + R"(tail": 1}]})");
    EXPECT_EQ(e.pointer.size(), std::string("/objects/0/").size() + key.size());  // kept whole for callers
    std::string m = e.message();
    EXPECT_LT(m.size(), 600u);
    EXPECT_EQ(m.find('\n'), std::string::npos);
    EXPECT_EQ(m.find('\x1b'), std::string::npos);
    EXPECT_NE(m.find("scene.json: /objects/0/evil\\x0a\\x1b[31mkeykk"), std::string::npos) << m;
    EXPECT_NE(m.find("kkkktail: unknown key 'evil\\x0a\\x1b[31mkeykk"), std::string::npos) << m;
    // Escapes count against the length too: a key of DEL bytes, four bytes each once escaped.
    std::string del =
        refused(R"({"objects": [{"name": "A", ")" + std::string(2000, '\x7f') + R"(": 1}]})").message();
    EXPECT_LT(del.size(), 600u);
    EXPECT_NE(del.find("\\x7f...\\x7f"), std::string::npos) << del;
}

TEST_F(SceneLimits, CutTextsKeepWholeCharacters) {
    // A wrong-typed text whose 37th byte falls inside a two-byte character: the shortened text in the
    // message used to split it, and making JSON of the broken text threw.
    std::string text = std::string(36, 'a') + "\xc3\xa9" + std::string(10, 'b');
    LoadError e = refused(R"({"objects": [{"name": "A", "active": ")" + text + R"("}]})");
    EXPECT_NE(e.detail.find("got the text \"" + std::string(36, 'a') + "...\""), std::string::npos)
        << e.detail;
    // The message's own cut, in a long name of two-byte characters.
    std::string name;
    for (int i = 0; i < 400; ++i) name += "\xc3\xa9";
    LoadError n = refused(R"({"objects": [{"name": ")" + name + R"(/x"}]})");
    std::string m = n.message();
    for (size_t at = m.find("..."); at != std::string::npos; at = m.find("...", at + 3)) {
        ASSERT_GE(at, 1u);
        EXPECT_NE(static_cast<unsigned char>(m[at - 1]), 0xc3u) << "a character split before the cut";
        EXPECT_NE(static_cast<unsigned char>(m[at + 3]) & 0xC0, 0x80u) << "a character split after the cut";
    }
}

TEST_F(SceneLimits, FileSizeIsLimitedBeforeReading) {
    // /dev/zero never ends: it must be refused before reading, not read until memory runs out.
    auto zero = SceneFile::ParseFile("/dev/zero");
    ASSERT_TRUE(std::holds_alternative<LoadError>(zero));
    EXPECT_EQ(std::get<LoadError>(zero).message(),
              "/dev/zero: the scene file is a character device, not a regular file");

    auto dir = std::filesystem::temp_directory_path() / "lh_scene_limits";
    std::filesystem::create_directories(dir);
    auto folder = SceneFile::ParseFile(dir);
    ASSERT_TRUE(std::holds_alternative<LoadError>(folder));
    EXPECT_NE(std::get<LoadError>(folder).detail.find("a folder"), std::string::npos);

    // A file of exactly the limit is read and parsed (spaces around a valid scene); one byte more is not.
    std::string scene = R"({"objects": []})";
    auto file = dir / "big.json";
    {
        std::ofstream out(file, std::ios::binary);
        out << scene << std::string(kSceneMaxBytes - scene.size(), ' ');
    }
    EXPECT_TRUE(std::holds_alternative<SceneFile>(SceneFile::ParseFile(file)));
    {
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out << ' ';
    }
    auto big = SceneFile::ParseFile(file);
    ASSERT_TRUE(std::holds_alternative<LoadError>(big));
    EXPECT_NE(std::get<LoadError>(big).detail.find("larger than 16 MiB"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
