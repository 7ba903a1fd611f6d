/*
 * Checks the arpeggio tables: the order of their pitches, the use of held keys, building without
 * allocation, and when a channel's tables go stale. Tables are built in two steps, ReserveArpTable
 * for the storage and then BuildArpTable for the entries, and Built wraps both for the case list.
 * Fake voices stand in for sounding keys and record what a mono slide asks of them.
 */
#include "ChannelRig.h"
#include "engine/channels/ArpTable.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Init and Org differ on purpose, in volume (1 against 0.8) and in pitch (7 apart), so a test can
// tell which of the two the code under test has read.
class TFakeArpVoice : public TArpVoice {
public:
    explicit TFakeArpVoice(float Pitch, float Pan = 0) : Init{Pan, 1, Pitch, 0.5f, 0}, Org{Pan, 0.8f, Pitch + 7, 0.5f, 0} {}
    const TLevelParams& InitLevels() const override { return Init; }
    const TLevelParams& OrgLevels() const override { return Org; }
    void Reactivate() override { ++Reactivations; }
    void SlideTo(const TLevelParams& Levels, int32_t Ticks) override
    {
        SlidTo = Levels;
        SlideTicks = Ticks;
    }
    TLevelParams Init, Org, SlidTo{};
    int32_t Reactivations = 0, SlideTicks = -1;
};

std::vector<float> PitchesOf(const TColorParams& Group)
{
    std::vector<float> P;
    for (const TLevelParams& Entry : Group.ArpTable)
        P.push_back(Entry.Pitch);
    return P;
}

std::vector<float> Built(const TArpSettings& Settings, const TChordList& Chords)
{
    TColorParams Group;
    ReserveArpTable(Group, Settings, Chords);
    BuildArpTable(Group, Settings, Chords);
    EXPECT_EQ(Group.Stale, 0);
    return PitchesOf(Group);
}

// Chords are lists of semitone steps from one note to the next: {4, 3} gives 0, 4 and 7, which
// appear in the tables as 0, 400 and 700.
const TChordList Major{{4, 3}};
const TChordList Seventh{{2, 2, 1, 2, 2, 2}, {4, 3}};

TEST(ArpTable, StepsByDirectionRangeAndChord)
{
    struct TCase {
        const char* What;
        TArpSettings Settings;
        const TChordList* Chords;
        std::vector<float> Pitches;
    };
    const TChordList Empty;
    // Settings are direction, range in octaves, chord and repeats. Chords count from 1; 0 plays a
    // single note and -1 the held keys. Range 0 spreads the chord instead, each note an octave
    // above the one before, until the shift stops growing at 6000. A range of 9 is cut to six
    // octaves.
    const TCase Cases[] = {
        {"up", {1, 1, 1, 1}, &Major, {0, 400, 700}},
        {"down", {2, 1, 1, 1}, &Major, {700, 400, 0}},
        {"up-down", {3, 1, 1, 1}, &Major, {0, 400, 700, 400}},
        {"up-down, ends repeated", {4, 1, 1, 1}, &Major, {0, 400, 700, 700, 400, 0}},
        {"two octaves", {1, 2, 1, 1}, &Major, {0, 400, 700, 1200, 1600, 1900}},
        {"repeated chord", {1, 2, 1, 2}, &Major, {0, 400, 700, 0, 400, 700, 1200, 1600, 1900, 1200, 1600, 1900}},
        {"spread", {1, 0, 1, 1}, &Seventh, {0, 1200 + 200, 2400 + 400, 3600 + 500, 4800 + 700, 6000 + 900, 6000 + 1100}},
        {"second chord", {1, 1, 2, 1}, &Seventh, {0, 400, 700}},
        {"single note", {3, 3, 0, 1}, &Major, {0, 1200, 2400, 1200}},
        {"chord past the list", {3, 1, 2, 1}, &Major, {0}},
        {"empty chord list", {4, 1, 1, 1}, &Empty, {0}},
        {"held mode, no key, empty list", {3, 1, -1, 1}, &Empty, {0}},
        {"no repeats", {1, 1, 1, 0}, &Major, {}},
        {"range beyond the settings", {1, 9, 0, 1}, &Major, {0, 1200, 2400, 3600, 4800, 6000}},
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(Built(Case.Settings, *Case.Chords), Case.Pitches) << Case.What;
}

TEST(ArpTable, HeldNotes)
{
    const TArpSettings Held{3, 2, -1, 1};
    TColorParams Group;
    ReserveArpTable(Group, Held, Major);

    BuildArpTable(Group, Held, Major);  // no key down: the first chord
    EXPECT_EQ(Group.ArpChordKind, 1);
    EXPECT_EQ(PitchesOf(Group), (std::vector<float>{0, 400, 700, 1200, 1600, 1900, 1600, 1200, 700, 400}));

    TFakeArpVoice Low(-300, -0.5f), High(200, 0.5f);
    Group.HeldVoices.push_back(&Low);
    Group.HeldVoices.push_back(&High);
    BuildArpTable(Group, Held, Major);
    EXPECT_EQ(Group.ArpChordKind, -1);
    // The two keys, then the same keys 1200 higher, then back down without repeating either end.
    // Entry 2 is therefore Low an octave up and carries Low's pan.
    EXPECT_EQ(PitchesOf(Group), (std::vector<float>{-300, 200, 900, 1400, 900, 200}));
    EXPECT_FLOAT_EQ(Group.ArpTable[1].Pan, 0.5f);
    EXPECT_FLOAT_EQ(Group.ArpTable[2].Pan, -0.5f);
    EXPECT_FLOAT_EQ(Group.ArpTable[2].FCut, 0.5f);
}

TEST(ArpTable, BuildsWithoutAllocating)
{
    const TArpSettings Widest{4, MaxArpRange, -1, MaxArpRepeat};
    TColorParams Group;
    std::vector<TFakeArpVoice> Voices;
    for (int32_t I = 0; I < MaxHeldVoices; ++I)
        Voices.emplace_back(float(I * 100));
    // The fake voices must all exist before pointers to them are taken, as a growing vector moves
    // its elements. The reservation has to cover HeldVoices as well as the table, since both are
    // filled inside the audio thread scope.
    ReserveArpTable(Group, Widest, Major);
    {
        vntest::AudioThreadScope AudioThread;
        for (TFakeArpVoice& V : Voices)
            Group.HeldVoices.push_back(&V);
        BuildArpTable(Group, Widest, Major);
    }
    // Direction 4 plays the run up and down with both ends repeated, hence the factor 2, and its
    // last entry is the lowest note again.
    EXPECT_EQ(Group.ArpTable.size(), size_t(2 * MaxArpRange * MaxHeldVoices * MaxArpRepeat));
    EXPECT_FLOAT_EQ(Group.ArpTable.back().Pitch, 0);
}

TEST(ArpTable, MonoSlide)
{
    TColorParams Group;
    TFakeArpVoice Mono(0), First(100), Last(500);
    DoMonoSlide(Group, 12);  // nothing to glide with or to
    Group.MonoVoice = &Mono;
    DoMonoSlide(Group, 12);
    EXPECT_EQ(Mono.Reactivations, 0);

    Group.HeldVoices.push_back(&First);
    Group.HeldVoices.push_back(&Last);
    DoMonoSlide(Group, 12);
    EXPECT_EQ(Mono.Reactivations, 1);
    EXPECT_EQ(Mono.SlideTicks, 12);
    // The glide goes to the key pressed last and takes its Org levels: pitch 507, not the 500 of
    // Init.
    EXPECT_FLOAT_EQ(Mono.SlidTo.Pitch, Last.Org.Pitch);
    EXPECT_FLOAT_EQ(Mono.SlidTo.Vol, Last.Org.Vol);
}

TEST(ArpTable, ChannelGroups)
{
    TChannelRig R;
    R.Rack.Chords = Major;
    TPublicChannel& C = R.Add();
    C.ArpDir = 3;
    C.ArpChord = 1;
    // Invalidating only marks the group stale and reports it; the table is filled by the
    // BuildArpTable call below.
    C.InvalidateArpTable(5);
    EXPECT_EQ(R.Links.InvalidatedColors, std::vector<int32_t>{5});
    EXPECT_EQ(C.ColorParams[5].Stale, 1);
    C.BuildArpTable(5);
    EXPECT_EQ(PitchesOf(C.ColorParams[5]), (std::vector<float>{0, 400, 700, 400}));

    C.ColorParams[3].NextStepTime = 10;
    C.ChanReset();
    EXPECT_EQ(C.ColorParams[3].NextStepTime, NoNextArpStep);

    // Cleared so that the count covers AfterLoaded alone, which has to report as many groups as
    // there are colors.
    R.Links.InvalidatedColors.clear();
    C.AfterLoaded();
    EXPECT_EQ(R.Links.InvalidatedColors.size(), size_t(ColorGroupCount));
}

}
