/*
 * Runs picture, ring and text animations on a virtual clock, so that positions, opacity and
 * lifetimes can be checked at exact times. Ticks move the animations on, and dispatching the
 * queued messages completes the removal of those that ended. A test that must see an animation go
 * hands it the address of its own pointer through Reference, which becomes null at that moment.
 * Text goes through a recording font with a fixed measured size, so layout does not depend on
 * installed fonts.
 */
#include "Units/gui/GenericAnim.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/WindowTools.h"
#include "Units/gui/tests/GuiServicesScope.h"
#include "Units/gui/tests/RecordingCachedFont.h"
#include "Units/gui/tests/VirtualAnimClock.h"
#include "platform/win/WindowBackend.h"

namespace {

void DispatchAnimMessages()
{
    TMsg Msg;
    while (PeekMessage(Msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(Msg);
}

uint8_t AlphaAt(const TDIB& DIB, int32_t X, int32_t Y)
{
    // The fourth byte of a 32-bit pixel is its alpha, so the bitmap must have 32 bits per pixel.
    return DIB.GetPixelP(X, Y)[3];
}

// Texts measure 40 x 10 pixels; the font the animation made for itself is kept.
class GenericAnims : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitDispMetrics();
        Clock.Clock.ClockInterval = 16;
        Fonts.Font.MeasuredW = 40;
        Fonts.Font.MeasuredH = 10;
        // The hook captures nothing and so cannot reach the fixture object; that is why Acquired
        // and Current are static.
        FontCacheEntries().AcquireFont = [](const char*, const TQuickFontProperties& Properties) -> TQuickCachedFont* {
            Acquired = Properties;
            return Current;
        };
        Current = &Fonts.Font;
    }
    // Every animation ends by itself: texts fade, the tests' rings are short.
    void TearDown() override
    {
        // Runs the remaining animations out while the clock, fonts and services still exist: the
        // fixture's members are destroyed after TearDown.
        for (int32_t I = 0; I < 3; ++I)
            Clock.Clock.Tick(5000);
        DispatchAnimMessages();
    }

    static inline TQuickFontProperties Acquired;
    static inline TQuickCachedFont* Current = nullptr;
    TGuiServicesScope Services;
    TAnimClockScope Clock;
    TRecordingFontScope Fonts;
};

} // namespace

TEST_F(GenericAnims, OnlyAboveLevelOneAndWithTheClockDoesAnAnimationStart)
{
    struct TCase {
        int32_t Level;
        int32_t ConnectAnswer;
        bool Starts;
    };
    // Levels 0 and 1 start nothing, 2 and 3 do, and level 2 fails too when the clock answers the
    // connection with 0.
    for (const TCase& Case : {TCase{0, 1, false}, TCase{1, 1, false}, TCase{2, 1, true}, TCase{3, 1, true},
                              TCase{2, 0, false}}) {
        SCOPED_TRACE(testing::Message() << Case.Level << " " << Case.ConnectAnswer);
        FancyAnimationsLevel = Case.Level;
        Clock.Clock.ConnectAnswer = Case.ConnectAnswer;
        // Given with 24 bits on purpose: starting the animation turns the caller's bitmap into a
        // 32-bit one.
        TDIB Picture(3, 2, 24, false);
        Picture.FillRect(Picture.GetRect(), 0xFF102030, 256);
        TGenericAnimForm* Anim = StartGenericAnimAt({100, 200}, &Picture, nullptr);
        ASSERT_EQ(Anim != nullptr, Case.Starts);
        if (!Anim)
            continue;
        EXPECT_EQ(Anim->Pos(), (TRect{100, 200, 103, 202}));
        EXPECT_EQ(Anim->OrigPos, Anim->Pos());
        EXPECT_EQ(Anim->ID, (TPoint{100, 200}));
        EXPECT_EQ(Picture.BitCount(), 32);
        EXPECT_EQ(Anim->DIB()->ReadPixel(2, 1), Picture.ReadPixel(2, 1));
        EXPECT_TRUE(IsWindowVisible(Anim->Handle()));
        Anim->Done();
    }
    DispatchAnimMessages();
}

TEST_F(GenericAnims, ARingIsEmptyAtFirstFullAtItsDurationAndGoneJustAfter)
{
    TGenericAnimForm* Ring = StartRingAnim(500);
    ASSERT_NE(Ring, nullptr);
    // Lets the loop and the last check notice the ring's end without touching a freed form.
    Ring->Reference = &Ring;
    const TDIB& Image = *Ring->DIB();
    ASSERT_EQ(Image.Width(), 16);
    // The pixels in the middle of the band, all round; how many of them the arc covers.
    std::vector<TPoint> Band;
    // The centre of the 16 x 16 picture is (7.5, 7.5). The narrow range of distances leaves out
    // pixels at the band's edges, which are partly transparent even when covered.
    for (int32_t Y = 0; Y < 16; ++Y)
        for (int32_t X = 0; X < 16; ++X)
            if (const double D = std::hypot(X - 7.5, Y - 7.5); D >= 7 && D <= 7.55)
                Band.push_back({X, Y});
    auto Covered = [&] {
        int32_t N = 0;
        for (const TPoint& P : Band)
            N += AlphaAt(Image, P.X, P.Y) >= 128;
        return N;
    };
    auto MostOpaque = [&] {
        int32_t Max = 0;
        for (int32_t Y = 0; Y < 16; ++Y)
            for (int32_t X = 0; X < 16; ++X)
                Max = std::max<int32_t>(Max, AlphaAt(Image, X, Y));
        return Max;
    };
    EXPECT_EQ(MostOpaque(), 0);
    // Steps of 25 can land exactly on 250, where half the band is covered give or take one pixel,
    // and on 500, where the ring is full but still alive.
    while (Ring && Ring->AnimStep < 500) {
        Clock.Clock.Tick(25);
        DispatchAnimMessages();
        if (Ring && Ring->AnimStep == 250) {
            EXPECT_NEAR(Covered(), int32_t(Band.size()) / 2, 1);
        }
    }
    ASSERT_NE(Ring, nullptr);
    EXPECT_EQ(Covered(), int32_t(Band.size()));
    // This pixel is about 7.38 from the centre and so lies in the band.
    EXPECT_EQ(Image.ReadPixel(4, 1), 0xFFFFFFFFu); // opaque white at the end
    Clock.Clock.Tick(25);
    DispatchAnimMessages();
    EXPECT_EQ(Ring, nullptr);
}

TEST_F(GenericAnims, DoneAllEndsTheRingsOnly)
{
    TGenericAnimForm* Rings[2] = {StartRingAnim(1000), StartRingAnim(1000)};
    TGenericAnimForm* Text = CreateTextImage({300, 300}, u"Redone", nullptr, 0, -1, 0xFFFFFFFF);
    // The loop variable is a reference, so each animation gets the address of its array slot, not
    // of a copy that is gone after the loop.
    for (TGenericAnimForm*& Anim : Rings)
        Anim->Reference = &Anim;
    Text->Reference = &Text;
    // The rings' pointers are cleared within the call, before any message is dispatched.
    DoneAllGenericAnims();
    EXPECT_EQ(Rings[0], nullptr);
    EXPECT_EQ(Rings[1], nullptr);
    EXPECT_NE(Text, nullptr);
    DispatchAnimMessages();
    DoneAllGenericAnims(); // the freed ones have left the list
    EXPECT_NE(Text, nullptr);
}

TEST_F(GenericAnims, ASecondDriftTextAtTheSamePointPushesTheFirstIntoItsDrift)
{
    TGenericAnimForm* First = CreateTextImage({500, 300}, u"Undone", nullptr, 0, -2.4f, 0xFFFFFFFF);
    Clock.Clock.Tick(16);
    TGenericAnimForm* Elsewhere = CreateTextImage({800, 300}, u"Undone", nullptr, 0, -2.4f, 0xFFFFFFFF);
    TGenericAnimForm* Second = CreateTextImage({500, 300}, u"Undone", nullptr, 0, -2.4f, 0xFFFFFFFF);
    ASSERT_TRUE(First && Elsewhere && Second);
    EXPECT_EQ(Second->ID, First->ID);
    // At 0.1 pixel per ms the 10 pixels checked below are 100 ms of drift, though the two ticks
    // add up to 200.
    Clock.Clock.Tick(100);
    Clock.Clock.Tick(100);
    // 100 ms into the drift at 0.1 pixel per ms, and fading.
    EXPECT_EQ(First->Pos().Top, First->OrigPos.Top - 10);
    EXPECT_EQ(First->Pos().Left, First->OrigPos.Left);
    EXPECT_EQ(First->Alpha(), 244);
    // Neither a text at another point nor the newest one at the shared point is pushed: both keep
    // their place and full opacity.
    for (TGenericAnimForm* Staying : {Elsewhere, Second}) {
        EXPECT_EQ(Staying->Pos(), Staying->OrigPos);
        EXPECT_EQ(Staying->Alpha(), 255);
    }
}

TEST_F(GenericAnims, ATextStartsLeftOfItsPointCentredOnItAndWithinTheDesktop)
{
    struct TCase {
        TPoint At;
        bool AtTheEdge;
    };
    // At x = 200 the text starts 5 pixels to the left, at 195. At 1915 it would run past the
    // desktop's right edge, so it is moved back to end at 1920.
    for (const TCase& Case : {TCase{{200, 500}, false}, TCase{{1915, 500}, true}}) {
        SCOPED_TRACE(Case.At.X);
        TGenericAnimForm* Text = CreateTextImage(Case.At, u"Sent to clipboard", nullptr, 0, -1, 0xFFFFFFFF);
        ASSERT_NE(Text, nullptr);
        const TRect R = Text->Pos();
        EXPECT_GT(R.Right - R.Left, 40);
        if (Case.AtTheEdge)
            EXPECT_EQ(R.Right, 1920);
        else
            EXPECT_EQ(R.Left, 195);
        EXPECT_EQ(R.Top, 501 - (R.Bottom - R.Top) / 2);
    }
    // The system's UI font at 14 pixels, a quarter pixel bolder and wider.
    EXPECT_EQ(Acquired.Height, 14);
    EXPECT_EQ(Acquired.Weight, 0.25f);
    EXPECT_EQ(Fonts.Font.Calls.back().XSpacing, 0.25);
    // An empty text makes no animation, so callers must expect null.
    EXPECT_EQ(CreateTextImage({200, 500}, u"", nullptr, 0, -1, 0xFFFFFFFF), nullptr);
}
