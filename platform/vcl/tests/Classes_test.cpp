/*
 * Exercises the in-memory, read-only and file streams through their common reading, writing and
 * seeking calls. Read and Write report how many bytes they handled, while ReadBuffer and
 * WriteBuffer raise when they can't handle all of them.
 */
#include "platform/vcl/Classes.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

TEST(MemoryStream, WriteSeekReadAndShortReadRaises)
{
    TMemoryStream S;
    const char Text[] = "0123456789";
    S.WriteBuffer(Text, 10);
    EXPECT_EQ(S.GetSize(), 10);
    EXPECT_EQ(S.GetPosition(), 10);
    S.SetPosition(4);
    char Got[4] = {};
    S.ReadBuffer(Got, 3);
    EXPECT_EQ(std::string(Got, 3), "456");
    // The position is 7 of 10, so a request for four bytes returns three without raising.
    EXPECT_EQ(S.Read(Got, 4), 3); // only three left
    EXPECT_THROW(S.ReadBuffer(Got, 1), EReadError);
    S.Seek(-2, TSeekOrigin::soEnd);
    EXPECT_EQ(S.GetPosition(), 8);
    // Writing past the end zero-extends nothing but grows the size to the write's end.
    S.SetPosition(12);
    S.WriteBuffer("x", 1);
    EXPECT_EQ(S.GetSize(), 13);
    S.SetSize(5);
    // The position was 13 after the write; shrinking pulls it back to the new end.
    EXPECT_EQ(S.GetPosition(), 5);
}

TEST(MemoryStream, ReadOnlyMemoryRefusesWrites)
{
    const uint8_t Bytes[3] = {1, 2, 3};
    TReadMemoryStream S(Bytes, 3);
    EXPECT_EQ(S.Write("a", 1), 0);
    EXPECT_THROW(S.WriteBuffer("a", 1), EWriteError);
    uint8_t B;
    S.ReadBuffer(&B, 1);
    // The refused writes didn't move the position, so reading still starts at the first byte.
    EXPECT_EQ(B, 1);
}

TEST(FileStream, RoundTripAndErrors)
{
    const vntest::TTempFolder Temp;
    const std::filesystem::path Dir = Temp.Folder;
    const std::u16string Name = (Dir / "a.bin").u16string();
    {
        // The inner block closes the file before it is loaded below.
        TFileStream F(Name, fmCreate);
        std::vector<char> Big(200000, 'z');
        F.WriteBuffer(Big.data(), int64_t(Big.size()));
    }
    {
        TMemoryStream M;
        M.LoadFromFile(Name);
        EXPECT_EQ(M.GetSize(), 200000);
        EXPECT_EQ(static_cast<char*>(M.Memory())[199999], 'z');
        TFileStream Copy((Dir / "b.bin").u16string(), fmCreate);
        // A count of 0 means the whole source.
        EXPECT_EQ(Copy.CopyFrom(M, 0), 200000);
    }
    EXPECT_EQ(std::filesystem::file_size(Dir / "b.bin"), 200000u);
    // Opening and creating fail with different exceptions; a folder can't be opened as a file
    // either.
    EXPECT_THROW(TFileStream((Dir / "missing").u16string(), fmOpenRead), EFOpenError);
    EXPECT_THROW(TFileStream((Dir / "no" / "x").u16string(), fmCreate), EFCreateError);
    EXPECT_THROW(TFileStream(Dir.u16string(), fmOpenRead), EFOpenError);
}
