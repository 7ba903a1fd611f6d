#include "Units/base/FileFolderTools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

#include "platform/win/CodePage.h"

TEST(FileFolderTools, FileSizeHoldsLargeFiles)
{
    const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("vn_size_" + std::to_string(getpid()));
    std::filesystem::create_directories(Dir);
    const std::filesystem::path Big = Dir / "big.wav";
    // A sparse file of 5 GiB: no disk space is used.
    const int Fd = ::open(Big.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    ASSERT_GE(Fd, 0);
    const int64_t Size = int64_t(5) << 30;
    ASSERT_EQ(::ftruncate(Fd, Size), 0);
    ::close(Fd);

    EXPECT_EQ(GetFileSizeByName(Utf8ToUtf16(Big.string())), Size);
    std::u16string Windowsish = Utf8ToUtf16(Dir.string()) + u"\\big.wav";
    EXPECT_EQ(GetFileSizeByName(Windowsish), Size);
    EXPECT_EQ(GetFileSizeByName(Utf8ToUtf16((Dir / "missing").string())), 0);
    EXPECT_EQ(GetFileSizeByName(Utf8ToUtf16(Dir.string())), 0); // a folder is no file
    std::filesystem::remove_all(Dir);
}
