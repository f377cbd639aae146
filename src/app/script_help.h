// A line of the script language's help: what to write and what it does. `lanehold run --help` lays the
// lines out in two columns; a line with no usage goes on under the one before it.
#pragma once

#include <string>
#include <vector>

namespace lh {

struct ScriptHelpLine {
    std::string usage;
    std::string text;
};

// The lines, each as "  USAGE  TEXT" with the texts in one column (a usage too wide for it pushes its text
// on), every line ended.
std::string LayOutScriptHelp(const std::vector<ScriptHelpLine>& lines);

}  // namespace lh
