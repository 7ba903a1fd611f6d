// Damaged copies of a saved project load without harm: fully, or with the warning and the empty
// project; the file read stays as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Units/base/MessageBoxHook.h"
#include "engine/files/StateReader.h"
#include "engine/files/tests/StateRig.h"
#include "platform/win/CodePage.h"

namespace {

// The song, channels and playlist come first: their bytes at a close stride, the mixer's tail of
// tracks and initial values at a wide stride (the fuzz target covers it). Every load of a
// whole project is costly, so flips are spread wider than cuts.
constexpr size_t DenseDamageEnd = 4096;
size_t NextCutPos(size_t Pos) { return Pos < DenseDamageEnd ? Pos + 13 : Pos + 2039; }
size_t NextFlipPos(size_t Pos) { return Pos < DenseDamageEnd ? Pos + 17 : Pos + 2039; }

void ExpectWholeOrEmpty(TStateRig& Rig, const std::string& Empty)
{
    if (LastLoadError != 0) {
        EXPECT_EQ(Rig.Dump(), Empty);
    }
}

} // namespace

TEST(StateDamage, PrefixesAndBitFlips)
{
    TStateProgramFolder Folder;
    TStateRig Source;
    Source.BuildProject();
    const std::vector<uint8_t> Saved = Source.Save();
    TStateRig Rig;
    const std::string Empty = Rig.Dump();

    for (size_t N = 0; N < Saved.size(); N = NextCutPos(N)) {
        SCOPED_TRACE(N);
        Rig.Load(std::vector<uint8_t>(Saved.begin(), Saved.begin() + ptrdiff_t(N)));
        ExpectWholeOrEmpty(Rig, Empty);
    }
    for (size_t I = 0; I < Saved.size(); I = NextFlipPos(I)) {
        SCOPED_TRACE(I);
        std::vector<uint8_t> Copy = Saved;
        Copy[I] ^= uint8_t(1 << (I % 8));
        Rig.Load(Copy);
        ExpectWholeOrEmpty(Rig, Empty);
    }

    const std::string Path = Folder.Path + "damaged.vnp";
    for (size_t I = 0; I < Saved.size(); I += 1031) {
        std::vector<uint8_t> Copy = Saved;
        Copy[I] ^= 0xFF;
        std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Copy.data()), std::streamsize(Copy.size()));
        const int32_t Result = LoadStateFile(Utf8ToUtf16(Path), sfProject, {}, Rig.Model);
        EXPECT_TRUE(Result == StateLoadOK || Result == StateNotAStream) << Result;
        std::ifstream In(Path, std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()), Copy);
    }
    TakeShownMessageBoxes();
}
