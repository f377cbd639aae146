/*
 * Holds the samples of simulated runs and turns them into a text summary, a CSV and an SVG plot.
 * Rows come in as text through addRow, directly or line by line from readCsv, and are checked
 * before being filed in bySeed_ under their seed. Each seed's list is kept sorted by minute
 * without duplicates, and the output methods lean on that: they take the last sample as the end of
 * a run and draw the samples in list order. Errors from addRow begin with "column N", which
 * readCsv parses to build a file position, so that wording is part of the contract between them.
 */
#include "app/sim_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <utility>

#include "platform/files/regular_file.h"

namespace lh {

// readCsv demands exactly this text and writeCsv emits it. Its order must agree with kColumns,
// with the parsing order in addRow and with the format string in writeCsv.
const char* SimTable::kHeader =
    "seed,minute,level,best_level,first_run_level,first_run_s,money,earned,spent,kills,losses,buy_wait_max_s";

namespace {

constexpr const char* kColumns[] = {"seed",        "minute",        "level",  "best_level", "first_run_level",
                                    "first_run_s", "money",         "earned", "spent",      "kills",
                                    "losses",      "buy_wait_max_s"};
constexpr int kColumnCount = 12;

// Succeeds only if the whole cell is a number that fits the type; an empty cell, "12x", a leading
// space or an overflow all fail.
template <class T>
bool parseWhole(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// from_chars also accepts spellings of infinity and NaN, hence the finite check. Negative values
// are refused too.
bool parseReal(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out) && out >= 0;
}

// Rounds to whole seconds first, so the seconds part never shows 60: 125.4 gives "2:05". Minutes
// are not folded into hours, so 3700 gives "61:40".
std::string minutesText(double seconds) {
    char buf[32];
    const long long s = std::llround(seconds);
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

}  // namespace

// Sorts its own copy, so the caller's order survives. For 3, 1, 2, 10 the middle pair is 2 and 3,
// giving 2.5.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Checks the column count, then every cell, then the minute, and touches the table only after
// these pass. Rows may arrive in any order.
bool SimTable::addRow(const std::string& row, std::string& error) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(row);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    // getline yields nothing after a final comma, so the empty last cell is added by hand;
    // otherwise "1,2," would count as two cells instead of three.
    if (!row.empty() && row.back() == ',') cells.emplace_back();
    if (cells.size() != kColumnCount) {
        // Points at the first missing or first surplus column: 10 cells give column 11, 15 cells
        // give column 13.
        error = "column " + std::to_string(std::min<size_t>(cells.size(), kColumnCount) + 1) + ": expected " +
                std::to_string(kColumnCount) + " columns, got " + std::to_string(cells.size());
        return false;
    }
    uint64_t seed = 0;
    SimSample s;
    // All cells are parsed before any is judged, and the loop below then reports the leftmost bad
    // one. Indexing up to 11 relies on the count check above.
    bool ok[kColumnCount] = {parseWhole(cells[0], seed),
                             parseWhole(cells[1], s.minute),
                             parseWhole(cells[2], s.level),
                             parseWhole(cells[3], s.bestLevel),
                             parseWhole(cells[4], s.firstRunLevel),
                             parseReal(cells[5], s.firstRunSeconds),
                             parseWhole(cells[6], s.money),
                             parseWhole(cells[7], s.earned),
                             parseWhole(cells[8], s.spent),
                             parseWhole(cells[9], s.kills),
                             parseWhole(cells[10], s.losses),
                             parseReal(cells[11], s.buyWaitMax)};
    for (int c = 0; c < kColumnCount; ++c)
        if (!ok[c]) {
            error = "column " + std::to_string(c + 1) + " (" + kColumns[c] + "): '" + cells[c] +
                    "' is not a number";
            return false;
        }
    if (s.minute < 1) {
        error = "column 2 (minute): minutes count from 1";
        return false;
    }
    auto& list = bySeed_[seed];
    // Finds the first sample whose minute is not smaller. With minutes 1, 2 and 5 stored, a new 3
    // lands before the 5, and an equal minute would be found right here.
    auto at = std::lower_bound(list.begin(), list.end(), s.minute,
                               [](const SimSample& a, int m) { return a.minute < m; });
    if (at != list.end() && at->minute == s.minute) {
        error = "column 2 (minute): seed " + std::to_string(seed) + " has minute " +
                std::to_string(s.minute) + " twice (a shard given twice?)";
        return false;
    }
    list.insert(at, s);
    return true;
}

// Rows are added as they are read, so after a failure the table still holds the rows before the
// bad one.
bool SimTable::readCsv(const std::string& file, std::string& error) {
    // A table of many runs stays far below this; a named pipe or a device is refused, never waited on.
    FileText text = ReadRegularFile(file, size_t{256} << 20);
    if (!text.ok()) {
        error = file + ": cannot read it: it " + text.error;
        return false;
    }
    std::istringstream in(text.text);
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        // Lets files with Windows line ends match the header and parse in their last column.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNo == 1) {
            if (line != kHeader) {
                error =
                    file + ":1:1: the header is not lanehold sim's: expected '" + std::string(kHeader) + "'";
                return false;
            }
            continue;
        }
        // Blank lines are skipped but still counted, so the reported line numbers match the file.
        if (line.empty()) continue;
        std::string e;
        if (!addRow(line, e)) {
            // "column N ..." becomes file:line:N: ...
            int column = 1;
            std::sscanf(e.c_str(), "column %d", &column);
            error = file + ":" + std::to_string(lineNo) + ":" + std::to_string(column) + ": " + e;
            return false;
        }
    }
    // Reached only when the file holds no line at all; a file with just the header is accepted and
    // adds no samples.
    if (lineNo == 0) {
        error = file + ":1:1: empty file, expected the header row";
        return false;
    }
    return true;
}

// The map is ordered by seed, so the result is ascending.
std::vector<uint64_t> SimTable::seeds() const {
    std::vector<uint64_t> out;
    for (const auto& [seed, list] : bySeed_) out.push_back(seed);
    return out;
}

void SimTable::printSummary(std::ostream& out) const {
    struct Row {
        std::string name;
        double v[9];
    };
    // first run level, first run seconds, best level, lost runs, kills, earned, spent, peak money, buy wait
    std::vector<Row> rows;
    for (const auto& [seed, list] : bySeed_) {
        if (list.empty()) continue;
        // The last sample has the highest minute, so it stands for the end of the run. Peak money
        // is the exception: it needs every sample, as money can drop again before the end.
        const SimSample& last = list.back();
        long long peak = 0;
        for (const SimSample& s : list) peak = std::max(peak, s.money);
        rows.push_back(
            {std::to_string(seed),
             {double(last.firstRunLevel), last.firstRunSeconds, double(last.bestLevel), double(last.losses),
              double(last.kills), double(last.earned), double(last.spent), double(peak), last.buyWaitMax}});
    }
    // `v` must hold the nine values in the order listed above; the second is in seconds and is
    // printed as minutes and seconds.
    auto line = [&out](const std::string& name, const double* v) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%-8s %9.0f %9s %6.0f %6.0f %8.0f %10.0f %10.0f %10.0f %8.0f\n",
                      name.c_str(), v[0], minutesText(v[1]).c_str(), v[2], v[3], v[4], v[5], v[6], v[7],
                      v[8]);
        out << buf;
    };
    out << "seed     first lvl first run   best   lost    kills     earned      spent peak money buy wait\n";
    for (const Row& r : rows) line(r.name, r.v);
    // With a single seed, median, min and max would just repeat its row.
    if (rows.size() < 2) return;
    double med[9], lo[9], hi[9];
    // Each column is treated on its own, so the median, min and max rows may mix values from
    // different seeds.
    for (int c = 0; c < 9; ++c) {
        std::vector<double> col;
        for (const Row& r : rows) col.push_back(r.v[c]);
        med[c] = Median(col);
        lo[c] = *std::min_element(col.begin(), col.end());
        hi[c] = *std::max_element(col.begin(), col.end());
    }
    out << std::string(96, '-') << "\n";
    line("median", med);
    line("min", lo);
    line("max", hi);
}

// Rows come out by seed and then by minute, whatever order they came in. Seconds are rounded to
// two decimals, so reading the file back can differ slightly from the samples in memory.
void SimTable::writeCsv(std::ostream& out) const {
    out << kHeader << "\n";
    for (const auto& [seed, list] : bySeed_)
        for (const SimSample& s : list) {
            char buf[256];
            std::snprintf(buf, sizeof buf, "%llu,%d,%d,%d,%d,%.2f,%lld,%lld,%lld,%lld,%d,%.2f\n",
                          static_cast<unsigned long long>(seed), s.minute, s.level, s.bestLevel,
                          s.firstRunLevel, s.firstRunSeconds, s.money, s.earned, s.spent, s.kills, s.losses,
                          s.buyWaitMax);
            out << buf;
        }
}

void SimTable::writePlot(std::ostream& out) const {
    constexpr double kW = 760, kPanelH = 220, kLeft = 70, kRight = 20, kTop = 56, kGap = 60;
    // Starting at 1 keeps the horizontal scale from dividing by zero when there are no samples.
    int minutes = 1;
    for (const auto& [seed, list] : bySeed_)
        if (!list.empty()) minutes = std::max(minutes, list.back().minute);
    // One entry per panel; `value` picks the figure to plot from a sample, so the same drawing
    // code serves both panels.
    struct Series {
        const char* title;
        double (*value)(const SimSample&);
        const char* colour;
    };
    const Series series[] = {
        {"level of the run", [](const SimSample& s) { return double(s.level); }, "#1f6fd0"},
        {"money", [](const SimSample& s) { return double(s.money); }, "#c77d00"},
    };
    const double height = kTop + 2 * kPanelH + kGap + 40;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kW << "\" height=\"" << height
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" "
           "fill=\"white\"/>\n";
    out << "<text x=\"" << kLeft << "\" y=\"18\" font-size=\"14\">" << bySeed_.size()
        << " seeds: each seed thin, the median bold; x: minutes of play</text>\n";
    const double plotW = kW - kLeft - kRight;
    for (int p = 0; p < 2; ++p) {
        const Series& se = series[p];
        const double y0 = kTop + p * (kPanelH + kGap);
        // The floor of 1 keeps the logarithm below defined and the axis above zero when all values
        // are zero.
        double top = 1;
        for (const auto& [seed, list] : bySeed_)
            for (const SimSample& s : list) top = std::max(top, se.value(s));
        // A round top for the axis: 1, 2 or 5 times a power of ten.
        const double mag = std::pow(10.0, std::floor(std::log10(top)));
        // For a top of 37 the magnitude is 10; 10 and 20 are too small, so the axis ends at 50.
        // For 73 it takes the factor 10 and ends at 100.
        double axis = mag, mantissa = 1;
        for (double m : {1.0, 2.0, 5.0, 10.0})
            if (m * mag >= top) {
                axis = m * mag;
                mantissa = m;
                break;
            }
        // Keeps the labels round: an axis of 20 is cut into four steps of 5, an axis of 50 into
        // five steps of 10.
        const int ticks = mantissa == 2.0 ? 4 : 5;
        auto X = [&](double minute) { return kLeft + plotW * minute / minutes; };
        // SVG's y grows downwards, so zero lies on the panel's bottom edge and the axis top on its
        // upper edge.
        auto Y = [&](double v) { return y0 + kPanelH - kPanelH * v / axis; };
        out << "<text x=\"" << kLeft << "\" y=\"" << y0 - 6 << "\" font-weight=\"bold\">" << se.title
            << "</text>\n";
        out << "<rect x=\"" << kLeft << "\" y=\"" << y0 << "\" width=\"" << plotW << "\" height=\"" << kPanelH
            << "\" fill=\"none\" stroke=\"#888\"/>\n";
        for (int t = 0; t <= ticks; ++t) {
            const double v = axis * t / ticks;
            char label[32];
            std::snprintf(label, sizeof label, "%g", v);
            out << "<line x1=\"" << kLeft - 4 << "\" x2=\"" << kLeft + plotW << "\" y1=\"" << Y(v)
                << "\" y2=\"" << Y(v) << "\" stroke=\"#ddd\"/><text x=\"" << kLeft - 8 << "\" y=\""
                << Y(v) + 4 << "\" text-anchor=\"end\">" << label << "</text>\n";
        }
        // About six labels across: 40 minutes give a step of 6. Below 6 minutes the division
        // yields 0, and the minimum of 1 keeps the loop advancing.
        const int step = std::max(1, minutes / 6);
        for (int m = 0; m <= minutes; m += step)
            out << "<text x=\"" << X(m) << "\" y=\"" << y0 + kPanelH + 16 << "\" text-anchor=\"middle\">" << m
                << "</text>\n";
        for (const auto& [seed, list] : bySeed_) {
            out << "<path fill=\"none\" stroke=\"" << se.colour << "\" stroke-opacity=\"0.3\" d=\"";
            // A path has to start with a move; exchange hands out 'M' once and 'L' for each point
            // after it.
            char op = 'M';
            for (const SimSample& s : list)
                out << std::exchange(op, 'L') << X(s.minute) << "," << Y(se.value(s)) << " ";
            out << "\"/>\n";
        }
        out << "<path fill=\"none\" stroke=\"" << se.colour << "\" stroke-width=\"3\" d=\"";
        char op = 'M';
        // The median covers only the seeds that have a sample at this minute, so the line can jump
        // where shorter runs drop out. A minute without samples adds no point, and the line runs
        // straight across it.
        for (int m = 1; m <= minutes; ++m) {
            std::vector<double> at;
            for (const auto& [seed, list] : bySeed_)
                for (const SimSample& s : list)
                    if (s.minute == m) at.push_back(se.value(s));
            if (!at.empty()) out << std::exchange(op, 'L') << X(m) << "," << Y(Median(at)) << " ";
        }
        out << "\"/>\n";
    }
    out << "</svg>\n";
}

// The two files are independent: a failed CSV does not stop the plot, and each failure gets its
// own message.
bool SimTable::writeOutputs(const std::string& csv, const std::string& plot, std::ostream& err) const {
    bool ok = true;
    auto write = [&](const std::string& file, void (SimTable::*what)(std::ostream&) const) {
        if (file.empty()) return;
        std::ofstream f(file);
        if (f) (this->*what)(f);
        // Buffered data is written out here, so the check comes after the close; a file that never
        // opened is caught by the same test.
        f.close();
        if (!f) {
            err << "lanehold sim: cannot write '" << file << "'\n";
            ok = false;
        }
    };
    write(csv, &SimTable::writeCsv);
    write(plot, &SimTable::writePlot);
    return ok;
}

}  // namespace lh
