// The designer tables: a table that cannot be used names its file, line and column; the scene follows an
// edited table; the committed tables make the committed scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "scenegen/battle.h"
#include "scenegen/default_scene.h"
#include "scenegen/tables.h"

using namespace lh::scenegen;

namespace {

std::filesystem::path Scratch(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("lanehold-tables-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void Write(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

const std::vector<TableColumn> kColumns = {{"level", true, 1, 99}, {"cadence_s", false, 0.1, 10}, {"name", true, 0, 0, true}};

// The source tree's tables again after a test that points elsewhere.
struct Restore {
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
        {"a word for a number", "level,cadence_s,name\n1,0.5,a\n2,fast,b\n", ":3:2:", "'fast' is not a number"},
        {"a fraction for a whole number", "level,cadence_s,name\n1.5,0.5,a\n2,1,b\n", ":2:1:", "not a whole number"},
        {"a number out of range", "level,cadence_s,name\n1,0.5,a\n2,11,b\n", ":3:2:", "out of range"},
        {"a short row", "level,cadence_s,name\n1,0.5,a\n2,1\n", ":3:3:", "ends before column 'name'"},
        {"an empty cell", "level,cadence_s,name\n1,,a\n2,1,b\n", ":2:2:", "'' is not a number"},
        {"too few rows", "level,cadence_s,name\n1,0.5,a\n", ":3:1:", "too few rows: 1, the table needs 2"},
        {"no header", "", ":1:1:", "empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir / "t.csv";
        Write(file, c.text);
        try {
            Table::Read(file, kColumns, 2);
            ADD_FAILURE() << "read without an error";
        } catch (const TableError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find(file.string() + c.place), std::string::npos) << m;
            EXPECT_NE(m.find(c.says), std::string::npos) << m;
        }
    }
    EXPECT_THROW(Table::Read(dir / "missing.csv", kColumns, 1), TableError);
}

TEST(ScenegenTables, ColumnsAreFoundByNameWithSpacesAndCarriageReturnsIgnored) {
    const auto dir = Scratch("read");
    Write(dir / "t.csv", "note, name ,cadence_s,level\r\nfirst,a, 0.25 ,1\r\n\r\nsecond,b,2,2\r\n");
    const Table t = Table::Read(dir / "t.csv", kColumns, 2);
    ASSERT_EQ(t.rows(), 2u);
    EXPECT_EQ(t.whole(1, "level"), 2);
    EXPECT_DOUBLE_EQ(t.number(0, "cadence_s"), 0.25);
    EXPECT_EQ(t.text(1, "name"), "b");
    EXPECT_THROW(t.number(2, "level"), TableError);
}

TEST(ScenegenTables, TheSceneFollowsAnEditedTableAndRefusesABrokenOne) {
    Restore restore;
    const auto dir = Scratch("edited");
    std::filesystem::copy(LANEHOLD_SOURCE_TABLES, dir, std::filesystem::copy_options::recursive);
    // Level 3's enemy gets 999 health.
    std::ifstream in(dir / "enemies.csv");
    std::string text((std::istreambuf_iterator<char>(in)), {}), line3 = "\n3,";
    const auto at = text.find(line3);
    ASSERT_NE(at, std::string::npos);
    text.replace(at + line3.size(), text.find(',', at + line3.size()) - (at + line3.size()), "999");
    Write(dir / "enemies.csv", text);
    SetTablesDir(dir);
    const json scene = BuildDefaultScene();
    const json* enemy = nullptr;
    for (const json& t : scene["templates"])
        if (t.value("name", "") == "Enemy03") enemy = &t;
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ((*enemy)["components"][0]["fields"]["_health"], 999);

    Write(dir / "director.csv", "row,waves,boss,money\n0,2,0,0\n");
    SetTablesDir(dir);
    try {
        DirectorSceneText();
        ADD_FAILURE() << "a director table without its gems column made a scene";
    } catch (const TableError& e) {
        EXPECT_NE(std::string(e.what()).find("director.csv:1:5: no column 'gems'"), std::string::npos) << e.what();
    }
}
