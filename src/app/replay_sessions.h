// Every session recorded, for bug reports: with "record_sessions": true in the data folder's settings.json,
// each window session is recorded into <data>/sessions/, and only the latest kKeptSessions are kept.
#pragma once

#include <filesystem>
#include <string>

namespace lh {

class Log;

inline constexpr int kKeptSessions = 5;
inline constexpr const char* kRecordSessionsSetting = "record_sessions";

// The file this session is to be recorded into, having removed the oldest recordings so that the new one
// makes kKeptSessions; "" when the setting is off or absent. A setting that is not true or false costs a
// log line and records nothing.
std::string SessionRecordingPath(const std::filesystem::path& dataDir, Log& log);

}  // namespace lh
