// Queries into a state dump for `expect PATH OP VALUE`: the path syntax, the comparison rules and
// the value literals. Types are kept: a text never equals a number, null equals only null, and
// integers and floats compare by value.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lh {

// The dump's JSON: keys in the order they were written (fields as described, analytics parameters as
// reported). Comparisons never depend on that order.
using DumpJson = nlohmann::ordered_json;

struct JsonLookup {
    const DumpJson* value = nullptr;  // never nullptr when error is empty
    std::string error;                // a syntax error in the path
    bool ok() const { return error.empty(); }
};

// Path: segments joined by '.', a key with other characters as ["..."] (JSON string escapes),
// and [N] / [-N] for array entries from the start / the end ([-1] is the last):
//   objects["Canvas/Panel"].Text.text    statics["Spawn.isStop"]    analytics[-1].name
// A key or entry that is not there reads as null, also below it. "" names the whole document.
JsonLookup JsonAt(const DumpJson& root, std::string_view path);

// One step of a path: a key, or an entry from the start (index >= 0) or the end (index < 0).
struct PathStep {
    bool isIndex = false;
    std::string key;
    long long index = 0;  // "[-0]" names no entry: LLONG_MIN
};
struct ParsedPath {
    std::vector<PathStep> steps;
    std::string error;  // a syntax error, as JsonAt reports it
    bool ok() const { return error.empty(); }
};
ParsedPath ParsePath(std::string_view path);
// Follows steps[from..] below `root`; never nullptr (null for what is not there).
const DumpJson* Walk(const DumpJson& root, const std::vector<PathStep>& steps, size_t from = 0);

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge, Contains };
std::optional<CompareOp> ParseCompareOp(std::string_view text);  // == != < <= > >= contains
const char* CompareOpText(CompareOp op);

// == and !=: numbers by value (2 == 2.0), texts, booleans, null, arrays and objects by content;
// values of different types are never equal. < <= > >=: numbers by value, texts by byte order
// (so date-time texts order by time); any other pair is false. contains: a text holds the expected text
// (the empty text is in every text), or a list holds an entry equal to the expected value; else false.
bool Compare(const DumpJson& actual, CompareOp op, const DumpJson& expected);

struct LiteralParse {
    DumpJson value;
    std::string error;
    bool ok() const { return error.empty(); }
};
// A JSON literal: a number, a "quoted text", true, false, null (arrays and objects are read too,
// for == and != on whole vectors and records).
LiteralParse ParseLiteral(std::string_view text);

}  // namespace lh
