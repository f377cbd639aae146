// The designer tables of the scene: one CSV file a table in assets/tables (or the folder given with
// `scenegen --tables DIR`), a header row of column names with their units, one row per line. A table that
// cannot be used (no such file, a missing column, a word where a number goes, a number out of its range, too
// few rows) stops the generator with a TableError that names the file, line and column.
#pragma once

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace lh::scenegen {

class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder the tables are read from; by default the source tree's assets/tables.
void SetTablesDir(const std::filesystem::path& dir);
std::filesystem::path TablesDir();

// A column the rules read: its name in the header, whether it holds whole numbers, and its range; or a
// column of names (`text`), which the rules check themselves.
struct TableColumn {
    std::string name;
    bool whole = true;
    double min = 0;
    double max = 1e9;
    bool text = false;
};

class Table {
public:
    // TablesDir()/NAME.csv with at least `minRows` rows, read once per folder and kept. Columns the rules do
    // not name may stand in the file (notes for the designer); they are not read.
    static const Table& Get(const std::string& name, const std::vector<TableColumn>& columns, size_t minRows);
    // The same from a file, not kept (tests).
    static Table Read(const std::filesystem::path& file, const std::vector<TableColumn>& columns,
                      size_t minRows);

    size_t rows() const { return rows_.size(); }
    double number(size_t row, const std::string& column) const;
    int whole(size_t row, const std::string& column) const { return static_cast<int>(number(row, column)); }
    const std::string& text(size_t row, const std::string& column) const;
    // A TableError at the cell of `column` in `row`: for what the rules find wrong with a value.
    [[noreturn]] void refuse(size_t row, const std::string& column, const std::string& what) const;

private:
    std::string file_;
    std::map<std::string, size_t> index_;  // column name -> its place in rows_
    std::vector<std::vector<double>> rows_;
    std::vector<std::vector<std::string>> cells_;  // the same cells as written
    std::vector<size_t> lines_;                    // the file's line of each row
    std::vector<size_t> places_;                   // the file's column of each read column
};

}  // namespace lh::scenegen
