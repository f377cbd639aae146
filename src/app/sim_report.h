// What `lanehold sim` and `lanehold sim merge` write: the per-minute samples of every seed, read back from
// workers or from CSV files, with the settings they were played with; the summary table (per seed, then
// median, min and max), the per-day table of a schedule, the CSV and the SVG plot of level and money over
// time (one table, or two overlaid). A CSV that cannot be read is refused with its file, line and column.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "app/bots.h"

namespace lh {

// What a table was played with, in a fixed order: the game's version, bot, schedule, ads policy, skill,
// spells, tables, seeds (the whole range) and, for a slice of the seeds, the shard. The CSV's first line
// carries them as "# key=value; key=value ...".
struct SimSettings {
    std::vector<std::pair<std::string, std::string>> values;

    void set(const std::string& key, const std::string& value);
    std::string get(const std::string& key) const;  // "" when not set
    void erase(const std::string& key);
    std::string line() const;  // "# k=v; k=v"
    // The settings of a CSV's first line; false when `line` is not one.
    static bool Parse(const std::string& line, SimSettings& out);
    bool operator==(const SimSettings&) const = default;
};

class SimTable {
public:
    static const char* kHeader;
    SimSettings settings;

    // One CSV row without its line end; false and `error` (naming the column) when it is not one, or when
    // the seed already has that minute.
    bool addRow(const std::string& row, std::string& error);
    // A whole CSV file with its settings line and header row into `into` (a table of its own for each file,
    // which merge then joins); `error` names the file, line and column.
    static bool ReadCsv(const std::string& file, SimTable& into, std::string& error);
    // Adds every sample of `other`; false and why when a seed's minute comes twice.
    bool join(const SimTable& other, std::string& error);

    std::vector<uint64_t> seeds() const;
    const std::vector<SimSample>& samples(uint64_t seed) const { return bySeed_.at(seed); }

    void printSummary(std::ostream& out) const;
    // Per day of a schedule, medians over the seeds: the day's best level, kills, money earned and spent,
    // researches and timed upgrades finished, ads watched, the longest wait for something to buy.
    void printDays(std::ostream& out) const;
    // The medians the summary and compare tabulate, by name.
    struct Outcome {
        const char* name;
        double value;
    };
    std::vector<Outcome> outcomes() const;
    void writeCsv(std::ostream& out) const;
    void writePlot(std::ostream& out) const;
    // Writes the CSV and the plot where asked ("" for none); false and a message on `err` when one fails.
    bool writeOutputs(const std::string& csv, const std::string& plot, std::ostream& err) const;

private:
    std::map<uint64_t, std::vector<SimSample>> bySeed_;  // samples in minute order
};

// One CSV row (no line end), as the CSV writes it and a worker sends it.
std::string SimRowText(uint64_t seed, const SimSample& sample);

// The median of the values (the mean of the middle two for an even count); 0 for none.
double Median(std::vector<double> values);

// The plot of several tables over one another (a comparison): each its colour, named in the legend.
void WritePlot(std::ostream& out, const std::vector<const SimTable*>& tables,
               const std::vector<std::string>& names);

}  // namespace lh
