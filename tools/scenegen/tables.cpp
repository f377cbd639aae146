/*
 * Turns a CSV file into a checked table of numbers and written cells, and keeps each loaded table
 * for later lookups. Table::Get looks in a process-wide cache keyed by file path and on a miss
 * calls Table::Read, which has Records split the file into rows, matches the wanted columns to the
 * header and checks the cells one by one. Rows are stored in the order the caller asked for the
 * columns, while separate lists remember file lines and columns so that refuse can point back into
 * the file. SetTablesDir belongs before the first Get, since it empties that cache.
 */
#include "scenegen/tables.h"

#include <csv.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#ifndef LANEHOLD_TABLES_DIR
#define LANEHOLD_TABLES_DIR "assets/tables"
#endif

namespace lh::scenegen {

namespace {

// The static local is set up on first use, so a caller in another source file need not care about
// initialisation order.
std::filesystem::path& dirSetting() {
    static std::filesystem::path dir = LANEHOLD_TABLES_DIR;
    return dir;
}

std::map<std::string, std::unique_ptr<Table>>& cache() {
    static std::map<std::string, std::unique_ptr<Table>> tables;
    return tables;
}

// One row of the file as the CSV parser hands it over: its cells and the line it begins on.
struct Record {
    size_t line = 0;
    std::vector<std::string> cells;
};

// The file's rows as a spreadsheet writes them (RFC 4180: cells in double quotes may hold commas, doubled
// quotes and line ends; a UTF-8 byte order mark before the header is not part of it). Spaces and tabs
// around a plain cell are not part of it either. Blank lines are no rows. The parser is fed a line at a
// time, so each row knows the line it begins on and a fault the line it is on.
class Records {
public:
    explicit Records(std::string file) : file_(std::move(file)) {
        csv_init(&parser_, CSV_STRICT | CSV_STRICT_FINI);
    }
    ~Records() { csv_free(&parser_); }
    // The parser owns a buffer that the destructor frees, so a copy would free it twice.
    Records(const Records&) = delete;
    Records& operator=(const Records&) = delete;

    std::vector<Record> read(std::istream& in) {
        std::string text;
        for (size_t lineNo = 1; std::getline(in, text); ++lineNo) {
            if (lineNo == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
            // getline strips the line end, but the parser needs it to close the row, or to keep it
            // as text inside a quoted cell that runs on.
            text += '\n';
            line_ = lineNo;
            // The parser returns how many bytes it took; in strict mode it stops early at a
            // malformed quote, so a short count means a fault on this line.
            if (csv_parse(&parser_, text.data(), text.size(), &Records::cell, &Records::rowEnd, this) !=
                text.size())
                fail(lineNo,
                     "a double quote inside a plain cell, or text after a quoted cell's closing quote");
        }
        if (csv_fini(&parser_, &Records::cell, &Records::rowEnd, this) != 0)
            fail(open_.line, "a quoted cell that never closes");
        // The rows are moved out, so a Records object serves one read.
        return std::move(rows_);
    }

private:
    static void cell(void* text, size_t size, void* self) {
        Records& r = *static_cast<Records*>(self);
        // Only the row's first finished cell sets its line, so later cells that span lines do not
        // move it.
        if (r.open_.cells.empty()) r.open_.line = r.line_;
        r.open_.cells.emplace_back(static_cast<const char*>(text), size);
    }
    static void rowEnd(int, void* self) {
        Records& r = *static_cast<Records*>(self);
        // A row holding a single empty cell counts as blank, but a line with just a comma gives
        // two empty cells and is kept.
        const bool blank = r.open_.cells.size() == 1 && r.open_.cells[0].empty();
        if (!r.open_.cells.empty() && !blank) r.rows_.push_back(std::move(r.open_));
        r.open_ = {};
    }
    [[noreturn]] void fail(size_t line, const std::string& what) {
        // The fault lies in the cell after the finished ones: with two cells done it reports
        // column 3.
        throw TableError(file_ + ":" + std::to_string(line) + ":" + std::to_string(open_.cells.size() + 1) +
                         ": " + what);
    }

    std::string file_;
    csv_parser parser_{};
    size_t line_ = 0;
    Record open_;
    std::vector<Record> rows_;
};

// Stream formatting keeps limits short in messages: 1 prints as "1", where std::to_string would
// give "1.000000".
std::string formatLimit(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

}  // namespace

void SetTablesDir(const std::filesystem::path& dir) {
    dirSetting() = dir;
    // Destroys the cached tables, so references handed out by Get earlier must not be used after
    // this.
    cache().clear();
}

std::filesystem::path TablesDir() {
    return dirSetting();
}

const Table& Table::Get(const std::string& name, const std::vector<TableColumn>& columns, size_t minRows) {
    const std::filesystem::path file = TablesDir() / (name + ".csv");
    auto& tables = cache();
    auto it = tables.find(file.string());
    // Columns and minRows count only on the first load of a file; later calls get the kept table
    // unchecked against theirs. If Read throws, nothing is stored and the next call reads again.
    if (it == tables.end())
        it = tables.emplace(file.string(), std::make_unique<Table>(Read(file, columns, minRows))).first;
    return *it->second;
}

Table Table::Read(const std::filesystem::path& file, const std::vector<TableColumn>& columns,
                  size_t minRows) {
    Table t;
    t.file_ = file.string();
    std::ifstream in(file);
    if (!in) throw TableError(t.file_ + ":1:1: cannot read the table");
    auto fail = [&t](size_t line, size_t column, const std::string& what) {
        throw TableError(t.file_ + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + what);
    };
    Records parser(t.file_);
    const std::vector<Record> records = parser.read(in);
    if (records.empty()) fail(1, 1, "the table is empty: expected a header row");
    size_t lineNo = 0;
    std::vector<size_t> place;  // for each wanted column, its cell in a line
    for (const Record& record : records) {
        lineNo = record.line;
        if (&record == &records.front()) {
            const std::vector<std::string>& header = record.cells;
            for (const TableColumn& c : columns) {
                size_t at = 0;
                while (at < header.size() && header[at] != c.name) ++at;
                if (at == header.size())
                    fail(lineNo, header.size() + 1, "no column '" + c.name + "' in the header");
                place.push_back(at);
                t.places_.push_back(at + 1);
                // The right side is evaluated before the new key is inserted, so the first column
                // gets 0, the next 1, matching the order cells are pushed into each row.
                t.index_[c.name] = t.index_.size();
            }
            continue;
        }
        const std::vector<std::string>& cells = record.cells;
        std::vector<double> row;
        std::vector<std::string> written;
        for (size_t k = 0; k < columns.size(); ++k) {
            const TableColumn& c = columns[k];
            const size_t col = place[k] + 1;
            // Only a row too short for a wanted column is refused; extra cells are ignored.
            if (place[k] >= cells.size()) fail(lineNo, col, "the row ends before column '" + c.name + "'");
            const std::string& cell = cells[place[k]];
            written.push_back(cell);
            if (c.text) {
                if (cell.empty()) fail(lineNo, col, "empty cell (column '" + c.name + "')");
                // The 0 is a placeholder that keeps later columns at their index_ positions;
                // number() on a text column returns it.
                row.push_back(0);
                continue;
            }
            double v = 0;
            auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
            // from_chars stops at the first character it cannot use, so "12abc" is caught by the
            // end check; it also accepts "inf" and "nan", which isfinite turns away.
            if (cell.empty() || ec != std::errc() || end != cell.data() + cell.size() || !std::isfinite(v))
                fail(lineNo, col, "'" + cell + "' is not a number (column '" + c.name + "')");
            // The value decides, not the spelling: "3.0" passes and "3.5" does not.
            if (c.whole && v != std::floor(v))
                fail(lineNo, col, "'" + cell + "' is not a whole number (column '" + c.name + "')");
            if (v < c.min || v > c.max)
                fail(lineNo, col,
                     "'" + cell + "' is out of range: column '" + c.name + "' takes " + formatLimit(c.min) +
                         " to " + formatLimit(c.max));
            row.push_back(v);
        }
        t.rows_.push_back(std::move(row));
        t.cells_.push_back(std::move(written));
        t.lines_.push_back(lineNo);
    }
    if (t.rows_.size() < minRows)
        fail(lineNo + 1, 1,
             "too few rows: " + std::to_string(t.rows_.size()) + ", the table needs " +
                 std::to_string(minRows));
    return t;
}

double Table::number(size_t row, const std::string& column) const {
    auto it = index_.find(column);
    // Row counts data rows from 0, without the header; the message shows it from 1.
    if (it == index_.end() || row >= rows_.size())
        throw TableError(file_ + ": the rules read row " + std::to_string(row + 1) + " of column '" + column +
                         "', which the table does not have");
    return rows_[row][it->second];
}

const std::string& Table::text(size_t row, const std::string& column) const {
    auto it = index_.find(column);
    if (it == index_.end() || row >= rows_.size())
        throw TableError(file_ + ": the rules read row " + std::to_string(row + 1) + " of column '" + column +
                         "', which the table does not have");
    return cells_[row][it->second];
}

void Table::refuse(size_t row, const std::string& column, const std::string& what) const {
    auto it = index_.find(column);
    // An unknown row or column falls back to 1, so the original complaint still gets reported.
    const size_t line = row < lines_.size() ? lines_[row] : 1;
    const size_t col = it != index_.end() ? places_[it->second] : 1;
    throw TableError(file_ + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + what);
}

}  // namespace lh::scenegen
