// Reading the files we are given: regular files only, within a limit, and never a wait on a named pipe.
#include "platform/files/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace lh {
namespace {

namespace fs = std::filesystem;

// Builds one folder with a ten-byte file, a pipe and a link to a device, then puts each of them, a
// name that is not there and the folder itself through ReadRegularFile and CheckRegularFile with a
// limit of 10 bytes. The ten-byte file is read once more at 10 and then at 9, which pins the limit
// from both sides.
TEST(RegularFile, OnlyARegularFileWithinTheLimitIsRead) {
    const fs::path dir = fs::temp_directory_path() / ("lh-regular-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "ten") << "0123456789";
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero");

    struct Case {
        fs::path path;
        const char* error;  // "" when read
        bool missing = false;
        bool tooLarge = false;
    };
    const Case cases[] = {
        {dir / "ten", ""},
        {dir / "none", "is not there", true},
        {dir / "pipe", "is a named pipe, not a regular file"},  // without the non-blocking open, a hang
        {dir / "zero", "is a character device, not a regular file"},
        {dir, "is a folder, not a regular file"},
    };
    for (const Case& c : cases) {
        FileText got = ReadRegularFile(c.path, 10);
        EXPECT_EQ(got.error, c.error) << c.path;
        EXPECT_EQ(got.missing, c.missing) << c.path;
        // The check alone gives no error for a missing path, where the read says "is not there";
        // in the other rows both give the same text.
        EXPECT_EQ(CheckRegularFile(c.path, 10), c.missing ? "" : c.error) << c.path;
    }
    EXPECT_EQ(ReadRegularFile(dir / "ten", 10).text, "0123456789") << "exactly the limit is read";
    // One byte over the limit gives no text at all, not the first 9 bytes.
    FileText big = ReadRegularFile(dir / "ten", 9);
    EXPECT_TRUE(big.tooLarge);
    EXPECT_EQ(big.error, "is larger than 9 bytes");
    EXPECT_TRUE(big.text.empty());
    EXPECT_EQ(SizeText(size_t{16} << 20), "16 MiB");
    EXPECT_EQ(SizeText(size_t{64} << 10), "64 KiB");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace lh
