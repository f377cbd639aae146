// The designer tables: a table that cannot be used names its file, line and column; the scene follows an
// edited table; the committed tables make the committed scenes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <glm/geometric.hpp>
#include <variant>

#include "game/battle/spawn.h"
#include "game/game.h"
#include "platform/look/look.h"
#include "platform/navigation/nav_components.h"
#include "platform/physics/volume.h"
#include "scene/scene_dump.h"
#include "scene/scene_file.h"
#include "scenegen/battle.h"
#include "scenegen/default_scene.h"
#include "scenegen/tables.h"

using namespace lh::scenegen;

namespace {

// Gives a test an empty folder of its own. The process id in the path keeps test programs running
// at the same time apart, and `name` keeps the tests of one program apart.
std::filesystem::path Scratch(const std::string& name) {
    auto dir =
        std::filesystem::temp_directory_path() / ("lanehold-tables-" + std::to_string(::getpid())) / name;
    // A second call with the same name must start empty: the copies below use no overwrite option,
    // so copying onto a file that already exists would throw.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Binary mode keeps "\r\n" and the byte order mark exactly as the test spells them. The unnamed
// stream closes at the end of the statement, so the file is complete before anything reads it.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// After the name come whether the number must be whole and its lowest and highest value; a last
// `true` makes the cell text, for which the 0, 0 range plays no part. So 1.5 is refused as a level
// and 11 as a cadence_s, while the name "a" passes.
const std::vector<TableColumn> kColumns = {
    {"level", true, 1, 99}, {"cadence_s", false, 0.1, 10}, {"name", true, 0, 0, true}};

// The source tree's tables in a scratch folder, for a test to edit.
std::filesystem::path CopiedTables(const std::string& name) {
    const auto dir = Scratch(name);
    std::filesystem::copy(LANEHOLD_SOURCE_TABLES, dir, std::filesystem::copy_options::recursive);
    return dir;
}

// enemies.csv with the cell of `column` (from 0) on the row of `level` set to `value`.
void SetEnemyCell(const std::filesystem::path& dir, int level, size_t column, const std::string& value) {
    std::ifstream in(dir / "enemies.csv");
    std::string out, line;
    for (int n = 0; std::getline(in, line); ++n) {
        if (n == level) {
            size_t from = 0;
            // Each step moves `from` just past the next comma, so column 4 starts after the fourth
            // one. Commas are counted without regard to quotes, so the cells before the wanted one
            // must not contain any.
            for (size_t c = 0; c < column; ++c) from = line.find(',', from) + 1;
            const size_t to = line.find(',', from);
            line.replace(from, (to == std::string::npos ? line.size() : to) - from, value);
        }
        out += line + "\n";
    }
    // The whole table is in `out` by now, which matters because this write truncates the same file
    // that was being read.
    Write(dir / "enemies.csv", out);
}

// The result points into `scene`, so the scene must outlive it and stay unchanged while it is
// used; null when no template has the name.
const json* TemplateNamed(const json& scene, const std::string& name) {
    for (const json& t : scene["templates"])
        if (t.value("name", "") == name) return &t;
    return nullptr;
}

// An object without a "components" list counts as having none, so the answer is false rather than
// an exception.
bool HasComponent(const json& o, const std::string& cls) {
    for (const json& c : o.value("components", json::array()))
        if (c.value("class", "") == cls) return true;
    return false;
}

// The source tree's tables again after a test that points elsewhere.
struct Restore {
    // The tables folder is a setting that outlasts a test. Restoring it in a destructor also
    // covers a failed ASSERT, which returns early, and an exception.
    ~Restore() { SetTablesDir(LANEHOLD_SOURCE_TABLES); }
};

}  // namespace

TEST(ScenegenTables, ABrokenTableNamesItsFileLineAndColumn) {
    const auto dir = Scratch("broken");
    struct Case {
        const char* what;
        const char* text;
        const char* place;  // file:LINE:COLUMN
        const char* says;
    };
    const Case cases[] = {
        {"a missing column", "level,name\n1,a\n2,b\n", ":1:3:", "no column 'cadence_s'"},
        {"a word for a number", "level,cadence_s,name\n1,0.5,a\n2,fast,b\n",
         ":3:2:", "'fast' is not a number"},
        {"a fraction for a whole number", "level,cadence_s,name\n1.5,0.5,a\n2,1,b\n",
         ":2:1:", "not a whole number"},
        {"a number out of range", "level,cadence_s,name\n1,0.5,a\n2,11,b\n", ":3:2:", "out of range"},
        {"a short row", "level,cadence_s,name\n1,0.5,a\n2,1\n", ":3:3:", "ends before column 'name'"},
        {"an empty cell", "level,cadence_s,name\n1,,a\n2,1,b\n", ":2:2:", "'' is not a number"},
        {"too few rows", "level,cadence_s,name\n1,0.5,a\n", ":3:1:", "too few rows: 1, the table needs 2"},
        {"no header", "", ":1:1:", "empty"},
        {"a byte order mark alone", "\xEF\xBB\xBF", ":1:1:", "empty"},
        {"a quote inside a plain cell", "level,cadence_s,name\n1,0.5,a\n2,1,b\"c\n", ":3:3:", "double quote"},
        {"text after a closing quote", "level,cadence_s,name\n1,\"0.5\"x,a\n2,1,b\n",
         ":2:2:", "closing quote"},
        {"a quoted cell that never closes", "level,cadence_s,name\n1,0.5,a\n2,1,\"b\n3,1,c\n",
         ":3:3:", "never closes"},
        {"a word after a byte order mark", "\xEF\xBB\xBFlevel,cadence_s,name\n1,0.5,a\nx,1,b\n",
         ":3:1:", "'x' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir / "t.csv";
        Write(file, c.text);
        try {
            // The 2 is the least number of data rows. The cases about other mistakes therefore
            // carry two rows, so that the row count is not what gets refused.
            Table::Read(file, kColumns, 2);
            ADD_FAILURE() << "read without an error";
        } catch (const TableError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(file.string() + c.place), std::string::npos) << m;
            EXPECT_NE(m.find(c.says), std::string::npos) << m;
        }
    }
    // A file that cannot be opened gives the same exception type as a bad cell, so a caller needs
    // only one handler.
    EXPECT_THROW(Table::Read(dir / "missing.csv", kColumns, 1), TableError);
}

TEST(ScenegenTables, ColumnsAreFoundByNameWithSpacesAndCarriageReturnsIgnored) {
    const auto dir = Scratch("read");
    // The header has another order than kColumns and an extra "note" column, so reading by
    // position would fail here. The blank line between the records adds no row: the count below is
    // 2.
    Write(dir / "t.csv", "note, name ,cadence_s,level\r\nfirst,a, 0.25 ,1\r\n\r\nsecond,b,2,2\r\n");
    const Table t = Table::Read(dir / "t.csv", kColumns, 2);
    ASSERT_EQ(t.rows(), 2u);
    EXPECT_EQ(t.whole(1, "level"), 2);
    EXPECT_DOUBLE_EQ(t.number(0, "cadence_s"), 0.25);
    EXPECT_EQ(t.text(1, "name"), "b");
    // Rows are indexed from 0, so 2 is one past the last; it must throw rather than read beyond
    // the table.
    EXPECT_THROW(t.number(2, "level"), TableError);
}

// What a spreadsheet exports: a byte order mark, quoted header and cells (with commas, doubled quotes and a
// line end inside), CRLF line ends. The rows read as their plain text and keep their own lines for errors.
TEST(ScenegenTables, ASpreadsheetsExportReadsAsItsPlainText) {
    const auto dir = Scratch("spreadsheet");
    Write(dir / "t.csv",
          "\xEF\xBB\xBF\"level\",\"cadence_s\",\"name\",\"note\"\r\n"
          "1,\"0.5\",\"a, with a comma\",\"two\r\nlines\"\r\n"
          "\"2\", 1.5 ,\"say \"\"hi\"\"\",\r\n"
          "3,1,\"  padded  \",x\r\n");
    // The line end inside the first record's quoted note does not start a new row, so the text's
    // five physical lines are a header and three rows.
    const Table t = Table::Read(dir / "t.csv", kColumns, 3);
    ASSERT_EQ(t.rows(), 3u);
    EXPECT_EQ(t.whole(0, "level"), 1);
    EXPECT_EQ(t.whole(1, "level"), 2);
    EXPECT_DOUBLE_EQ(t.number(1, "cadence_s"), 1.5);
    EXPECT_EQ(t.text(0, "name"), "a, with a comma");
    EXPECT_EQ(t.text(1, "name"), "say \"hi\"");
    // Spaces inside quotes belong to the text, whereas those around the plain cell 1.5 above are
    // dropped.
    EXPECT_EQ(t.text(2, "name"), "  padded  ");
    // The row after a cell of two lines is on line 4 of the file.
    try {
        t.refuse(1, "level", "refused");
        ADD_FAILURE() << "no error";
    } catch (const TableError& e) {
        EXPECT_NE(std::string(e.what()).find("t.csv:4:1: refused"), std::string::npos) << e.what();
    }
}

TEST(ScenegenTables, TheSceneFollowsAnEditedTableAndRefusesABrokenOne) {
    Restore restore;
    const auto dir = Scratch("edited");
    std::filesystem::copy(LANEHOLD_SOURCE_TABLES, dir, std::filesystem::copy_options::recursive);
    // Level 3's enemy gets 999 health.
    std::ifstream in(dir / "enemies.csv");
    // The leading line end ties the match to the start of a row, so "3," at the end of another
    // number, as in "13,", is not taken for level 3.
    std::string text((std::istreambuf_iterator<char>(in)), {}), line3 = "\n3,";
    const auto at = text.find(line3);
    ASSERT_NE(at, std::string::npos);
    // Replaces the second cell only: from just after "\n3," up to the next comma.
    text.replace(at + line3.size(), text.find(',', at + line3.size()) - (at + line3.size()), "999");
    Write(dir / "enemies.csv", text);
    SetTablesDir(dir);
    const json scene = BuildDefaultScene();
    const json* enemy = nullptr;
    for (const json& t : scene["templates"])
        if (t.value("name", "") == "Enemy03") enemy = &t;
    ASSERT_NE(enemy, nullptr);
    // Level 3 brings a group: its one member, which every clone is filled with, has the new health.
    ASSERT_TRUE(HasComponent(*enemy, "EnemyGroup"));
    ASSERT_EQ((*enemy)["children"].size(), 1u);
    EXPECT_EQ((*enemy)["children"][0]["components"][0]["fields"]["_health"], 999);

    // The header has four cells, so the missing "gems" is reported at column 5, by the rule that
    // the first broken-table case shows.
    Write(dir / "director.csv", "row,waves,boss,money\n0,2,0,0\n");
    SetTablesDir(dir);
    try {
        DirectorSceneText();
        ADD_FAILURE() << "a director table without its gems column made a scene";
    } catch (const TableError& e) {
        EXPECT_NE(std::string(e.what()).find("director.csv:1:5: no column 'gems'"), std::string::npos)
            << e.what();
    }
}

TEST(ScenegenTables, ALevelBringsItsEnemiesPerSpawnAsAGroupOfWholeEnemies) {
    Restore restore;
    const auto dir = CopiedTables("groups");
    // Column 4 counts from 0, so it is the fifth cell. Level 2 gets one enemy a spawn and level 3
    // seven, to cover both shapes a template can take.
    SetEnemyCell(dir, 2, 4, "1");
    SetEnemyCell(dir, 3, 4, "7");
    SetTablesDir(dir);
    const json scene = BuildDefaultScene();
    const json* single = TemplateNamed(scene, "Enemy02");
    ASSERT_NE(single, nullptr);
    EXPECT_TRUE(HasComponent(*single, "Enemy"));  // one a clone: the enemy itself

    // The file holds the group's one member and its count; the game fills each clone.
    const json* group = TemplateNamed(scene, "Enemy03");
    ASSERT_NE(group, nullptr);
    ASSERT_EQ((*group)["components"].size(), 1u);
    const json& fill = (*group)["components"][0];
    EXPECT_EQ(fill["class"], "EnemyGroup");
    EXPECT_EQ(fill["fields"]["count"], 7);
    ASSERT_EQ((*group)["children"].size(), 1u);

    // A clone of it in the game: seven whole enemies, each with its own agent, hit volume and body.
    lh::RegisterGameClasses();
    // Going through text puts the scene through the game's own loader. The game's classes are
    // registered first because the scene refers to them by name.
    auto parsed = lh::SceneFile::Parse(SceneText(scene));
    // The message after << is evaluated only when the assertion fails, so std::get does not throw
    // on a scene that parsed.
    ASSERT_TRUE(std::holds_alternative<lh::SceneFile>(parsed)) << std::get<lh::LoadError>(parsed).message();
    lh::World world;
    lh::Build(world, std::get<lh::SceneFile>(parsed));
    const lh::GameObject* templ = lh::FindObjectByPath(world, "Enemy03", true);
    ASSERT_NE(templ, nullptr);
    std::vector<lh::Enemy*> members = lh::EnemiesOf(world.Instantiate(*templ, {0, 0, 0}));
    ASSERT_EQ(members.size(), 7u);
    for (const lh::Enemy* e : members) {
        SCOPED_TRACE(e->gameObject().name);
        const lh::GameObject& m = e->gameObject();
        // Compares addresses: a reference still pointing at the template's agent or at another
        // member's would be non-null and yet fail here. The renderer and the animator are checked
        // the same way against this member's own child.
        EXPECT_EQ(e->_agent.get(), m.GetComponent<lh::NavMeshAgent>());
        EXPECT_NE(m.GetComponent<lh::BoxVolume>(), nullptr);
        ASSERT_EQ(m.children().size(), 1u);  // the body and its look
        EXPECT_EQ(&e->_bodyRenderer->gameObject(), m.child(0));
        EXPECT_EQ(&e->_animator->gameObject(), m.child(0));
        EXPECT_NE(m.child(0)->GetComponent<lh::Look>(), nullptr);
    }
    // Spread so that no two stand inside each other.
    for (size_t i = 0; i < members.size(); ++i)
        for (size_t j = i + 1; j < members.size(); ++j)
            EXPECT_GE(glm::distance(members[i]->transform().position(), members[j]->transform().position()),
                      1.05f)
                << i << " and " << j;
}

TEST(ScenegenTables, ABrokenEnemiesPerSpawnStopsTheGenerator) {
    Restore restore;
    const std::pair<const char*, const char*> cases[] = {{"0", "out of range"},
                                                         {"-2", "out of range"},
                                                         {"many", "'many' is not a number"},
                                                         {"1000000", "out of range"},
                                                         {"2.5", "not a whole number"}};
    for (const auto& [value, says] : cases) {
        SCOPED_TRACE(value);
        // Every round starts from a fresh copy, so the value under test is the only change and an
        // earlier bad cell cannot cause the error.
        const auto dir = CopiedTables("per-spawn");
        SetEnemyCell(dir, 3, 4, value);
        SetTablesDir(dir);
        try {
            BuildDefaultScene();
            ADD_FAILURE() << "a scene with " << value << " enemies a spawn";
        } catch (const TableError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("enemies.csv:4:5:"), std::string::npos) << m;
            EXPECT_NE(m.find(says), std::string::npos) << m;
        }
    }
}
