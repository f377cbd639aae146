// What `lanehold sim`, `sim compare` and `--sweep` share: the settings a run is written with, the check of
// its options, and the play of this shard's seeds into a table.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "app/commands.h"
#include "app/sim_report.h"

namespace lh {

SimSettings SettingsOf(const SimOptions& options);
// False after saying on stderr what is wrong with the options.
bool CheckSimOptions(const SimOptions& options);
// Plays this shard's seeds (on the scene of options.tables, generated first, when set) into `table`, with
// its settings, and each seed's hash when asked for; false after saying why on stderr.
bool PlaySeeds(const SimOptions& options, SimTable& table, std::map<uint64_t, std::string>& hashes);

// `sim compare A B`: the same seeds and schedule on the tables of A and of B.
int CompareSim(const SimOptions& options, const std::string& a, const std::string& b);
// `--sweep TABLE.COLUMN=FROM..TO:STEPS`: one row of outcomes for each factor on the column.
int SweepSim(const SimOptions& options, const std::string& sweep);

}  // namespace lh
