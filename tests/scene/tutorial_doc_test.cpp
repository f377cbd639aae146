// docs/tutorial.md lists the tutorial's steps as the game's step table says: its step table is the one the
// generator renders from that table, row for row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "scenegen/tutorial.h"

namespace {

// The lines of the first markdown table in `text` that begins with `header`, up to the first other line.
std::string TableIn(const std::string& text, const std::string& header) {
    std::istringstream in(text);
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside && line.rfind(header, 0) != 0) continue;
        if (inside && line.rfind("|", 0) != 0) break;
        inside = true;
        out += line + "\n";
    }
    return out;
}

TEST(TutorialDoc, TheDocsStepTableIsTheOneTheStepTableRenders) {
    const char* root = std::getenv("LANEHOLD_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    std::ifstream file(std::string(root) + "/docs/tutorial.md", std::ios::binary);
    ASSERT_TRUE(file) << "docs/tutorial.md";
    std::stringstream text;
    text << file.rdbuf();
    const std::string expected = lh::scenegen::TutorialStepTable();
    EXPECT_EQ(TableIn(text.str(), "| step |"), expected) << "docs/tutorial.md's step table should read:\n"
                                                         << expected;
}

}  // namespace
