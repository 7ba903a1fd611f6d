// The song-position slider of the started program: its range and ruler follow the mode's
// length and markers, its fill colour the play range.
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/commands/HintMessages.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/TransportOptionButtons.h"
#include "engine/mainwindow/tests/MainWindowStart.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

using main_form_test::TMainWindowStart;
using main_form_test::TStartEnvironment;
using TMark = std::pair<int32_t, float>; // tick, size

// Ruler sizes are compared as exact floats, so a beat has to be this very quotient and not a
// rounded decimal.
constexpr float Bar = -1.0f, Beat = -2.0f / 7;

// Turns the slider's normalised steps back into ticks so that a case can list whole numbers. With
// Min 0 and Max 383 a mark at tick 96 is stored as 96/383; rounding to nearest returns 96 where
// truncation could give 95.
std::vector<TMark> Ruler(const TVectorSlider& S)
{
    std::vector<TMark> Marks;
    for (const TRulerStep& Step : S.RulerSteps)
        Marks.emplace_back(S.Min() + int32_t(std::lround(Step.NormVal * (S.Max() - S.Min()))), Step.Size);
    return Marks;
}

TEST(TransportSongPosSlider, RulerFollowsThePatternsBeatsBarsOrEnds)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TSongState& Song = EngineObjects->Song();
    EngineObjects->Transport().SetSongMode(0, 0);
    struct TCase {
        const char* Name;
        int32_t Length;
        std::vector<TMark> Marks;
    };
    // The slider runs from 0 to Length - 1, so the closing mark stands one tick before the length:
    // 480 ticks end at 479, just after the bar line at 384. A beat that falls on a bar line takes
    // the bar's size. From five to seventeen beats the finer marks drop out, and at seventeen bars
    // just the two ends remain.
    const TCase Cases[] = {
        {"one bar: beats", 384, {{0, Bar}, {96, Beat}, {192, Beat}, {288, Beat}, {383, Bar}}},
        {"five beats", 480, {{0, Bar}, {96, Beat}, {192, Beat}, {288, Beat}, {384, Bar}, {479, Bar}}},
        {"seventeen beats: bars", 17 * 96, {{0, Bar}, {384, Bar}, {768, Bar}, {1152, Bar}, {1536, Bar}, {1631, Bar}}},
        {"seventeen bars: the ends", 17 * 384, {{0, Bar}, {17 * 384 - 1, Bar}}},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The length is written straight into the pattern table, so the slider has to be updated
        // by hand before it is read.
        Song.PatternTable[size_t(Song.CurPatNum)].PatLength = C.Length;
        Main.UpdateSongPosSlider();
        EXPECT_EQ(Main.SongPosSlider->Max(), C.Length - 1);
        EXPECT_TRUE(Main.SongPosSlider->Enabled());
        EXPECT_EQ(Ruler(*Main.SongPosSlider), C.Marks);
        EXPECT_TRUE(Main.SongPosSlider->PauseStepList().empty());
    }

    Song.PatternTable[size_t(Song.CurPatNum)].PatLength = 0;
    Main.UpdateSongPosSlider();
    // An empty pattern gives 0 here, not Length - 1 = -1, which would put the maximum below the
    // minimum.
    EXPECT_EQ(Main.SongPosSlider->Max(), 0);
    EXPECT_FALSE(Main.SongPosSlider->Enabled()) << "nothing to move over";
}

TEST(TransportSongPosSlider, SongModeMarksTheMarkersAndStopsAtThem)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TSongState& Song = EngineObjects->Song();
    // The markers go in before the switch of mode, and no update is called afterwards: the switch
    // itself has to bring the ruler and the stops up to date.
    Song.SongMarkers.AddMarker(96, u"", 0);
    Song.SongMarkers.AddMarker(150, u"", 6);  // a length marker is no place to go
    Song.SongMarkers.AddMarker(200, u"", 2);
    Song.SongMarkers.AddMarker(900, u"", 0);  // past the song
    EngineObjects->Transport().SetSongMode(1, 0);
    const TVectorSlider& S = *Main.SongPosSlider;
    EXPECT_EQ(S.Max(), 383) << "an empty song lasts a bar";
    EXPECT_EQ(Ruler(S), (std::vector<TMark>{{0, Bar}, {96, Bar}, {200, Bar}, {383, Bar}}));
    // The ends 0 and 383 have ruler marks but are not stops. Of the four markers, 150 drops out by
    // its kind and 900 because it lies beyond 383.
    EXPECT_EQ(S.PauseStepList(), (std::vector<int32_t>{96, 200}));
}

TEST(TransportSongPosSlider, FillShowsAPartialRange)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TSongState& Song = EngineObjects->Song();
    TMixRoutine& R = EngineObjects->Routine();
    TVectorSlider& S = *Main.SongPosSlider;
    Song.PatternTable[size_t(Song.CurPatNum)].PatLength = 768;
    struct TCase {
        const char* Name;
        int32_t Mode, RangeStart, RangeEnd;
        TColor Color;
        bool Fill;
    };
    // The pattern is 768 ticks long, so 0 to 768 is no partial range, and 800 to 900 counts as
    // none because it starts beyond the end. The empty song lasts 384 ticks: its whole range keeps
    // the song colour but still has the rail filled, unlike the whole pattern.
    const TCase Cases[] = {
        {"whole pattern", 0, 0, 768, TColor(PatternModeColor), false},
        {"pattern range", 0, 96, 768, TColor(0x8888FD), true},
        {"pattern range ending early", 0, 0, 384, TColor(0x8888FD), true},
        {"range past the end", 0, 800, 900, TColor(PatternModeColor), false},
        {"whole song", 1, 0, 384, TColor(SongModeColor), true},
        {"song range", 1, 0, 200, TColor(0x8888FD), true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        EngineObjects->Transport().SetSongMode(C.Mode, 0);
        // A colour is changed before each update, so that the expected one can't simply be left
        // over from the case before.
        S.SetColorByIndex(1, 0);
        // The range is set after the switch of mode, so that a range chosen by the switch can't
        // replace the case's own.
        R.PlayRangeStart = C.RangeStart;
        R.PlayRangeEnd = C.RangeEnd;
        Main.UpdateSongPosSlider_Loop();
        EXPECT_EQ(S.FillColor(), C.Color);
        EXPECT_EQ(S.FillPressedColor(), C.Color);
        EXPECT_EQ(bool(S.VectorOptions() & vwFillRail), C.Fill);
    }
}

TEST(TransportSongPosSlider, ARangeThatChangesRecoloursTheSlider)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TTransport& T = EngineObjects->Transport();
    T.SetSongMode(1, 0);
    Main.SongPosSlider->SetColorByIndex(0, 0);
    T.PerformanceMode = true;
    {
        // The play range is updated under the mixer's lock, and the block releases it before the
        // slider is read. No slider update is called from here, so the new colour must come from
        // the range update.
        TPICriticalSectionLock Lock(EngineObjects->Mix().MixLock);
        T.UpdatePlayRange();
    }
    EXPECT_EQ(Main.SongPosSlider->FillColor(), TColor(SongModeColor));
}

// Moving the handle shows the time and the position it stands at; an empty song shows nothing.
TEST(TransportSongPosSlider, MovingTheHandleShowsItsTimeAndPosition)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TSongState& Song = EngineObjects->Song();
    TVectorSlider& Slider = *Main.SongPosSlider;
    EngineObjects->Transport().SetSongMode(0, 0);
    Song.PatternTable[size_t(Song.CurPatNum)].PatLength = 4 * Song.TicksPerBar;
    Main.UpdateSongPosSlider();
    ASSERT_GT(Slider.Max(), Song.TicksPerBar);
    // One bar and one beat in lies in the second bar; bars count from 1, hence the hint's "2:"
    // below.
    const int32_t Tick = Song.TicksPerBar + Song.TicksPerBeat;
    Slider.UpdateValue(Tick, true);
    EXPECT_EQ(Main.LastHintText, SongPosHintText(Song, Tick));
    EXPECT_EQ(GetHintValue_SongPos(Song, Tick).substr(0, 2), u"2:");
    // Seconds are rounded to the nearest and carry into the minutes: 59400 ms is 59.4 s and shows
    // 59, while 59600 ms shows 1'00''. The times keep 100 ms clear of the half second because the
    // conversion to a whole tick can shift them slightly.
    const struct {
        double MS;
        const char16_t* Text;
    } Times[] = {{0, u"0'00''"}, {59400, u"0'59''"}, {59600, u"1'00''"}, {65000, u"1'05''"}, {600000, u"10'00''"}};
    for (const auto& T : Times) {
        const int32_t At = int32_t(std::lround(Song.MSToTicks(T.MS)));
        EXPECT_EQ(SongPosHintText(Song, At), u"^^" + std::u16string(T.Text) + u"^" + GetHintValue_SongPos(Song, At)) << T.MS;
    }
}

// A switch of mode puts the handle at the start of the play range without the change's hint.
TEST(TransportSongPosSlider, AModeSwitchPutsTheHandleAtTheStartQuietly)
{
    TStartEnvironment Env;
    TMainWindowStart Start;
    TTamborelMainForm& Main = Start.Main();
    TSongState& Song = EngineObjects->Song();
    TTransport& T = EngineObjects->Transport();
    T.SetSongMode(0, 0);
    Song.PatternTable[size_t(Song.CurPatNum)].PatLength = 4 * Song.TicksPerBar;
    Main.UpdateSongPosSlider();
    Main.SongPosSlider->SetValue(2 * Song.TicksPerBar);
    // Cleared after the handle was moved, so that a text found later can only come from the switch
    // of mode.
    Main.LastHintText.clear();
    // The mode is already 0; setting it again with no bits still sends the handle from the third
    // bar back to the start.
    T.SetSongMode(0, 0);
    EXPECT_EQ(Main.SongPosSlider->Value(), T.SliderPos);
    EXPECT_EQ(T.SliderPos, 0);
    EXPECT_TRUE(Main.LastHintText.empty());
    Main.SongPosSlider->SetValue(Song.TicksPerBar);
    T.SetSongMode(0, 1);
    EXPECT_EQ(Main.SongPosSlider->Value(), Song.TicksPerBar) << "kept with bit 0";
}

} // namespace
