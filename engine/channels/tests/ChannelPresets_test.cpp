/*
 * Feeds preset text and preset files to the two loaders and checks the values that reach the step
 * lines or the channel. The humanize text is read line by line and bad values are replaced or
 * clamped, while the binary bass synth preset is taken whole or not at all. Files are written to a
 * temporary folder.
 */
#include "SampleLoadRig.h"
#include "engine/channels/HumanizePreset.h"
#include "engine/channels/KV720Preset.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

void WritePresetFile(const std::string& Path, const std::string& Bytes)
{
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before a loader opens it.
    std::ofstream(Path, std::ios::binary) << Bytes;
}

TEST(HumanizePreset, FillsRowsByNameWithValuesInRange)
{
    TPICriticalSection NotesLock;
    TStepLines Lines(NotesLock);
    ApplyHumanizePreset(u"' comment: FXID=Pan\r\n"
                        u"Val=7\r\n"  // no row yet
                        u"fxid=Vol\r\nVAL=90\r\nVal=-5\r\nVal=999\r\nVal=\r\n"
                        u"FXID=Fine pitch\r\nVal=10\r\n"
                        u"FXID=Vol\r\nVal=33\r\n"
                        u"FXID=Nonsense\r\nVal=5\r\n",
                        Lines, 2);
    const TStepLine* L = Lines.Line(2);
    ASSERT_NE(L, nullptr);
    // Neither the FXID inside the comment line nor the Val before the first real FXID may touch
    // the pan row, which keeps its default of 64.
    EXPECT_EQ(L->At(spPan, 0), 64);
    struct TCase {
        TStepParam Row;
        int32_t Step, Value;
    };
    const TCase Cases[] = {
        {spVelocity, 0, 33},   // a second FXID restarts at step 0
        {spVelocity, 1, 0},    // negative: clamped, not wrapped
        {spVelocity, 2, 128},  // above the row's maximum
        {spVelocity, 3, 100},  // empty: the row's default
        {spPitch, 0, 10},
        {spDot, 0, 1},         // an unknown row name is the on/off row, maximum 1
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(L->At(C.Row, C.Step), C.Value) << C.Row << " " << C.Step;
}

TEST(HumanizePreset, StopsAfterTheLastStepAndIgnoresMissingFiles)
{
    TPICriticalSection NotesLock;
    TStepLines Lines(NotesLock);
    std::u16string Text = u"FXID=Pan\n";
    // Values 0 to 62 are 1 and the rest are 2. A line has 64 steps, so the value at index 63 is
    // the last one stored and the six after it are dropped.
    for (int32_t i = 0; i < 70; ++i)
        Text += u"Val=" + std::u16string(i < 63 ? u"1" : u"2") + u"\n";
    ApplyHumanizePreset(Text, Lines, 1);
    EXPECT_EQ(Lines.Line(1)->At(spPan, 62), 1);
    EXPECT_EQ(Lines.Line(1)->At(spPan, 63), 2);
    EXPECT_FALSE(LoadHumanizePreset(u"/nonexistent/x.bpr", Lines, 4));
    EXPECT_EQ(Lines.Line(4), nullptr);
}

class TKnobLinks : public TSampleLinks {
public:
    void SetBassSynthParams(TChannel&, const TKV720Params& Params) override { Given.push_back(Params.ADec); }
    // The added 1000 shows in the result that a time went through this conversion.
    int32_t TimeToLogKnob(int32_t Time) override { return Time + 1000; }
    std::vector<int32_t> Given;
};

TEST(KV720Preset, LoadsWholePresetsOnly)
{
    TChannelRig Rig;
    TKnobLinks Links;
    TPublicChannel& C = Rig.Add(ChanType_KV720);
    ASSERT_NE(Rig.Links.LastSynth, nullptr);
    vntest::TTempFolder T;
    TKV720Params Preset;
    Preset.OldFCut = 100;
    Preset.OldFRes = 28;
    Preset.ADec = 128;
    std::string Bytes;
    // Each field is written as four bytes, lowest first, whatever the byte order of the machine.
    for (const int32_t* Field : Preset.Fields())
        for (int32_t b = 0; b < 4; ++b)
            Bytes += char(uint32_t(*Field) >> (8 * b));
    Bytes.append(2, '\0');
    WritePresetFile(T.Path("whole.720"), Bytes);
    // One byte short of the full size is enough for the file to be refused.
    WritePresetFile(T.Path("short.720"), Bytes.substr(0, Bytes.size() - 1));

    const TIntLevels Before = C.IntLevels;
    const int32_t ResetsBefore = Rig.Links.LastSynth->Resets;
    // Runs before the whole preset, while the channel still has its starting levels, so any
    // partial load would show.
    EXPECT_FALSE(LoadKV720State(C, T.Path16("short.720"), Links));
    EXPECT_EQ(C.IntLevels.FCut, Before.FCut);
    EXPECT_EQ(Rig.Links.LastSynth->Resets, ResetsBefore);
    EXPECT_TRUE(Links.Given.empty());

    EXPECT_TRUE(LoadKV720State(C, T.Path16("whole.720"), Links));
    EXPECT_EQ(Links.Given, std::vector<int32_t>{128});
    EXPECT_EQ(Rig.Links.LastSynth->Resets, ResetsBefore + 1);
    EXPECT_EQ(C.IntLevels.FCut, 200);
    EXPECT_EQ(C.IntLevels.FRes, 200);
    // The 24 then goes through TimeToLogKnob, which adds 1000 here.
    EXPECT_EQ(C.GateTime, 1024);  // 128 x 48 / 256 = 24
}

} // namespace
