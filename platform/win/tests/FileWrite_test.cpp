/*
 * Exercises saving a file by writing a temporary beside it and renaming that over the target. Each
 * test works in its own temporary folder and checks the target's bytes, its mode and how many
 * entries the folder holds, so a temporary left behind shows as an extra entry. Failures are
 * provoked in the writer, at the creation of the temporary and at the rename.
 */
#include "platform/win/FileWrite.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "testing/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class FileWrite : public ::testing::Test {
protected:
    std::string Contents() const
    {
        std::ifstream In(Target, std::ios::binary);
        std::stringstream S;
        S << In.rdbuf();
        return S.str();
    }
    void Put(const std::string& Text) const { std::ofstream(Target, std::ios::binary) << Text; }
    long Entries() const { return std::distance(fs::directory_iterator(Dir), {}); }
    mode_t ModeOf(const std::string& Path) const
    {
        struct stat Info;
        // The mask drops the file type and keeps the permission bits. A path that cannot be read
        // gives 0, which no expected mode equals.
        return stat(Path.c_str(), &Info) == 0 ? Info.st_mode & 07777 : 0;
    }

    // Temp must be declared first: Dir and Target are initialised from it, in the order of
    // declaration.
    vntest::TTempFolder Temp;
    std::string Dir = Temp.Folder;
    std::string Target = Temp.Path("target.bin");
};

TEST_F(FileWrite, SaveReplacesTheTargetAndKeepsItsPermissions)
{
    ASSERT_TRUE(SaveFileThroughTemp(Target, "new", 3, 0600));
    EXPECT_EQ(Contents(), "new");
    EXPECT_EQ(ModeOf(Target), 0600u);

    // 0640 differs from the 0600 given at creation, so the next save must take the mode from the
    // existing file.
    chmod(Target.c_str(), 0640);
    ASSERT_TRUE(SaveFileThroughTemp(Target, [](int Fd) { return WriteAllBytes(Fd, "second", 6); }));
    EXPECT_EQ(Contents(), "second");
    EXPECT_EQ(ModeOf(Target), 0640u);
    EXPECT_EQ(Entries(), 1); // no temporary left
}

TEST_F(FileWrite, FailuresLeaveTheOldFileAndNoTemporary)
{
    Put("old");
    errno = 0;
    EXPECT_FALSE(SaveFileThroughTemp(Target, [](int Fd) {
        WriteAllBytes(Fd, "partial", 7);
        errno = ENOSPC;
        return false;
    }));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(Contents(), "old");
    EXPECT_EQ(Entries(), 1);

    EXPECT_THROW(SaveFileThroughTemp(Target, [](int Fd) -> bool {
                     WriteAllBytes(Fd, "partial", 7);
                     throw std::runtime_error("encoder failed");
                 }),
                 std::runtime_error);
    EXPECT_EQ(Contents(), "old");
    EXPECT_EQ(Entries(), 1);

    // The temporary cannot be created: the writer is never called.
    bool Called = false;
    EXPECT_FALSE(SaveFileThroughTemp(Dir + "/no-such-folder/x", [&](int) { return Called = true; }));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(Called);
}

TEST_F(FileWrite, FailedRenameRemovesTheTemporary)
{
    // A file cannot be renamed over a directory, so the write succeeds and only the last step
    // fails.
    const std::string Folder = Dir + "/folder";
    fs::create_directories(Folder + "/inside");
    EXPECT_FALSE(SaveFileThroughTemp(Folder, "data", 4));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(fs::is_directory(Folder + "/inside"));
    EXPECT_EQ(Entries(), 1);
}

TEST_F(FileWrite, FailureTellsWhichStep)
{
    TSaveFailure Failure = TSaveFailure::None;
    EXPECT_FALSE(SaveFileThroughTemp(Dir + "/no-such-folder/x", "d", 1, Failure));
    EXPECT_EQ(Failure, TSaveFailure::Write);
    fs::create_directories(Dir + "/folder/inside");
    EXPECT_FALSE(SaveFileThroughTemp(Dir + "/folder", "d", 1, Failure));
    EXPECT_EQ(Failure, TSaveFailure::Replace);
    // Failure still holds Replace here, so a success has to reset it.
    EXPECT_TRUE(SaveFileThroughTemp(Target, "d", 1, Failure));
    EXPECT_EQ(Failure, TSaveFailure::None);
}

} // namespace
