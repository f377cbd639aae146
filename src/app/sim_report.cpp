#include "app/sim_report.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>
#include <utility>

#include "game/battle/spawn_tuning.h"
#include "platform/files/regular_file.h"

namespace lh {

const char* SimTable::kHeader =
    "seed,minute,level,best_level,first_run_level,first_run_s,money,earned,spent,kills,losses,buy_wait_max_s,"
    "day,session,researches,upgrades,ads,ad_s,buy_gap_s,first_upgrade_s,first_run_buy_gap_s,"
    "offline,daily_bonus,peak_money";

namespace {

constexpr const char* kColumns[] = {"seed",
                                    "minute",
                                    "level",
                                    "best_level",
                                    "first_run_level",
                                    "first_run_s",
                                    "money",
                                    "earned",
                                    "spent",
                                    "kills",
                                    "losses",
                                    "buy_wait_max_s",
                                    "day",
                                    "session",
                                    "researches",
                                    "upgrades",
                                    "ads",
                                    "ad_s",
                                    "buy_gap_s",
                                    "first_upgrade_s",
                                    "first_run_buy_gap_s",
                                    "offline",
                                    "daily_bonus",
                                    "peak_money"};
constexpr int kColumnCount = 24;

template <class T>
bool parseWhole(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parseReal(const std::string& s, double& out) {
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out) && out >= 0;
}

// A moment that may not have come: empty for none (kept as -1).
bool parseMoment(const std::string& s, double& out) {
    if (s.empty()) {
        out = -1;
        return true;
    }
    return parseReal(s, out);
}

std::string minutesText(double seconds) {
    char buf[32];
    const long long s = std::llround(seconds);
    std::snprintf(buf, sizeof buf, "%lld:%02lld", s / 60, s % 60);
    return buf;
}

std::string rowText(uint64_t seed, const SimSample& s) {
    char moment[32] = "";
    if (s.firstUpgradeS >= 0) std::snprintf(moment, sizeof moment, "%.2f", s.firstUpgradeS);
    char buf[512];
    std::snprintf(
        buf, sizeof buf,
        "%llu,%d,%d,%d,%d,%.2f,%lld,%lld,%lld,%lld,%d,%.2f,%d,%d,%d,%d,%d,%.2f,%.2f,%s,%.2f,%lld,%lld,%lld",
        static_cast<unsigned long long>(seed), s.minute, s.level, s.bestLevel, s.firstRunLevel,
        s.firstRunSeconds, s.money, s.earned, s.spent, s.kills, s.losses, s.buyWaitMax, s.day, s.session,
        s.researches, s.upgrades, s.ads, s.adSeconds, s.buyGap, moment, s.firstRunBuyGap, s.offline,
        s.dailyBonus, s.peakMoney);
    return buf;
}

}  // namespace

std::string SimRowText(uint64_t seed, const SimSample& s) {
    return rowText(seed, s);
}

void SimSettings::set(const std::string& key, const std::string& value) {
    for (auto& [k, v] : values)
        if (k == key) {
            v = value;
            return;
        }
    values.emplace_back(key, value);
}

std::string SimSettings::get(const std::string& key) const {
    for (const auto& [k, v] : values)
        if (k == key) return v;
    return "";
}

void SimSettings::erase(const std::string& key) {
    std::erase_if(values, [&key](const auto& kv) { return kv.first == key; });
}

std::string SimSettings::line() const {
    std::string out = "#";
    for (size_t i = 0; i < values.size(); ++i)
        out += (i ? "; " : " ") + values[i].first + "=" + values[i].second;
    return out;
}

bool SimSettings::Parse(const std::string& line, SimSettings& out) {
    if (line.rfind("# ", 0) != 0) return false;
    SimSettings s;
    size_t from = 2;
    while (from < line.size()) {
        size_t end = line.find("; ", from);
        if (end == std::string::npos) end = line.size();
        const std::string part = line.substr(from, end - from);
        const size_t eq = part.find('=');
        if (eq == std::string::npos || eq == 0) return false;
        s.values.emplace_back(part.substr(0, eq), part.substr(eq + 1));
        from = end + 2;
    }
    out = s;
    return true;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool SimTable::addRow(const std::string& row, std::string& error) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(row);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    if (!row.empty() && row.back() == ',') cells.emplace_back();
    if (cells.size() != kColumnCount) {
        error = "column " + std::to_string(std::min<size_t>(cells.size(), kColumnCount) + 1) + ": expected " +
                std::to_string(kColumnCount) + " columns, got " + std::to_string(cells.size());
        return false;
    }
    uint64_t seed = 0;
    SimSample s;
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
                             parseReal(cells[11], s.buyWaitMax),
                             parseWhole(cells[12], s.day),
                             parseWhole(cells[13], s.session),
                             parseWhole(cells[14], s.researches),
                             parseWhole(cells[15], s.upgrades),
                             parseWhole(cells[16], s.ads),
                             parseReal(cells[17], s.adSeconds),
                             parseReal(cells[18], s.buyGap),
                             parseMoment(cells[19], s.firstUpgradeS),
                             parseReal(cells[20], s.firstRunBuyGap),
                             parseWhole(cells[21], s.offline),
                             parseWhole(cells[22], s.dailyBonus),
                             parseWhole(cells[23], s.peakMoney)};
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
    if (s.day < 1 || s.session < 1) {
        error = std::string("column ") + (s.day < 1 ? "13 (day)" : "14 (session)") +
                ": days and sessions count from 1";
        return false;
    }
    auto& list = bySeed_[seed];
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

bool SimTable::join(const SimTable& other, std::string& error) {
    for (const auto& [seed, list] : other.bySeed_)
        for (const SimSample& s : list) {
            const std::string row = rowText(seed, s);
            if (!addRow(row, error)) return false;
        }
    return true;
}

bool SimTable::ReadCsv(const std::string& file, SimTable& into, std::string& error) {
    // A table of many runs stays far below this; a named pipe or a device is refused, never waited on.
    FileText text = ReadRegularFile(file, size_t{256} << 20);
    if (!text.ok()) {
        error = file + ": cannot read it: it " + text.error;
        return false;
    }
    std::istringstream in(text.text);
    std::string line;
    int lineNo = 0;
    bool header = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNo == 1) {
            if (!SimSettings::Parse(line, into.settings)) {
                error =
                    file + ":1:1: no settings line: lanehold sim's CSV begins with '# version=...; bot=...'";
                return false;
            }
            continue;
        }
        if (!header) {
            if (line != kHeader) {
                error = file + ":" + std::to_string(lineNo) +
                        ":1: the header is not lanehold sim's: expected '" + std::string(kHeader) + "'";
                return false;
            }
            header = true;
            continue;
        }
        if (line.empty()) continue;
        std::string e;
        if (!into.addRow(line, e)) {
            // "column N ..." becomes file:line:N: ...
            int column = 1;
            std::sscanf(e.c_str(), "column %d", &column);
            error = file + ":" + std::to_string(lineNo) + ":" + std::to_string(column) + ": " + e;
            return false;
        }
    }
    if (lineNo == 0) {
        error = file + ":1:1: empty file, expected the settings line and the header row";
        return false;
    }
    if (!header) {
        error = file + ":" + std::to_string(lineNo + 1) + ":1: the file ends before its header row";
        return false;
    }
    return true;
}

std::vector<uint64_t> SimTable::seeds() const {
    std::vector<uint64_t> out;
    for (const auto& [seed, list] : bySeed_) out.push_back(seed);
    return out;
}

void SimTable::printSummary(std::ostream& out) const {
    constexpr int kCols = 13;
    struct Row {
        std::string name;
        double v[kCols];
    };
    // first run level, first run seconds, best level, lost runs, kills, earned, spent, peak money, buy wait,
    // days, sessions, ads, timed upgrades
    std::vector<Row> rows;
    for (const auto& [seed, list] : bySeed_) {
        if (list.empty()) continue;
        const SimSample& last = list.back();
        const long long peak = last.peakMoney;
        rows.push_back(
            {std::to_string(seed),
             {double(last.firstRunLevel), last.firstRunSeconds, double(last.bestLevel), double(last.losses),
              double(last.kills), double(last.earned), double(last.spent), double(peak), last.buyWaitMax,
              double(last.day), double(last.session), double(last.ads), double(last.upgrades)}});
    }
    auto line = [&out](const std::string& name, const double* v) {
        char buf[256];
        std::snprintf(buf, sizeof buf,
                      "%-8s %9.0f %9s %6.0f %6.0f %8.0f %10.0f %10.0f %10.0f %8.0f %4.0f %5.0f %6.0f %5.0f\n",
                      name.c_str(), v[0], minutesText(v[1]).c_str(), v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                      v[9], v[10], v[11], v[12]);
        out << buf;
    };
    out << "seed     first lvl first run   best   lost    kills     earned      spent peak money buy wait "
           "days  sess    ads   upg\n";
    for (const Row& r : rows) line(r.name, r.v);
    if (rows.size() < 2) return;
    double med[kCols], lo[kCols], hi[kCols];
    for (int c = 0; c < kCols; ++c) {
        std::vector<double> col;
        for (const Row& r : rows) col.push_back(r.v[c]);
        med[c] = Median(col);
        lo[c] = *std::min_element(col.begin(), col.end());
        hi[c] = *std::max_element(col.begin(), col.end());
    }
    out << std::string(120, '-') << "\n";
    line("median", med);
    line("min", lo);
    line("max", hi);
}

void SimTable::printDays(std::ostream& out) const {
    int days = 0;
    for (const auto& [seed, list] : bySeed_)
        if (!list.empty()) days = std::max(days, list.back().day);
    constexpr int kCols = 8;
    out << "per day, medians over " << bySeed_.size()
        << " seeds:\nday  best lvl    kills   earned    spent researches upgrades   ads  longest wait\n";
    for (int d = 1; d <= days; ++d) {
        std::vector<double> cols[kCols];
        for (const auto& [seed, list] : bySeed_) {
            const SimSample* before = nullptr;
            const SimSample* last = nullptr;
            int best = 0;
            for (const SimSample& s : list) {
                if (s.day < d) before = &s;
                if (s.day == d) {
                    last = &s;
                    best = std::max(best, s.level);
                }
            }
            if (!last) continue;
            const SimSample zero;
            const SimSample& b = before ? *before : zero;
            const double v[kCols] = {double(best),
                                     double(last->kills - b.kills),
                                     double(last->earned - b.earned),
                                     double(last->spent - b.spent),
                                     double(last->researches - b.researches),
                                     double(last->upgrades - b.upgrades),
                                     double(last->ads - b.ads),
                                     last->buyGap};
            for (int c = 0; c < kCols; ++c) cols[c].push_back(v[c]);
        }
        if (cols[0].empty()) continue;
        char buf[256];
        std::snprintf(buf, sizeof buf, "%3d %9.0f %8.0f %8.0f %8.0f %10.0f %8.0f %5.0f %13s\n", d,
                      Median(cols[0]), Median(cols[1]), Median(cols[2]), Median(cols[3]), Median(cols[4]),
                      Median(cols[5]), Median(cols[6]), minutesText(Median(cols[7])).c_str());
        out << buf;
    }
}

std::vector<SimTable::Outcome> SimTable::outcomes() const {
    constexpr int kCount = 15;
    std::vector<double> cols[kCount];
    for (const auto& [seed, list] : bySeed_) {
        if (list.empty()) continue;
        const SimSample& l = list.back();
        const long long peak = l.peakMoney;
        double longestWait = 0;
        // The fewest timed upgrades any day finished: the day's last sample against the day before's.
        int fewest = std::numeric_limits<int>::max(), dayStartUpgrades = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            const SimSample& s = list[i];
            longestWait = std::max(longestWait, s.buyGap);
            if (i + 1 == list.size() || list[i + 1].day != s.day) {
                fewest = std::min(fewest, s.upgrades - dayStartUpgrades);
                dayStartUpgrades = s.upgrades;
            }
        }
        const double v[kCount] = {double(l.firstRunLevel),
                                  l.firstRunSeconds,
                                  double(l.bestLevel),
                                  double(l.losses),
                                  double(l.kills),
                                  double(l.earned),
                                  double(l.spent),
                                  double(peak),
                                  l.buyWaitMax,
                                  double(l.ads),
                                  double(l.upgrades),
                                  double(fewest),
                                  longestWait,
                                  l.firstRunBuyGap,
                                  l.firstUpgradeS};
        for (int c = 0; c < kCount; ++c) cols[c].push_back(v[c]);
    }
    const char* names[kCount] = {"first run level", "first run s",
                                 "best level",      "runs lost",
                                 "kills",           "earned",
                                 "spent",           "peak money",
                                 "buy wait s",      "ads watched",
                                 "timed upgrades",  "fewest upgrades a day",
                                 "longest wait s",  "first run buy gap s",
                                 "first upgrade s"};
    std::vector<Outcome> out;
    for (int c = 0; c < kCount; ++c) out.push_back({names[c], Median(cols[c])});
    return out;
}

void SimTable::writeCsv(std::ostream& out) const {
    out << settings.line() << "\n" << kHeader << "\n";
    for (const auto& [seed, list] : bySeed_)
        for (const SimSample& s : list) out << rowText(seed, s) << "\n";
}

void SimTable::writePlot(std::ostream& out) const {
    WritePlot(out, {this}, {""});
}

namespace {

// Text safe inside the SVG's elements.
std::string escaped(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '&')
            o += "&amp;";
        else if (c == '<')
            o += "&lt;";
        else if (c == '>')
            o += "&gt;";
        else
            o += c;
    }
    return o;
}

std::string settingsText(const SimSettings& s) {
    std::string t;
    for (const auto& [k, v] : s.values)
        if (k != "version" && k != "shard") t += (t.empty() ? "" : ", ") + k + " " + v;
    return t;
}

}  // namespace

void WritePlot(std::ostream& out, const std::vector<const SimTable*>& tables,
               const std::vector<std::string>& names) {
    constexpr double kW = 820, kPanelH = 220, kLeft = 80, kRight = 20, kTop = 96, kGap = 70;
    constexpr const char* kColours[][2] = {{"#1f6fd0", "#c77d00"}, {"#b8326e", "#2d9a47"}};
    int minutes = 1;
    size_t seeds = 0;
    for (const SimTable* t : tables) {
        seeds = std::max(seeds, t->seeds().size());
        for (uint64_t seed : t->seeds()) minutes = std::max(minutes, t->samples(seed).back().minute);
    }
    struct Series {
        const char* title;
        const char* unit;
        double (*value)(const SimSample&);
    };
    const Series series[] = {
        {"Level of the run being played", "level", [](const SimSample& s) { return double(s.level); }},
        {"Money in the wallet", "coins", [](const SimSample& s) { return double(s.money); }},
    };
    const double height = kTop + 2 * kPanelH + kGap + 60;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kW << "\" height=\"" << height
        << "\" font-family=\"sans-serif\" font-size=\"12\">\n<rect width=\"100%\" height=\"100%\" "
           "fill=\"white\"/>\n";
    const SimSettings& first = tables.front()->settings;
    out << "<text x=\"" << kLeft << "\" y=\"20\" font-size=\"15\" font-weight=\"bold\">lanehold sim "
        << escaped(first.get("version")) << ": level and money over " << minutes << " minutes of play, "
        << seeds << " seeds</text>\n";
    for (size_t t = 0; t < tables.size(); ++t)
        out << "<text x=\"" << kLeft << "\" y=\"" << 38 + 16 * t << "\" fill=\"" << kColours[t % 2][0]
            << "\">" << escaped((names[t].empty() ? "" : names[t] + ": ") + settingsText(tables[t]->settings))
            << "</text>\n";
    out << "<text x=\"" << kLeft << "\" y=\"" << 38 + 16 * tables.size()
        << "\" fill=\"#555\">each seed thin, the median bold; red ticks: a run lost; dashed: the levels a "
           "boss "
           "comes with; grey bars: a new day</text>\n";
    const double plotW = kW - kLeft - kRight;
    for (int p = 0; p < 2; ++p) {
        const Series& se = series[p];
        const double y0 = kTop + p * (kPanelH + kGap);
        double top = 1;
        for (const SimTable* t : tables)
            for (uint64_t seed : t->seeds())
                for (const SimSample& s : t->samples(seed)) top = std::max(top, se.value(s));
        // A round top for the axis: 1, 2 or 5 times a power of ten.
        const double mag = std::pow(10.0, std::floor(std::log10(top)));
        double axis = mag, mantissa = 1;
        for (double m : {1.0, 2.0, 5.0, 10.0})
            if (m * mag >= top) {
                axis = m * mag;
                mantissa = m;
                break;
            }
        const int ticks = mantissa == 2.0 ? 4 : 5;
        auto X = [&](double minute) { return kLeft + plotW * minute / minutes; };
        auto Y = [&](double v) { return y0 + kPanelH - kPanelH * v / axis; };
        out << "<text x=\"" << kLeft << "\" y=\"" << y0 - 8 << "\" font-weight=\"bold\">" << se.title
            << "</text>\n";
        out << "<text transform=\"translate(" << 16 << "," << y0 + kPanelH / 2 << ") rotate(-90)\" "
            << "text-anchor=\"middle\">" << se.unit << "</text>\n";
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
        // A schedule's axis steps a day at a time (while that leaves a dozen steps at most).
        int step = std::max(1, minutes / 6);
        if (!tables.front()->seeds().empty()) {
            const auto& list = tables.front()->samples(tables.front()->seeds().front());
            for (size_t i = 1; i < list.size(); ++i)
                if (list[i].day != list[i - 1].day) {
                    if (minutes / list[i - 1].minute <= 12) step = list[i - 1].minute;
                    break;
                }
        }
        for (int m = 0; m <= minutes; m += step)
            out << "<text x=\"" << X(m) << "\" y=\"" << y0 + kPanelH + 16 << "\" text-anchor=\"middle\">" << m
                << "</text>\n";
        out << "<text x=\"" << kLeft + plotW / 2 << "\" y=\"" << y0 + kPanelH + 34
            << "\" text-anchor=\"middle\">minutes of play (sessions end to end; time away not "
               "drawn)</text>\n";
        // The first minute of each new day.
        const SimTable& t0 = *tables.front();
        if (!t0.seeds().empty()) {
            const auto& list = t0.samples(t0.seeds().front());
            for (size_t i = 1; i < list.size(); ++i)
                if (list[i].day != list[i - 1].day)
                    out << "<line x1=\"" << X(list[i - 1].minute) << "\" x2=\"" << X(list[i - 1].minute)
                        << "\" y1=\"" << y0 << "\" y2=\"" << y0 + kPanelH << "\" stroke=\"#ccc\"/>\n";
        }
        if (p == 0)
            for (int level = 1 + spawning::kLevelUpsPerBoss; level <= axis;
                 level += spawning::kLevelUpsPerBoss)
                out << "<line x1=\"" << kLeft << "\" x2=\"" << kLeft + plotW << "\" y1=\"" << Y(level)
                    << "\" y2=\"" << Y(level) << "\" stroke=\"#999\" stroke-dasharray=\"4 4\"/>\n";
        for (size_t t = 0; t < tables.size(); ++t) {
            const SimTable& table = *tables[t];
            const char* colour = kColours[t % 2][tables.size() > 1 ? 0 : p];
            for (uint64_t seed : table.seeds()) {
                const auto& list = table.samples(seed);
                out << "<path fill=\"none\" stroke=\"" << colour << "\" stroke-opacity=\"0.3\" d=\"";
                char op = 'M';
                for (const SimSample& s : list)
                    out << std::exchange(op, 'L') << X(s.minute) << "," << Y(se.value(s)) << " ";
                out << "\"/>\n";
            }
            out << "<path fill=\"none\" stroke=\"" << colour << "\" stroke-width=\"3\" d=\"";
            char op = 'M';
            for (int m = 1; m <= minutes; ++m) {
                std::vector<double> at;
                for (uint64_t seed : table.seeds())
                    for (const SimSample& s : table.samples(seed))
                        if (s.minute == m) at.push_back(se.value(s));
                if (!at.empty()) out << std::exchange(op, 'L') << X(m) << "," << Y(Median(at)) << " ";
            }
            out << "\"/>\n";
            // A red tick at the minute a seed lost a run.
            if (p == 0)
                for (uint64_t seed : table.seeds()) {
                    const auto& list = table.samples(seed);
                    for (size_t i = 1; i < list.size(); ++i)
                        if (list[i].losses > list[i - 1].losses)
                            out << "<line class=\"defeat\" x1=\"" << X(list[i].minute) << "\" x2=\""
                                << X(list[i].minute) << "\" y1=\"" << Y(list[i - 1].level) - 5 << "\" y2=\""
                                << Y(list[i - 1].level) + 5 << "\" stroke=\"#d22\" stroke-width=\"2\"/>\n";
                }
        }
    }
    out << "</svg>\n";
}

bool SimTable::writeOutputs(const std::string& csv, const std::string& plot, std::ostream& err) const {
    bool ok = true;
    auto write = [&](const std::string& file, void (SimTable::*what)(std::ostream&) const) {
        if (file.empty()) return;
        std::ofstream f(file);
        if (f) (this->*what)(f);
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
