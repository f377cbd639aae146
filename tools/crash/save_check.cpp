// lanehold-savecheck: what a save left by a killed game must satisfy. It passes SQLite's full integrity
// check, holds only our table, and every game action in it is whole:
//   - money paid means the purchase exists: money + units bought x the unit price + every research paid
//     for is at least the starting money (kills only add to it);
//   - a level raised means its research ended, and a research that ended raised its level: a squad line's
//     "_isprocessWarrior" is 1 exactly while its "_saveCurrentTimer" exists;
//   - no half hand-over: "_waveLevelContinue" and "_nextLevelCounter" exist together or not at all.
// Usage: lanehold-savecheck DATA_DIR SCENE_FILE START_MONEY. Prints "ok" or one line per broken rule;
// exit 0 when every rule holds, 1 when one is broken, 2 on bad usage.
// lanehold-savecheck --dump DATA_DIR prints every entry, one "key type value" line each in key order, so two
// saves can be compared; exit 1 if the save cannot be read.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr long long kUnitPrice = 500;

struct Line {
    int id = 0;
    std::vector<long long> prices;  // research price by level
};

std::vector<Line> squadLines(const nlohmann::json& scene) {
    std::vector<Line> out;
    std::vector<const nlohmann::json*> todo{&scene};
    while (!todo.empty()) {
        const nlohmann::json* j = todo.back();
        todo.pop_back();
        if (j->is_object()) {
            auto cls = j->find("class");
            auto fields = j->find("fields");
            if (cls != j->end() && *cls == "WarriorsCoreUpgrade" && fields != j->end() &&
                fields->is_object()) {
                Line line;
                line.id = fields->value("id", 0);
                for (const auto& row : fields->value("details", nlohmann::json::array()))
                    line.prices.push_back(row.value("Price", 0LL));
                out.push_back(line);
            }
            for (const auto& [k, v] : j->items()) todo.push_back(&v);
        } else if (j->is_array()) {
            for (const auto& v : *j) todo.push_back(&v);
        }
    }
    return out;
}

}  // namespace

static int dumpSave(const std::string& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::printf("cannot open %s: %s\n", file.c_str(), sqlite3_errmsg(db));
        sqlite3_close(db);
        return 1;
    }
    sqlite3_stmt* st = nullptr;
    int rc =
        sqlite3_prepare_v2(db, "SELECT key, type, quote(value) FROM entries ORDER BY key", -1, &st, nullptr);
    while (rc == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        for (int col = 0; col < 3; ++col) {
            const unsigned char* t = sqlite3_column_text(st, col);
            std::printf("%s%s", col ? " " : "", t ? reinterpret_cast<const char*>(t) : "");
        }
        std::printf("\n");
    }
    const bool ok = rc == SQLITE_OK;
    if (!ok) std::printf("cannot read %s: %s\n", file.c_str(), sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--dump") return dumpSave(std::string(argv[2]) + "/save.db");
    if (argc != 4) {
        std::fprintf(stderr, "usage: lanehold-savecheck DATA_DIR SCENE_FILE START_MONEY | --dump DATA_DIR\n");
        return 2;
    }
    const std::string file = std::string(argv[1]) + "/save.db";
    std::ifstream sceneIn(argv[2]);
    nlohmann::json scene = nlohmann::json::parse(sceneIn, nullptr, false);
    if (scene.is_discarded()) {
        std::fprintf(stderr, "lanehold-savecheck: cannot read the scene %s\n", argv[2]);
        return 2;
    }
    const long long startMoney = std::atoll(argv[3]);
    std::vector<std::string> broken;

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::printf("cannot open %s: %s\n", file.c_str(), sqlite3_errmsg(db));
        return 1;
    }
    auto rows = [&](const char* sql, auto&& each) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            broken.push_back(std::string(sql) + ": " + sqlite3_errmsg(db));
            return;
        }
        while (sqlite3_step(st) == SQLITE_ROW) each(st);
        sqlite3_finalize(st);
    };
    auto text = [](sqlite3_stmt* st, int col) {
        const unsigned char* t = sqlite3_column_text(st, col);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    rows("PRAGMA integrity_check", [&](sqlite3_stmt* st) {
        if (text(st, 0) != "ok") broken.push_back("integrity: " + text(st, 0));
    });
    rows("SELECT type, name FROM sqlite_master", [&](sqlite3_stmt* st) {
        if (text(st, 1) != "entries") broken.push_back("a foreign " + text(st, 0) + " " + text(st, 1));
    });
    std::map<std::string, long long> ints;
    std::map<std::string, bool> present;
    rows("SELECT key, type, value FROM entries", [&](sqlite3_stmt* st) {
        present[text(st, 0)] = true;
        if (text(st, 1) == "int") ints[text(st, 0)] = sqlite3_column_int64(st, 2);
    });
    sqlite3_close(db);
    auto has = [&](const std::string& k) { return present.count(k) > 0; };
    auto num = [&](const std::string& k) { return ints.count(k) ? ints[k] : 0LL; };

    if (has("_waveLevelContinue") != has("_nextLevelCounter"))
        broken.push_back("half hand-over: _waveLevelContinue " +
                         std::string(has("_waveLevelContinue") ? "present" : "missing") +
                         ", _nextLevelCounter " + (has("_nextLevelCounter") ? "present" : "missing"));

    long long spent = 0;
    for (const Line& line : squadLines(scene)) {
        const std::string id = std::to_string(line.id);
        const bool running = num("_isprocessWarrior" + id) == 1;
        if (running != has("_saveCurrentTimer" + id))
            broken.push_back("half research on line " + id + ": _isprocessWarrior" + id + " = " +
                             std::to_string(num("_isprocessWarrior" + id)) + " but _saveCurrentTimer" + id +
                             " is " + (has("_saveCurrentTimer" + id) ? "present" : "missing"));
        const long long level = num("currentLevel" + id);
        for (long long l = 0; l < level + (running ? 1 : 0); ++l)
            spent += l < static_cast<long long>(line.prices.size()) ? line.prices[static_cast<size_t>(l)] : 0;
        spent += kUnitPrice * num("HealthLevel" + id);
    }
    const long long ledger = num("_money") + spent;
    if (ledger < startMoney)
        broken.push_back("money paid for nothing: _money " + std::to_string(num("_money")) + " + spent " +
                         std::to_string(spent) + " = " + std::to_string(ledger) + " < starting " +
                         std::to_string(startMoney));

    if (broken.empty()) {
        std::printf("ok\n");
        return 0;
    }
    for (const std::string& b : broken) std::printf("%s\n", b.c_str());
    return 1;
}
