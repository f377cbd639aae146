// Reading a file the game is given or keeps (a scene, a script, the settings): a regular file only, and
// no larger than the reader's limit. The open never blocks, so a named pipe is refused at once instead of
// hanging the open; a device (/dev/zero) is refused instead of being read without end; the size is checked
// before reading and again while reading, for a file that grows meanwhile.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace lh {

struct FileText {
    std::string text;   // the whole file, when `error` is empty
    std::string error;  // why it was not read, in words that follow the file's name ("is a named pipe, ...")
    bool missing = false;   // the file is not there at all (error says so too)
    bool tooLarge = false;  // beyond the limit (error says so too)
    bool ok() const { return error.empty(); }
};

FileText ReadRegularFile(const std::filesystem::path& path, size_t maxBytes);

// The same checks without reading: empty when `path` is a regular file within `maxBytes` or is not there
// (`missing` tells which); else why not.
std::string CheckRegularFile(const std::filesystem::path& path, size_t maxBytes, bool* missing = nullptr);

// "16 MiB", "64 KiB" or "100 bytes", for messages about limits.
std::string SizeText(size_t bytes);

}  // namespace lh
