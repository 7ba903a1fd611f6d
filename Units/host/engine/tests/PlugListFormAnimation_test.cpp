// The picker's window on the virtual animation clock: it opens along its curve, lets input
// through once most of the opening has run, pulses to the song's tempo, flies apart and frees
// itself as it closes, hurries out of the way of a picker opened after it, and glides its tiles
// to a new category's places.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "Units/base/ProgramPaths.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/tests/FontUnitScope.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/PumpWindowMessages.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "Units/host/engine/PlugListAnimation.h"
#include "Units/host/engine/PlugListDecoration.h"
#include "Units/host/engine/PlugListForm.h"
#include "Units/host/engine/tests/PlugListFixture.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "testing/GoldenPng.h"
#include "testing/ScopedOverride.h"

namespace {

// Steps the picker's window through opening, hovering, closing and a change of category on a clock
// that moves by hand, and compares its animated values with those expected at a given millisecond.
// The fixture lays a plugin database below a temporary program folder and installs links with a
// settable tempo. ShowPluginPicker puts the new window in PlugListForm, Tick advances the clock
// and delivers messages, and HidePluginPicker starts the closing. A closing window outlives
// PlugListForm, so tests that watch it keep their own pointer, and time must pass before the
// application is deleted.
struct TTempoLinks : TPlugListLinks {
    double Tempo = 120;
    bool Dancing = false;
    double SongTempo() override { return Tempo; }
    bool AnimationPluginLoaded() override { return Dancing; }
};

class PlugListAnimated : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDispMetrics();
        App = new TApplication(nullptr);
        SetSharedAnimInterval(10);
        Clock.Clock.ClockInterval = 10;
    }
    void TearDown() override
    {
        // Sixty ticks make 600 ms, more than the 450 ms a closing takes, so the window has freed
        // itself before the application goes.
        HidePluginPicker();
        for (int32_t i = 0; i < 60; ++i)
            Tick(10);
        delete App;
    }
    void Tick(uint32_t Ms)
    {
        // The clock moves first, then the messages are pumped, so that a window released by this
        // tick is gone when Tick returns.
        Clock.Clock.Tick(Ms);
        PumpWindowMessages();
    }
    TPlugItem& TileNamed(TPlugListForm& Form, const std::u16string& Title)
    {
        for (auto& I : Form.List.PlugItems)
            if (I->Title == Title)
                return *I;
        // The first tile is returned after the failure so that the test can run on; this needs a
        // list that isn't empty.
        ADD_FAILURE() << "no tile";
        return *Form.List.PlugItems.front();
    }

    TGuiServicesScope Services;
    TFontUnitScope Fonts;
    TAnimClockScope Clock;
    vntest::TScopedOverride<int32_t> Level{FancyAnimationsLevel, 2};
    // Declaration order matters from here on: Folder reads DB's root and Installed takes the
    // address of Links, so each must follow what it uses. Destruction runs backwards and ends the
    // overrides first.
    TPlugListFixture DB{"Data/Patches/Plugin database/"};
    vntest::TScopedOverride<std::u16string> Folder{ProgramFolder, Utf8ToUtf16(DB.Root.Slashed())};
    TTempoLinks Links;
    vntest::TScopedOverride<TPlugListLinks*> Installed{PlugListLinks, &Links};
    TApplication* App = nullptr;
};

} // namespace

TEST_F(PlugListAnimated, TheOpeningRunsFromTheCentreToTheLaidOutPlaces)
{
    // The -1 asks for generators and effects together.
    ShowPluginPicker(0, -1, -10);
    TPlugListForm& Form = *PlugListForm;
    TPlugItem& Deep = TileNamed(Form, u"Deep");
    EXPECT_EQ(Form.AnimCurve(), 0);
    EXPECT_EQ(Form.ListOpacity(), 0);
    // At curve 0 a tile stands on the animation's centre, not on its laid-out place.
    EXPECT_FLOAT_EQ(Deep.CenterX, Form.AnimCenterX);
    // The work area is 1040 high, so the centre lies at 936.
    EXPECT_EQ(Form.AnimCenterY, 1040 * 0.9f);
    // The opening lasts a third of a second: at 333 ms the curve is still short of 1, at 334 ms it
    // has arrived.
    Tick(333);
    EXPECT_LT(Form.AnimCurve(), 1);
    Tick(1);
    EXPECT_EQ(Form.AnimCurve(), 1);
    EXPECT_EQ(Form.ListOpacity(), 1);
    EXPECT_FLOAT_EQ(Deep.CenterX, Deep.OrigCenterX);
}

TEST_F(PlugListAnimated, TheMouseCountsOnceMostOfTheOpeningHasRun)
{
    ShowPluginPicker(0, -1, -10);
    TPlugListForm& Form = *PlugListForm;
    // 240 ms is about 72 per cent of the opening and the mouse is still ignored; the 10 ms more
    // below make 75 per cent, and it counts.
    Tick(240);
    const TRect Zone = TileNamed(Form, u"Deep").ZoneR;
    Form.MouseMove({}, Zone.Left + 1, Zone.Top + 1);
    EXPECT_EQ(Form.List.SelItemNum, -1);
    Tick(10);
    // The tiles are still moving, so the zone is read again after the tick.
    const TRect Now = TileNamed(Form, u"Deep").ZoneR;
    Form.MouseMove({}, Now.Left, Now.Top + 1);
    ASSERT_GE(Form.List.SelItemNum, 0);
    // The glow leans with the pointer across the tile: 0.475 at the left edge, past the middle
    // value 0.5 at the right edge.
    EXPECT_NEAR(Form.GlowPos, 0.475f, 1e-4f);
    Form.MouseMove({}, Now.Right - 1, Now.Top + 1);
    EXPECT_GT(Form.GlowPos, 0.5f);
    EXPECT_LE(Form.GlowPos, 0.55f);
}

TEST_F(PlugListAnimated, TheHoveredTilePulsesToTheSongsTempo)
{
    // Slow songs pulse at double tempo (70 gives 140), fast ones at half (200 gives 100), and 120
    // is taken as it is.
    struct TCase {
        double Song, Pulse;
    } Cases[] = {{70, 140}, {200, 100}, {120, 120}};
    for (const TCase& C : Cases) {
        Links.Tempo = C.Song;
        ShowPluginPicker(0, -1, -10);
        Tick(10);
        EXPECT_FLOAT_EQ(PlugListForm->PulseSpeed, PickerPulseSpeed(C.Pulse)) << C.Song;
        HidePluginPicker();
        // 460 ms let the old window finish its 450 ms closing, so that each case starts with no
        // other picker about.
        for (int32_t i = 0; i < 46; ++i)
            Tick(10);
    }
}

TEST_F(PlugListAnimated, TheClosingFliesTheTilesApartAndFreesTheWindow)
{
    const int32_t FormsBefore = Screen->FormCount();
    ShowPluginPicker(0, -1, -10);
    // HidePluginPicker clears PlugListForm at once while the window flies on, hence the separate
    // pointer.
    TPlugListForm* Form = PlugListForm;
    Tick(400);
    HidePluginPicker();
    EXPECT_EQ(PlugListForm, nullptr);
    Tick(225);
    EXPECT_NEAR(Form->AnimCurve(), PickerCloseSpread(225), 1e-5f);
    EXPECT_LT(Form->ListOpacity(), 1);
    const TPlugItem& Deep = TileNamed(*Form, u"Deep");
    // The curve scales the distance from the centre: at a curve of 3, a tile resting 100 pixels
    // from the centre is drawn 300 pixels from it.
    EXPECT_FLOAT_EQ(Deep.CenterX, Form->AnimCenterX + (Deep.MCenterX - Form->AnimCenterX) * Form->AnimCurve());
    Tick(224);
    EXPECT_NEAR(Form->AnimCurve(), 5.416f, 0.002f);
    // At 449 ms the window still counts among the screen's forms. The next millisecond frees it,
    // and Form must not be used after that.
    EXPECT_EQ(Screen->FormCount(), FormsBefore + 1);
    Tick(1);
    EXPECT_EQ(Screen->FormCount(), FormsBefore);
    EXPECT_TRUE(Clock.Clock.Connected.empty());
}

TEST_F(PlugListAnimated, AReplacedPickerClosesFourTimesAsFast)
{
    ShowPluginPicker(0, -1, -10);
    TPlugListForm* First = PlugListForm;
    Tick(400);
    HidePluginPicker();
    Tick(50);
    ShowPluginPicker(0, -1, -10);
    TPlugListForm* Second = PlugListForm;
    ASSERT_NE(Second, First);
    Tick(50);
    // The first 50 ms of closing count once and the next 50 ms, with a second picker open, count
    // four times: 50 + 4 * 50 = 250. The new picker advances at the plain rate, 50 for 50 ms.
    EXPECT_FLOAT_EQ(First->FadeAnimStep, 250);
    EXPECT_FLOAT_EQ(Second->ListAnimStep, 50);
}

TEST_F(PlugListAnimated, WithoutAnimationsThePickerStandsOpenedAtOnce)
{
    // This replaces the fixture's level 2 before the window opens. No tick follows, so the picker
    // must be complete when ShowPluginPicker returns.
    FancyAnimationsLevel = 0;
    ShowPluginPicker(0, -1, -10);
    TPlugListForm& Form = *PlugListForm;
    EXPECT_EQ(Form.ListOpacity(), 1);
    EXPECT_FALSE(Form.List.Glide);
    EXPECT_TRUE(Clock.Clock.Connected.empty());
    const TPlugItem& Deep = TileNamed(Form, u"Deep");
    EXPECT_FLOAT_EQ(Deep.CenterX, Deep.OrigCenterX);
    EXPECT_TRUE(Form.List.Shown);
}

TEST_F(PlugListAnimated, TheDancingFigureStandsOrSwaysAtTheHighestLevel)
{
    std::filesystem::create_directories(DB.Root.Path("Artwork"));
    TDIB Figure(40, 80, 32, true);
    Figure.FillRect(Figure.GetRect(), 0xFFE00000, 256);
    // The figure goes below the overridden program folder, and must be there before a picker
    // opens.
    std::ofstream(DB.Root.Path("Artwork/PickerChan.png"), std::ios::binary)
        << EncodePng(Figure.PBits(), int32_t(Figure.Stride()), Figure.Width(), Figure.Height());
    // The figure needs both level 3 and a loaded animation plugin; taking away either one leaves
    // it unloaded.
    struct TCase {
        int32_t Level;
        bool Dancing, Shown;
    } Cases[] = {{3, true, true}, {2, true, false}, {3, false, false}};
    for (const TCase& C : Cases) {
        FancyAnimationsLevel = C.Level;
        Links.Dancing = C.Dancing;
        ShowPluginPicker(0, -1, -10);
        EXPECT_EQ(PlugListForm->Painter->Decoration.Loaded(), C.Shown) << C.Level << C.Dancing;
        HidePluginPicker();
        for (int32_t i = 0; i < 46; ++i)
            Tick(10);
    }
    FancyAnimationsLevel = 3;
    Links.Dancing = true;
    bool Stood = false, Swayed = false;
    for (uint32_t Seed = 1; Seed <= 12; ++Seed) {
        // The figure's pose is drawn at random as the picker opens, so the seed is set before
        // that. Twelve seeds are enough to meet both poses, which the two flags confirm at the
        // end.
        PickerRandom.seed(Seed);
        ShowPluginPicker(0, -1, -10);
        const TPlugListDecoration& D = PlugListForm->Painter->Decoration;
        // An offset above 0 marks the standing pose, which has a fixed depth of 0.2; the swaying
        // pose draws its offset and depth from the ranges below.
        if (D.ChanYOfs > 0) {
            Stood = true;
            EXPECT_LE(D.ChanYOfs, 79);
            EXPECT_FLOAT_EQ(D.ChanRotDepth, 0.2f);
        } else {
            Swayed = true;
            EXPECT_GE(D.ChanRotOfs, 0.07f);
            EXPECT_LE(D.ChanRotOfs, 0.08f);
            EXPECT_GE(D.ChanRotDepth, 0.1f);
            EXPECT_LE(D.ChanRotDepth, 0.3f);
            // Drawn at the lower right once opened.
            Tick(400);
            PlugListForm->RefreshNow();
            const uint32_t Foot = PlugListForm->DIB()->ReadPixel(1920 - 20, 1040 - 10);
            // The figure's red is 0xE0, so a bound of 0xC0 leaves some room for blending.
            EXPECT_GT(int32_t(Foot >> 16 & 0xFF), 0xC0);
        }
        HidePluginPicker();
        for (int32_t i = 0; i < 46; ++i)
            Tick(10);
    }
    EXPECT_TRUE(Stood);
    EXPECT_TRUE(Swayed);
}

TEST_F(PlugListAnimated, AnotherCategorySinksTheOtherTilesAndGlidesTheRest)
{
    ShowPluginPicker(0, -1, -10);
    TPlugListForm& Form = *PlugListForm;
    Tick(400);
    TPlugItem& Deep = TileNamed(Form, u"Deep");   // in Bass
    TPlugItem& Organ = TileNamed(Form, u"Organ"); // in Keys only
    const float DeepFrom = Deep.MCenterX, OrganY = Organ.MCenterY;
    const TRect Bass = TileNamed(Form, u"Bass").ZoneR;
    // Moving over the category tile is enough to switch to it; no click is needed.
    Form.MouseMove({}, Bass.Left + 2, Bass.Top + 2);
    // Were Deep's new place the same as its old one, the checks of its glide would prove nothing.
    ASSERT_NE(Deep.OrigCenterX, DeepFrom);
    // The flag drops at once, while the tile's opacity and place follow over the next frames.
    EXPECT_FALSE(Organ.Visible);
    Tick(50);
    // On their way: between where they stood and where they go.
    EXPECT_GT(Organ.MCenterY, OrganY);
    // A filtered tile sinks 24 pixels at display scale 1 while it fades.
    EXPECT_LT(Organ.MCenterY, OrganY + 24);
    EXPECT_GT(Organ.AnimAlpha, 0);
    EXPECT_LT(Organ.AnimAlpha, 1);
    EXPECT_GT(std::fabs(Deep.MCenterX - DeepFrom), 0);
    // After 50 ms Deep has left its old place but still has more than half a pixel to go.
    EXPECT_GT(std::fabs(Deep.MCenterX - Deep.OrigCenterX), 0.5f);
    Tick(1000);
    EXPECT_NEAR(Organ.MCenterY, OrganY + 24, 0.5f);
    EXPECT_NEAR(Organ.AnimAlpha, 0, 0.01f);
    EXPECT_NEAR(Deep.MCenterX, Deep.OrigCenterX, 0.5f);
}

TEST_F(PlugListAnimated, WithoutSmoothingTheTilesJumpToTheirNewPlaces)
{
    // With a factor of 0 a single 10 ms tick must bring place and opacity to their exact targets,
    // so the tolerances of the gliding case aren't needed.
    vntest::TScopedOverride<int32_t> Smoothing{AnimSmoothingFactor, 0};
    ShowPluginPicker(0, -1, -10);
    TPlugListForm& Form = *PlugListForm;
    Tick(400);
    TPlugItem& Deep = TileNamed(Form, u"Deep");
    TPlugItem& Organ = TileNamed(Form, u"Organ");
    const float OrganY = Organ.MCenterY;
    const TRect Bass = TileNamed(Form, u"Bass").ZoneR;
    Form.MouseMove({}, Bass.Left + 2, Bass.Top + 2);
    Tick(10);
    EXPECT_FLOAT_EQ(Deep.MCenterX, Deep.OrigCenterX);
    EXPECT_FLOAT_EQ(Organ.MCenterY, OrganY + 24);
    EXPECT_EQ(Organ.AnimAlpha, 0);
}
