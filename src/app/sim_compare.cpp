// `lanehold sim compare A B` and `lanehold sim --sweep`: the designer's comparisons. Both play the same seeds
// and schedule on several folders of tables and tabulate the medians of their outcomes side by side.
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "app/sim_run.h"

namespace lh {

namespace {

// FILE.csv → FILE.a.csv: where one side of a comparison goes.
std::string sideFile(const std::string& file, const std::string& side) {
    // The tag goes between stem and extension, so "out/cmp.csv" with side "a" becomes
    // "out/cmp.a.csv". An empty name stays empty, because writeOutputs takes that to mean no file
    // is wanted.
    if (file.empty()) return "";
    const std::filesystem::path p(file);
    return (p.parent_path() / (p.stem().string() + "." + side + p.extension().string())).string();
}

// Plays one side on a copy of the options in which only the tables folder is replaced and the
// scene cleared. The caller's options stay untouched, so successive calls differ in nothing but
// their tables.
bool playOn(const SimOptions& o, const std::string& tables, SimTable& table) {
    SimOptions side = o;
    side.tables = tables;
    side.scene.clear();
    std::map<uint64_t, std::string> hashes;
    return PlaySeeds(side, table, hashes);
}

// One decimal, dropped when it is zero: 12.5 stays "12.5" and 12.0 becomes "12".
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    std::string s = buf;
    if (s.size() > 2 && s.ends_with(".0")) s.resize(s.size() - 2);
    return s;
}

// TABLE.COLUMN=FROM..TO:STEPS
struct Sweep {
    std::string table, column;
    // Factors applied to the cells, not cell values. TO may be smaller than FROM, in which case
    // the sweep runs downwards.
    double from = 1, to = 1;
    int steps = 1;
};

// The error text is set up front so that each early return already carries it, and it is cleared
// only on success. `out` is written only once the whole text has been accepted.
bool parseSweep(const std::string& text, Sweep& out, std::string& error) {
    error = "--sweep expects TABLE.COLUMN=FROM..TO:STEPS, such as enemies.health_hp=1..3:5";
    // The range is searched for from the equals sign on, so dots before it cannot be taken for it.
    // For "enemies.health_hp=1..3:5" the marks sit at 7, 17, 19 and 22, which cuts out "enemies",
    // "health_hp", "1", "3" and "5".
    const size_t dot = text.find('.'), eq = text.find('='),
                 range = text.find("..", eq == std::string::npos ? 0 : eq), colon = text.rfind(':');
    if (dot == std::string::npos || eq == std::string::npos || range == std::string::npos ||
        colon == std::string::npos || !(dot < eq && eq < range && range < colon) || dot == 0 || dot + 1 == eq)
        return false;
    Sweep s;
    s.table = text.substr(0, dot);
    s.column = text.substr(dot + 1, eq - dot - 1);
    const std::string from = text.substr(eq + 1, range - eq - 1),
                      to = text.substr(range + 2, colon - range - 2), steps = text.substr(colon + 1);
    // The number must fill the whole text, so "1x" fails. Zero is allowed; negative and non-finite
    // factors are not.
    auto real = [](const std::string& t, double& v) {
        auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        return !t.empty() && ec == std::errc() && p == t.data() + t.size() && std::isfinite(v) && v >= 0;
    };
    auto [p, ec] = std::from_chars(steps.data(), steps.data() + steps.size(), s.steps);
    // At least one step is required because SweepSim reads the first result row unconditionally. A
    // slash in the table name is refused, since the name becomes a file name inside the working
    // folder.
    if (!real(from, s.from) || !real(to, s.to) || ec != std::errc() || p != steps.data() + steps.size() ||
        s.steps < 1 || s.steps > 100 || s.table.find('/') != std::string::npos)
        return false;
    out = s;
    error.clear();
    return true;
}

// Copies the tables of `from` to `to` with `column` of `table` times `factor` (whole numbers stay whole).
bool scaledTables(const std::filesystem::path& from, const std::filesystem::path& to, const Sweep& sweep,
                  double factor, std::string& error) {
    // The folder still holds the previous step's tables, so it is emptied before copying. Starting
    // from the unscaled tables each time keeps the factors from multiplying up from step to step.
    std::error_code ec;
    std::filesystem::remove_all(to, ec);
    std::filesystem::copy(from, to, std::filesystem::copy_options::recursive, ec);
    const std::filesystem::path file = to / (sweep.table + ".csv");
    std::ifstream in(file, std::ios::binary);
    if (ec || !in) {
        error = (from / (sweep.table + ".csv")).string() + ": cannot read the table";
        return false;
    }
    std::string line, out;
    size_t place = std::string::npos;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        // The carriage return is taken off so that it cannot stick to the last cell and spoil a
        // name match or a number; it is put back when the row is written out.
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.pop_back();
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) cells.push_back(cell);
        // Rows are split at every comma, which would cut a quoted cell such as "a,b" in two, so a
        // quote anywhere in the table ends the sweep.
        if (line.find('"') != std::string::npos) {
            error = file.string() + ":" + std::to_string(lineNo) +
                    ": --sweep edits plain cells only, not quoted ones";
            return false;
        }
        if (lineNo == 1) {
            // A UTF-8 byte order mark would otherwise be part of the first column's name and keep
            // it from matching.
            if (!cells.empty() && cells[0].starts_with("\xEF\xBB\xBF")) cells[0].erase(0, 3);
            for (size_t c = 0; c < cells.size(); ++c)
                if (cells[c] == sweep.column) place = c;
            if (place == std::string::npos) {
                error = (from / (sweep.table + ".csv")).string() + ":1:1: no column '" + sweep.column +
                        "' to sweep";
                return false;
            }
        } else if (place < cells.size() && !cells[place].empty()) {
            double v = 0;
            const std::string& cell = cells[place];
            auto [p, e] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
            // Only a cell that is a number from end to end is scaled; text cells pass through
            // unchanged.
            if (e == std::errc() && p == cell.data() + cell.size()) {
                // The spelling decides, not the value: "15" times 1.5 is 22.5 and is written as
                // "23", while "0.5" times 1.5 becomes "0.75".
                const bool whole = cell.find_first_of(".eE") == std::string::npos;
                char buf[64];
                if (whole)
                    std::snprintf(buf, sizeof buf, "%lld", std::llround(v * factor));
                else
                    std::snprintf(buf, sizeof buf, "%.6g", v * factor);
                cells[place] = buf;
            }
        }
        for (size_t c = 0; c < cells.size(); ++c) out += (c ? "," : "") + cells[c];
        out += cr ? "\r\n" : "\n";
    }
    // The same file is rewritten, which is possible because all its rows have been gathered in
    // `out` by now.
    in.close();
    std::ofstream(file, std::ios::binary) << out;
    return true;
}

}  // namespace

// Plays A in full, then B, and prints only when both have succeeded. Returns 0 when everything was
// played and written, 2 otherwise.
int CompareSim(const SimOptions& o, const std::string& a, const std::string& b) {
    if (!CheckSimOptions(o)) return 2;
    SimTable ta, tb;
    if (!playOn(o, a, ta) || !playOn(o, b, tb)) return 2;
    std::cout << "bot " << BotKindName(o.bot) << ", " << ScheduleText(o.schedule) << " a seed, ads "
              << AdsPolicyName(o.ads) << ", " << ta.seeds().size() << " seeds; medians\n";
    char buf[256];
    std::snprintf(buf, sizeof buf, "%-18s %12s %12s %12s\n", "", "A", "B", "B - A");
    std::cout << "A: " << a << "\nB: " << b << "\n" << buf;
    // The rows are paired by index, so both tables must yield the same outcomes in the same order.
    const auto oa = ta.outcomes(), ob = tb.outcomes();
    for (size_t i = 0; i < oa.size(); ++i) {
        // The difference is taken before rounding, so it may not match the printed columns: 1.04
        // and 1.16 show as 1 and 1.2, with a difference of 0.1.
        std::snprintf(buf, sizeof buf, "%-18s %12s %12s %12s\n", oa[i].name, number(oa[i].value).c_str(),
                      number(ob[i].value).c_str(), number(ob[i].value - oa[i].value).c_str());
        std::cout << buf;
    }
    if (!o.schedule.plain) {
        std::cout << "A, ";
        ta.printDays(std::cout);
        std::cout << "B, ";
        tb.printDays(std::cout);
    }
    // No plot name is passed here, because both sides share the one plot drawn below. That plot is
    // attempted even if a CSV failed.
    bool ok = ta.writeOutputs(sideFile(o.csv, "a"), "", std::cerr) &&
              tb.writeOutputs(sideFile(o.csv, "b"), "", std::cerr);
    if (!o.plot.empty()) {
        std::ofstream f(o.plot);
        WritePlot(f, {&ta, &tb}, {"A", "B"});
        // Closing flushes the buffer, so the test after it also catches a write that fails late,
        // not just a file that could not be opened.
        f.close();
        if (!f) {
            std::cerr << "lanehold sim: cannot write '" << o.plot << "'\n";
            ok = false;
        }
    }
    return ok ? 0 : 2;
}

// For each factor, builds a scaled copy of the tables, plays all seeds on it and keeps the
// outcomes. Nothing is tabulated until the last step has finished, so a failing step prints only
// its error.
int SweepSim(const SimOptions& o, const std::string& text) {
    if (!CheckSimOptions(o)) return 2;
    Sweep sweep;
    std::string error;
    if (!parseSweep(text, sweep, error)) {
        std::cerr << "lanehold sim: " << error << "\n";
        return 2;
    }
    const std::filesystem::path base = std::filesystem::path(o.tables.empty() ? "assets/tables" : o.tables);
    if (!std::filesystem::is_directory(base)) {
        std::cerr << "lanehold sim: --sweep needs its tables: give --tables DIR (no " << base << " here)\n";
        return 2;
    }
    // The process id in the name keeps sweeps running at the same time from overwriting each
    // other's tables.
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("lanehold-sweep-" + std::to_string(::getpid()));
    std::vector<std::pair<double, std::vector<SimTable::Outcome>>> rows;
    for (int i = 0; i < sweep.steps; ++i) {
        // A single step uses FROM and avoids dividing by zero. Otherwise both ends are included:
        // 1..3:5 gives 1, 1.5, 2, 2.5 and 3.
        const double factor =
            sweep.steps == 1 ? sweep.from : sweep.from + (sweep.to - sweep.from) * i / (sweep.steps - 1);
        if (!scaledTables(base, work, sweep, factor, error)) {
            std::cerr << "lanehold sim: " << error << "\n";
            return 2;
        }
        SimTable table;
        if (!playOn(o, work.string(), table)) return 2;
        rows.emplace_back(factor, table.outcomes());
    }
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    std::ostringstream csv;
    std::cout << "bot " << BotKindName(o.bot) << ", " << ScheduleText(o.schedule) << " a seed, ads "
              << AdsPolicyName(o.ads) << ", " << o.runs << " seeds; medians with " << sweep.table << "."
              << sweep.column << " times the factor\n";
    std::cout << "factor";
    SimSettings settings = SettingsOf(o);
    // Records the folder the copies were made from, since the working folder is gone by now.
    settings.set("tables", base.string());
    settings.set("sweep", text);
    csv << settings.line() << "\nfactor";
    for (const auto& out : rows.front().second) {
        std::cout << " | " << out.name;
        std::string name = out.name;
        for (char& c : name)
            if (c == ' ') c = '_';
        csv << "," << name;
    }
    std::cout << "\n";
    csv << "\n";
    for (const auto& [factor, outcomes] : rows) {
        char f[32];
        std::snprintf(f, sizeof f, "%g", factor);
        std::cout << f;
        csv << factor;
        for (const auto& out : outcomes) {
            // The screen shows one decimal at most, while the CSV gets the value without that
            // rounding.
            std::cout << " | " << number(out.value);
            csv << "," << out.value;
        }
        std::cout << "\n";
        csv << "\n";
    }
    if (!o.csv.empty()) {
        std::ofstream f(o.csv);
        f << csv.str();
        f.close();
        if (!f) {
            std::cerr << "lanehold sim: cannot write '" << o.csv << "'\n";
            return 2;
        }
    }
    return 0;
}

}  // namespace lh
