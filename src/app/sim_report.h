// What `lanehold sim` and `lanehold sim merge` write: the per-minute samples of every seed, read back from
// workers or from CSV files, the summary table (per seed, then median, min and max), the CSV and the SVG plot
// of level and money over time. A CSV that cannot be read is refused with its file, line and column.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "app/bots.h"

namespace lh {

class SimTable {
public:
    static const char* kHeader;

    // One CSV row without its line end; false and `error` (naming the column) when it is not one, or when
    // the seed already has that minute.
    bool addRow(const std::string& row, std::string& error);
    // A whole CSV file with its header row; `error` names the file, line and column.
    bool readCsv(const std::string& file, std::string& error);

    std::vector<uint64_t> seeds() const;
    const std::vector<SimSample>& samples(uint64_t seed) const { return bySeed_.at(seed); }

    void printSummary(std::ostream& out) const;
    void writeCsv(std::ostream& out) const;
    void writePlot(std::ostream& out) const;
    // Writes the CSV and the plot where asked ("" for none); false and a message on `err` when one fails.
    bool writeOutputs(const std::string& csv, const std::string& plot, std::ostream& err) const;

private:
    std::map<uint64_t, std::vector<SimSample>> bySeed_;  // samples in minute order
};

// The median of the values (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> values);

}  // namespace lh
