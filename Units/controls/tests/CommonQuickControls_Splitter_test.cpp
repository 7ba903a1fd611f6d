/*
 * Checks a splitter bar whose place is kept both as a pixel position and as an aspect, the
 * fraction of the way between its limits. The fixture logs the changing and change events in order
 * and can alter a proposed position from within the first of them. The tests move the bar by code,
 * by dragging and by clicks that flip it to a spare or default aspect, then compare position,
 * aspect and event log. The last one checks who paints the bar.
 */
#include "Units/controls/CommonQuickControls_Splitter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/controls/tests/ControlKit.h"

namespace {

// A vertical bar 6 wide on the kit's host, placed by its Left between 20 and 320.
class QuickSplitter : public ::testing::Test {
protected:
    // The limits and the aspect are set before the handlers, so the log starts without events from
    // the preparation. Aspect 0.5 gives 20 + 0.5 * 300 = 170, where the bar was placed.
    void SetUp() override
    {
        S.SetOrientation(trVertical);
        S.SetMinMax(20, 320);
        S.SetAspect(0.5);
        // The position comes by reference, so the handler can correct it before the bar moves:
        // with snapping on, 115 becomes 110.
        S.OnChanging = [this](TObject&, int32_t& P) {
            Events.push_back("changing " + std::to_string(P));
            if (SnapTo10)
                P -= P % 10;
        };
        S.OnChange = [this](TObject&) { Events.push_back("change " + std::to_string(S.Position())); };
    }
    TControlKit Kit;
    // Refers to a control placed on Kit, so Kit has to be declared first.
    TQuickSplitter& S = Kit.Place<TQuickSplitter>({170, 0, 176, 300}, nullptr);
    std::vector<std::string> Events;
    bool SnapTo10 = false;
};

using TEvents = std::vector<std::string>;

} // namespace

TEST_F(QuickSplitter, PositionsAspectsAndFlips)
{
    // Positions follow 20 + aspect * 300, so 0.25 gives 95 and 0.75 gives 245. With equal limits
    // no aspect can be derived and the old 0.5 stays. Asking for 170 again is silent, whereas
    // asking for 900 with a maximum of 170 fires both events although the bar ends where it was.
    struct TCase {
        const char* What;
        std::function<void(TQuickSplitter&)> Do;
        float Aspect;
        int32_t Position;
        TEvents Fired;
    } Cases[] = {
        {"aspect above 1", [](TQuickSplitter& S) { S.SetAspect(1.7f); }, 1, 320, {"changing 320", "change 320"}},
        {"aspect below 0", [](TQuickSplitter& S) { S.SetAspect(-0.2f); }, 0, 20, {"changing 20", "change 20"}},
        {"equal limits", [](TQuickSplitter& S) { S.SetMinMax(200, 200); S.UpdateAspect(); }, 0.5, 200,
         {"changing 200", "change 200"}},
        {"the position it has", [](TQuickSplitter& S) { S.SetPosition(170); }, 0.5, 170, {}},
        {"clamping to where it is", [](TQuickSplitter& S) { S.SetMax(170); S.SetPosition(900); }, 0.5, 170,
         {"changing 170", "change 170"}},
        {"flip without spare or default", [](TQuickSplitter& S) { S.FlipWithSpareAspect(); }, 0.5, 170, {}},
        {"flip to the default", [](TQuickSplitter& S) { S.DefaultAspect = 0.25; S.FlipWithSpareAspect(); }, 0.25,
         95, {"changing 95", "change 95"}},
        {"flip with a spare and back",
         [](TQuickSplitter& S) {
             // Aspect 0 is a real spare, the lower limit. The first flip goes there and keeps 0.5
             // as the new spare, which is how the second one finds its way back to 170.
             S.SpareAspect = 0.0;
             S.FlipWithSpareAspect();
             S.FlipWithSpareAspect();
         },
         0.5, 170, {"changing 20", "change 20", "changing 170", "change 170"}},
        {"to the aspect it has", [](TQuickSplitter& S) { S.SetAspect(0); S.SpareAspect = 0.75; S.FlipWithAspect(0, true); },
         0, 20, {"changing 20", "change 20"}},
        {"away to the spare", [](TQuickSplitter& S) { S.SetAspect(0); S.SpareAspect = 0.75; S.FlipWithAspect(0, false); },
         0.75, 245, {"changing 20", "change 20", "changing 245", "change 245"}},
        {"to a new aspect",
         [](TQuickSplitter& S) {
             S.FlipWithAspect(1, true);
             // Going to a new aspect leaves the one it came from as the spare.
             EXPECT_FLOAT_EQ(S.SpareAspect, 0.5f);
         },
         1, 320,
         {"changing 320", "change 320"}},
    };
    for (const TCase& C : Cases) {
        // Some cases narrow the limits, so these are restored before the aspect that depends on
        // them. The value -1 marks the default and spare as unset, and the log is cleared last
        // because restoring can fire events.
        S.SetMinMax(20, 320);
        S.SetAspect(0.5);
        S.DefaultAspect = S.SpareAspect = -1;
        Events.clear();
        C.Do(S);
        EXPECT_FLOAT_EQ(S.Aspect(), C.Aspect) << C.What;
        EXPECT_EQ(S.Position(), C.Position) << C.What;
        EXPECT_EQ(Events, C.Fired) << C.What;
    }
}

TEST_F(QuickSplitter, DragsKeepTheGrabOffsetAndHonourOnChanging)
{
    SnapTo10 = true;
    Kit.Drag(S, {4, 100}, {-51, 140}, 5); // grabbed 4 pixels into the bar
    EXPECT_EQ(S.Position(), 110);          // 170 - 55, snapped down by the owner
    EXPECT_FLOAT_EQ(S.Aspect(), 0.3f);
    // INT32_MAX means that no grab is in progress, so letting go has to put it back.
    EXPECT_EQ(S.HitPoint, INT32_MAX);
    Kit.Drag(S, {1, 10}, {500, 10}, 2); // past the limit
    EXPECT_EQ(S.Position(), 320);
}

TEST_F(QuickSplitter, ClicksAndTapsFlip)
{
    // The right button flips to this spare at position 20, and the tap then flips back to 170.
    S.SpareAspect = 0;
    Kit.Click(S, {3, 50}, VK_RBUTTON);
    EXPECT_EQ(S.Position(), 20);
    Kit.Click(S, {3, 50}, VK_LBUTTON, TPointerKind::Touch); // a tap: pressed and let go in place
    EXPECT_EQ(S.Position(), 170);
    Kit.Step(1000); // no double clicks from here on
    Kit.Drag(S, {3, 50}, {33, 50}, 3, VK_LBUTTON, TPointerKind::Touch);
    EXPECT_EQ(S.Position(), 200); // dragged, not flipped
    Kit.Step(1000);
    Kit.Click(S, {3, 50}); // a plain left click neither moves nor flips
    EXPECT_EQ(S.Position(), 200);
    Kit.Step(1000);
    // The middle button goes to the default aspect, here 20 + 1 * 300 = 320.
    S.DefaultAspect = 1;
    Kit.Click(S, {3, 50}, VK_MBUTTON);
    EXPECT_EQ(S.Position(), 320);
}

TEST_F(QuickSplitter, PaintsItsFrameUnlessTheOwnerDoes)
{
    S.SetColor(TColor(0x00808080));
    const auto Own = TControlKit::Render(S, 0xFF000000);
    EXPECT_NE(DrawnBounds(*Own, 0xFF000000).Right, 0);
    int32_t Painted = 0;
    // Having a handler is enough to replace the built-in frame. This one draws nothing, so the
    // picture must stay plain background.
    S.OnPaint = [&](TObject&) { ++Painted; };
    const auto ByOwner = TControlKit::Render(S, 0xFF000000);
    EXPECT_EQ(Painted, 1);
    EXPECT_EQ(DrawnBounds(*ByOwner, 0xFF000000), (TRect{0, 0, 0, 0}));
    S.SetStyle(FS_Transparent);
    EXPECT_TRUE(S.Transparent());
    S.SetStyle(FS_Ruv3D);
    EXPECT_FALSE(S.Transparent());
}
