// Damaged copies of the fuzz seeds (every prefix, and bit flips through every byte) load
// without a fault under the sanitizers, and no event holds more bytes than its file.
#include <filesystem>

#include <gtest/gtest.h>

#include "MIDIFileTesting.h"

using namespace vnmidi;

namespace {

void LoadChecked(const Bytes& File, const std::string& What)
{
    TMidiStream S;
    Load(S, File);
    for (int32_t T = 0; T < S.TrackCount(); ++T) {
        for (int32_t E = 0; E < S.Tracks(T)->EventCount(); ++E) {
            const auto* X = dynamic_cast<const TSysExEvent*>(S.Tracks(T)->Events(E));
            ASSERT_LE(X ? X->FData.size() : 0, File.size()) << What;
        }
    }
    TMemoryStream Out;
    S.SaveToStream(Out, true);
}

} // namespace

TEST(MIDIFileDamage, PrefixesAndBitFlipsOfTheSeeds) {
    const std::filesystem::path Corpus = std::filesystem::path(VN_TEST_DATA).parent_path() / "corpus" / "MIDIFileParser_fuzz";
    int Files = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Corpus)) {
        const Bytes File = ReadFile(Entry.path().string());
        const std::string Name = Entry.path().filename().string();
        ++Files;
        for (size_t Length = 0; Length < File.size(); ++Length)
            LoadChecked(Bytes(File.begin(), File.begin() + long(Length)), Name + " cut at " + std::to_string(Length));
        for (size_t At = 0; At < File.size(); ++At)
            for (int Bit : {0, 7, int(At % 7)}) {
                Bytes Flipped = File;
                Flipped[At] ^= uint8_t(1 << Bit);
                LoadChecked(Flipped, Name + " bit " + std::to_string(Bit) + " of byte " + std::to_string(At));
            }
    }
    EXPECT_GT(Files, 0);
}
