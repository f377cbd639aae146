#include "scenegen/tables.h"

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

std::filesystem::path& dirSetting() {
    static std::filesystem::path dir = LANEHOLD_TABLES_DIR;
    return dir;
}

std::map<std::string, std::unique_ptr<Table>>& cache() {
    static std::map<std::string, std::unique_ptr<Table>> tables;
    return tables;
}

std::vector<std::string> splitCells(const std::string& line) {
    std::vector<std::string> cells;
    std::string cell;
    for (char c : line) {
        if (c == ',') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += c;
        }
    }
    cells.push_back(cell);
    for (std::string& s : cells) {
        const auto b = s.find_first_not_of(" \t");
        const auto e = s.find_last_not_of(" \t");
        s = b == std::string::npos ? "" : s.substr(b, e - b + 1);
    }
    return cells;
}

std::string formatLimit(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

}  // namespace

void SetTablesDir(const std::filesystem::path& dir) {
    dirSetting() = dir;
    cache().clear();
}

std::filesystem::path TablesDir() {
    return dirSetting();
}

const Table& Table::Get(const std::string& name, const std::vector<TableColumn>& columns, size_t minRows) {
    const std::filesystem::path file = TablesDir() / (name + ".csv");
    auto& tables = cache();
    auto it = tables.find(file.string());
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
    std::string text;
    size_t lineNo = 0;
    std::vector<size_t> place;  // for each wanted column, its cell in a line
    while (std::getline(in, text)) {
        ++lineNo;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (lineNo == 1) {
            const std::vector<std::string> header = splitCells(text);
            for (const TableColumn& c : columns) {
                size_t at = 0;
                while (at < header.size() && header[at] != c.name) ++at;
                if (at == header.size())
                    fail(1, header.size() + 1, "no column '" + c.name + "' in the header");
                place.push_back(at);
                t.places_.push_back(at + 1);
                t.index_[c.name] = t.index_.size();
            }
            continue;
        }
        if (text.find_first_not_of(" \t") == std::string::npos) continue;  // blank lines end nothing
        const std::vector<std::string> cells = splitCells(text);
        std::vector<double> row;
        std::vector<std::string> written;
        for (size_t k = 0; k < columns.size(); ++k) {
            const TableColumn& c = columns[k];
            const size_t col = place[k] + 1;
            if (place[k] >= cells.size()) fail(lineNo, col, "the row ends before column '" + c.name + "'");
            const std::string& cell = cells[place[k]];
            written.push_back(cell);
            if (c.text) {
                if (cell.empty()) fail(lineNo, col, "empty cell (column '" + c.name + "')");
                row.push_back(0);
                continue;
            }
            double v = 0;
            auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
            if (cell.empty() || ec != std::errc() || end != cell.data() + cell.size() || !std::isfinite(v))
                fail(lineNo, col, "'" + cell + "' is not a number (column '" + c.name + "')");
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
    if (lineNo == 0) fail(1, 1, "the table is empty: expected a header row");
    if (t.rows_.size() < minRows)
        fail(lineNo + 1, 1,
             "too few rows: " + std::to_string(t.rows_.size()) + ", the table needs " +
                 std::to_string(minRows));
    return t;
}

double Table::number(size_t row, const std::string& column) const {
    auto it = index_.find(column);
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
    const size_t line = row < lines_.size() ? lines_[row] : 1;
    const size_t col = it != index_.end() ? places_[it->second] : 1;
    throw TableError(file_ + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " + what);
}

}  // namespace lh::scenegen
