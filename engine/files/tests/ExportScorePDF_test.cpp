#include "engine/files/ExportScorePDF.h"

#include <gtest/gtest.h>

TEST(ExportScoreOptions, KeyListAndKeyBoxChangeOverAllKeys) {
    const std::vector<std::string>& List = ScoreKeyList();
    ASSERT_EQ(List.size(), 32u);
    EXPECT_EQ(List[0], "-Major");
    EXPECT_EQ(List[16], "-Minor");
    const struct { int32_t V; const char* Entry; } Named[] = {
        {0, "Cb Major"}, {7, "C Major"}, {14, "C# Major"}, {15, "Ab Minor"},
        {19, "C Minor"}, {22, "A Minor"}, {29, "A# Minor"},
    };
    for (const auto& N : Named)
        EXPECT_EQ(List[size_t(N.V + 1 + N.V / 15)], N.Entry) << N.V;
    for (int32_t V = 0; V < 30; ++V) {
        const TScoreKey K = KeyBoxChange(V);
        EXPECT_EQ(K.Key, V % 15 - 7) << V;
        EXPECT_EQ(K.Scale, V / 15) << V;
        EXPECT_TRUE(List[size_t(V + 1 + V / 15)].ends_with(K.Scale ? " Minor" : " Major")) << V;
    }
}

TEST(ExportScoreOptions, DenominatorEntries) {
    for (const auto& [Bars, Entry] : {std::pair{2, 0}, std::pair{4, 1}, std::pair{8, 2}, std::pair{16, 3},
                                      std::pair{0, 1}, std::pair{3, 1}, std::pair{32, 1}}) {
        EXPECT_EQ(DenominatorEntry(Bars), Entry) << Bars;
        EXPECT_EQ(ScoreDenominatorList()[size_t(Entry)], std::to_string(Entry == 1 ? 4 : Bars)) << Bars;
    }
}

TEST(ExportScoreOptions, FieldsRoundTripThroughTheSavedOptions) {
    TLyConversionOptions Saved;
    Saved.Preview = true;
    Saved.TimeSig_Beats = 3;
    Saved.TimeSig_Bars = 8;
    Saved.Key = -3;
    Saved.Scale = 1;
    TExportScoreFields F = FieldsFromOptions(Saved, "Lead", "Piano");
    EXPECT_EQ(ScoreDenominatorList()[size_t(F.DenominatorIndex)], "8");
    // The shown entry is the saved key's, so that the start exports the key the user sees.
    EXPECT_EQ(F.KeyBoxEntry, 19);
    EXPECT_EQ(ScoreKeyList()[size_t(F.KeyBoxEntry + 2)], "C Minor");
    EXPECT_EQ(KeyBoxChange(F.KeyBoxEntry).Key, -3);
    EXPECT_EQ(F.Key.Key, -3);
    EXPECT_EQ(F.Beats, 3);
    EXPECT_TRUE(F.Preview);
    F.DenominatorIndex = 3; // "16"
    F.Title = std::string(600, 't');
    StoreFields(F, Saved);
    EXPECT_EQ(Saved.TimeSig_Bars, 16);
    EXPECT_EQ(Saved.SongTitle, std::string(511, 't'));
    EXPECT_EQ(Saved.Instrument, "Piano");
    EXPECT_EQ(Saved.Key, -3);
    EXPECT_EQ(Saved.Scale, 1);
}
