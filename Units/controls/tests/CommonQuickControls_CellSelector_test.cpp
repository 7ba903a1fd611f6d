/*
 * Tests the cell selector's layout, input, hints, fading and glyph painting. Most tests place a
 * grid on the kit's host through Grid, feed it mouse, wheel or key input, and then read Value, the
 * log of events or the pixels. A user's pick sends a change only when the value differs, while
 * wheel steps and resets also send a release, even when the value stays. Fades advance only as the
 * kit's clock is stepped, so CellInfoT can be compared with exact decay values.
 */
#include "Units/controls/CommonQuickControls_CellSelector.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "Units/controls/tests/ControlKit.h"
#include "Units/gui/AnimationSettings.h"
#include "platform/vcl/Application.h"

using Events = std::vector<std::string>;

namespace {

// Records the selector's events in order.
template <class T> T& Logged(T& S, Events& Log)
{
    // Both handlers keep references, so the log must live as long as events can arrive. The value
    // is read when the event fires, not when the test looks.
    S.OnChange = [&S, &Log](TObject&) { Log.push_back("change " + std::to_string(S.Value())); };
    S.OnRelease = [&S, &Log](TObject&) { Log.push_back("release " + std::to_string(S.Value())); };
    return S;
}

TPaintBoxSelector& Grid(TControlKit& Kit, TRect Bounds, int32_t Cols, int32_t Rows, TSelectorOptions Options = 0)
{
    auto& S = Kit.Place<TPaintBoxSelector>(Bounds, nullptr);
    // The options go in first, so that the column and row counts are applied with them in force.
    S.SetOptions(Options);
    S.SetNumCols(Cols);
    S.SetNumRows(Rows);
    return S;
}

// The share of a fade still left after Ms milliseconds when 1 % is left after T. For 16 ms it is
// about 0.85 with a T of 450 and about 0.61 with 150.
double Decay(int32_t Ms, int32_t T) { return std::exp(std::log(0.01) * Ms / T); }

} // namespace

TEST(CellSelector, LayoutAndHitTesting)
{
    TControlKit Kit;
    auto& S = Grid(Kit, {10, 10, 100, 70}, 3, 3); // 90 x 60
    EXPECT_EQ(S.Max(), 8);
    EXPECT_EQ(S.ItemW(), 30);
    EXPECT_EQ(S.ItemH(), 20);
    // Cells are numbered row by row, so 4 is the middle one of nine.
    EXPECT_EQ(S.GetCellRect(4), (TRect{30, 20, 60, 40}));
    EXPECT_EQ(S.XYToCell(45, 30), 4);
    EXPECT_EQ(S.XYToCell(-20, 500), 6); // clamped into the grid

    S.SetOptions(seAltOrder);
    EXPECT_EQ(S.GetCellRect(1), (TRect{0, 20, 30, 40})); // first column, second row
    EXPECT_EQ(S.XYToCell(5, 25), 1);
    // Numbered down the columns now: x = 35 is in the second column, whose top cell is 3.
    EXPECT_EQ(S.XYToCell(35, 5), 3);

    auto& Fit = Grid(Kit, {10, 100, 110, 130}, 3, 1, seMustFit); // 100 wide
    // 100 pixels do not divide by 3. The edges are rounded from 33.3 and 66.7, so the middle cell
    // is one pixel wider and the last one ends flush at 100.
    EXPECT_EQ(Fit.GetCellRect(0), (TRect{0, 0, 33, 30}));
    EXPECT_EQ(Fit.GetCellRect(1), (TRect{33, 0, 67, 30}));
    EXPECT_EQ(Fit.GetCellRect(2), (TRect{67, 0, 100, 30}));
    EXPECT_EQ(Fit.XYToCell(34, 5), 1);
    Fit.SetBounds(10, 100, 90, 30);
    EXPECT_EQ(Fit.XYToCell(30, 5), 1);
    EXPECT_EQ(Fit.XYToCell(29, 5), 0);
    Fit.SetBounds(10, 100, 0, 0); // nothing to divide by
    EXPECT_EQ(Fit.XYToCell(30, 5), 0);

    // A cell table leaves the strip past the whole cells uncovered: no cell, no hint there.
    auto& Cached = Grid(Kit, {200, 10, 300, 110}, 3, 3, seCacheCellRect);
    // 100 / 3 gives cells of 33 pixels, which cover x = 0 to 98; 99 is the first column outside
    // the table.
    ASSERT_EQ(Cached.CellInfoT.size(), 9u);
    TStringList Hints;
    // Every cell gets a hint, so silence at 99 can only mean that no cell was found.
    for (int i = 0; i < 9; ++i)
        Hints.Add(u"cell");
    Cached.SetHints(Hints);
    int32_t Told = 0;
    Application->OnHint = [&](TObject&) { ++Told; };
    EXPECT_EQ(Cached.XYToCell(98, 50), 5);
    EXPECT_EQ(Cached.XYToCell(99, 50), NoSelectorValue);
    Cached.CheckMousePos(99, 50, true);
    EXPECT_EQ(Told, 0);
    EXPECT_EQ(Cached.Value(), 0);
    // Application outlives the test, and the handler refers to a local, so it must be taken off
    // before the test ends.
    Application->OnHint = nullptr;
}

TEST(CellSelector, ClicksSlidesAndResets)
{
    TControlKit Kit;
    Events Log;
    auto& Two = Logged(Grid(Kit, {10, 10, 70, 30}, 2, 1), Log);
    // With two cells and no sliding, a click anywhere switches to the other cell, wherever it
    // lands. With seCanSlide the cell under the mouse is picked instead, so clicking the first one
    // twice leaves 0.
    Kit.Click(Two, {5, 5}); // the selected cell too
    EXPECT_EQ(Two.Value(), 1);
    Kit.Click(Two, {45, 5});
    EXPECT_EQ(Two.Value(), 0);
    Kit.Click(Two, {45, 5});
    EXPECT_EQ(Two.Value(), 1);
    EXPECT_EQ(Log, (Events{"change 1", "change 0", "change 1"}));
    Two.SetOptions(seCanSlide);
    Kit.Click(Two, {5, 5});
    Kit.Click(Two, {5, 5});
    EXPECT_EQ(Two.Value(), 0);

    auto& Row = Grid(Kit, {10, 50, 130, 80}, 4, 1); // cells of 30
    Kit.Drag(Row, {5, 5}, {115, 5});
    EXPECT_EQ(Row.Value(), 0); // the left button only picks
    Kit.Drag(Row, {5, 5}, {115, 5}, 4, VK_RBUTTON);
    EXPECT_EQ(Row.Value(), 3); // the right one always slides
    Row.SetOptions(seCanSlide);
    Kit.Drag(Row, {115, 5}, {35, 5});
    EXPECT_EQ(Row.Value(), 1);
    // The capture taken for the slide must be given back with the button.
    EXPECT_FALSE(Row.MouseCapture());

    // Middle or Alt: a reset only with a default, else a plain pick.
    Log.clear();
    Logged(Row, Log);
    Kit.Click(Row, {95, 5}, VK_MBUTTON);
    EXPECT_EQ(Row.Value(), 3);
    Row.SetDefaultValue(0);
    Kit.Click(Row, {95, 5}, VK_MBUTTON);
    EXPECT_EQ(Row.Value(), 0);
    Kit.Key(VK_MENU, true);
    Kit.Click(Row, {65, 5});
    Kit.Key(VK_MENU, false);
    EXPECT_EQ(Row.Value(), 0);
    // The first middle click has no default and is a plain pick with no release. The second resets
    // 3 to 0 and sends both events. The Alt click resets a value that is already 0, so only the
    // release follows.
    EXPECT_EQ(Log, (Events{"change 3", "change 0", "release 0", "release 0"}));
}

TEST(CellSelector, WheelStepsBackwardsAwayFromTheUser)
{
    TControlKit Kit;
    Events Log;
    auto& S = Logged(Grid(Kit, {10, 10, 130, 40}, 4, 1), Log);
    S.SetValue(2);
    Kit.Wheel(S, {5, 5}, 120);
    EXPECT_EQ(S.Value(), 1);
    Kit.Wheel(S, {5, 5}, -120);
    EXPECT_EQ(S.Value(), 2);
    Kit.Key(VK_SHIFT, true);
    Kit.Wheel(S, {5, 5}, 120);
    Kit.Wheel(S, {5, 5}, 120); // clamped at the first
    Kit.Key(VK_SHIFT, false);
    EXPECT_EQ(S.Value(), 0);
    // SetValue(2) leaves no entry. With Shift the first notch goes from 2 to 0 at once, without
    // passing 1; the second cannot move and sends only its release.
    EXPECT_EQ(Log, (Events{"change 1", "release 1", "change 2", "release 2", "change 0", "release 0", "release 0"}));

    S.SetOptions(seEndless);
    Kit.Wheel(S, {5, 5}, 120);
    EXPECT_EQ(S.Value(), 3); // the first wraps to the last
    Kit.Wheel(S, {5, 5}, -120);
    EXPECT_EQ(S.Value(), 0);
}

TEST(CellSelector, EndlessValuesWrapInOneStep)
{
    TControlKit Kit;
    TNoPaintSelector S(nullptr);
    S.SetOptions(seEndless);
    S.UpdateCells(); // 3 x 3: 0..8
    struct TCase {
        int32_t To, Expected;
    } Cases[] = {{-1, 8}, {9, 0}, {-10, 8}, {INT32_MAX, INT32_MAX % 9}, {INT32_MIN, int32_t((int64_t(INT32_MIN) % 9 + 9) % 9)}};
    // -10 is one below a multiple of 9 and wraps to 8. The two extremes come to 1 and 7; adding or
    // taking 9 until the value fits would need over two hundred million rounds for them.
    for (const TCase& C : Cases) {
        S.UpdateValue(C.To, false);
        EXPECT_EQ(S.Value(), C.Expected) << C.To;
    }

    // An empty range (Max < Min) clamps instead of looping for ever.
    S.SetOptions(seEndless | seNoAutoMax);
    S.SetMax(-5);
    // Plants a value far outside the range without the clamping of UpdateValue, to see that the
    // next step copes with it.
    S.SetValue_NoUpdate(INT32_MIN);
    auto& Placed = Grid(Kit, {10, 10, 100, 70}, 3, 3, seEndless | seNoAutoMax);
    Placed.SetMax(-5);
    Placed.SetValue_NoUpdate(INT32_MIN);
    // Steps back from the lowest integer there is; the result must still be the minimum, 0.
    Kit.Wheel(Placed, {5, 5}, 120);
    EXPECT_EQ(Placed.Value(), 0);
    S.UpdateValue(12345, true);
    EXPECT_EQ(S.Value(), 0);
}

TEST(CellSelector, HintLineShowsTheCellsLongHint)
{
    TControlKit Kit;
    auto& S = Grid(Kit, {10, 10, 130, 40}, 4, 1);
    TStringList Hints;
    Hints.Add(u"Off");
    // The part after the bar is the long hint, and a text without a bar serves as it is. The
    // control's own hint, when there is one, goes in front: "Mode: Loop".
    Hints.Add(u"x|Loop");
    S.SetHints(Hints);
    S.Hint = u"Mode";
    std::vector<std::u16string> Shown;
    Application->OnHint = [&](TObject&) {
        EXPECT_EQ(Application->HintControl(), &S);
        Shown.push_back(Application->Hint());
    };
    Kit.MouseMove(S, {45, 5});
    Kit.MouseMove(S, {5, 5});
    Kit.MouseMove(S, {75, 5}); // beyond the list: none
    S.Hint.clear();
    Kit.MouseMove(S, {45, 5});
    Application->OnHint = nullptr;
    EXPECT_EQ(Shown, (std::vector<std::u16string>{u"Mode: Loop", u"Mode: Off", u"Loop"}));
    // The text is there for the handler to read, but it does not stay behind once the moves are
    // over.
    EXPECT_EQ(Application->Hint(), u"");
}

TEST(CellSelector, SelectionFadesAndRetargets)
{
    TControlKit Kit;
    auto& S = Grid(Kit, {10, 10, 130, 40}, 4, 1, seAnimate);
    ASSERT_EQ(S.CellInfoT.size(), 4u);
    // The selected cell starts fully lit; the first selection is not faded in.
    EXPECT_EQ(S.CellInfoT[0].FX_Step, 1);
    Kit.Click(S, {65, 5});
    ASSERT_EQ(S.Value(), 2);
    // Read after the click, so that the check holds for whatever part of the fade the click itself
    // has already done.
    float Old = S.CellInfoT[0].FX_Step, New = S.CellInfoT[2].FX_Step;
    Kit.Step(16);
    // The old cell falls towards 0 at the slow rate and the new one rises towards 1 at the fast
    // rate, so for a while both are lit.
    EXPECT_NEAR(S.CellInfoT[0].FX_Step, Old * Decay(16, 450), 1e-5);
    EXPECT_NEAR(S.CellInfoT[2].FX_Step, 1 - (1 - New) * Decay(16, 150), 1e-5);
    Kit.Step(32);
    const float Mid = S.CellInfoT[2].FX_Step, Fading = S.CellInfoT[0].FX_Step;
    // Makes sure that the next click really comes in mid-fade; otherwise the checks on retargeting
    // would prove nothing.
    ASSERT_GT(Mid, 0.2f);
    ASSERT_LT(Mid, 1.0f);

    // Selecting again mid-fade: every cell goes on from where it is.
    Kit.Click(S, {95, 5});
    Kit.Step(16);
    EXPECT_NEAR(S.CellInfoT[2].FX_Step, Mid * Decay(16, 450), 0.05);
    EXPECT_LT(S.CellInfoT[2].FX_Step, Mid);
    EXPECT_LT(S.CellInfoT[0].FX_Step, Fading);
    EXPECT_GT(S.CellInfoT[3].FX_Step, 0);
    Kit.Step(3000);
    // Exact values, not near ones: a fade must land on 1 or 0 and then leave the clock, or it
    // would go on repainting.
    EXPECT_EQ(S.CellInfoT[3].FX_Step, 1);
    for (int i : {0, 1, 2})
        EXPECT_EQ(S.CellInfoT[size_t(i)].FX_Step, 0) << i;
    EXPECT_TRUE(Kit.Clock().Connected.empty());

    // Off screen the selection switches at once.
    TPaintBoxSelector Off(nullptr);
    Off.SetOptions(seAnimate);
    Off.UpdateCells();
    Off.SetValue(2);
    EXPECT_EQ(Off.CellInfoT[0].FX_Step, 0);
    EXPECT_EQ(Off.CellInfoT[2].FX_Step, 1);

    const int32_t Level = FancyAnimationsLevel;
    FancyAnimationsLevel = 0;
    Kit.Click(S, {5, 5});
    // The level is shared by the whole program, so it is put back before the checks. At level 0
    // the click has already switched both cells at once.
    FancyAnimationsLevel = Level;
    EXPECT_EQ(S.CellInfoT[0].FX_Step, 1);
    EXPECT_EQ(S.CellInfoT[3].FX_Step, 0);
    EXPECT_TRUE(Kit.Clock().Connected.empty());
}

TEST(CellSelector, OwnerPaintsTheSelectedCellLast)
{
    TControlKit Kit;
    auto& S = Grid(Kit, {10, 10, 130, 40}, 4, 1, seAnimate);
    struct TCall {
        int32_t Cell;
        float Value;
        TRect R;
    };
    std::vector<TCall> Calls;
    bool Painted = false;
    S.OnPaint = [&](TObject&) { Painted = true; };
    S.OnPaintCell = [&](TObject&, int32_t Cell, float Value, const TRect& R) { Calls.push_back({Cell, Value, R}); };
    S.SetValue(1);
    Kit.Step(48);
    // Drops the cells painted while the clock ran, leaving one full paint to look at.
    Calls.clear();
    TControlKit::Render(S);
    EXPECT_TRUE(Painted);
    ASSERT_EQ(Calls.size(), 4u);
    // The order is 0, 2, 3 and then 1, so that a selected cell drawn beyond its bounds is not
    // covered by its neighbours.
    EXPECT_EQ(Calls.back().Cell, 1);
    EXPECT_EQ(Calls.back().R, (TRect{30, 0, 60, 30}));
    EXPECT_GT(Calls.back().Value, 0);
    EXPECT_LT(Calls.back().Value, 1); // still rising
    EXPECT_EQ(Calls[0].Cell, 0);
    EXPECT_GT(Calls[0].Value, 0); // still falling
    EXPECT_LT(Calls[0].Value, 1);
    EXPECT_EQ(Calls[1].Cell, 2);
    EXPECT_EQ(Calls[1].Value, 0);
}

TEST(CellSelector, GlyphSelectorSizesToItsPictureAndCopiesTheSelectedHalf)
{
    TControlKit Kit;
    auto& S = Kit.Place<TSelector>({10, 10, 40, 40}, nullptr);
    S.SetNumCols(4);
    S.SetNumRows(1);
    TDIBmp Glyph(200, 40, 32, true);
    Glyph.PPI = 96;
    // Green holds the column number, so each column has its own colour, and red marks the right
    // half. A pixel thus tells which column it was copied from.
    for (int32_t x = 0; x < 200; ++x)
        Glyph.FillRect({x, 0, x + 1, 40}, 0xFF000000 | uint32_t(x) << 8 | (x >= 100 ? 0xC0u << 16 : 0), 256);
    S.SetGlyph(Glyph);
    // The picture holds two states side by side, so the control takes half its width: 100 x 40,
    // with four cells of 25.
    EXPECT_EQ(S.BoundsRect(), (TRect{10, 10, 110, 50}));
    EXPECT_EQ(S.ItemW(), 25);
    EXPECT_EQ(S.ItemH(), 40);
    S.SetValue(2);
    auto Shown = TControlKit::Render(S);
    EXPECT_EQ(Shown->ReadPixel(10, 20), Glyph.ReadPixel(10, 20));
    EXPECT_EQ(Shown->ReadPixel(49, 20), Glyph.ReadPixel(49, 20));
    // Cell 2 covers the columns 50 to 74 and is copied from 100 further right, 150 to 174. The
    // columns 49 and 75 next to it still come from the left half.
    EXPECT_EQ(Shown->ReadPixel(50, 20), Glyph.ReadPixel(150, 20));
    EXPECT_EQ(Shown->ReadPixel(74, 39), Glyph.ReadPixel(174, 39));
    EXPECT_EQ(Shown->ReadPixel(75, 20), Glyph.ReadPixel(75, 20));

    // A picture for another resolution does not size the control.
    TDIBmp Large(400, 80, 32, true);
    Large.PPI = 192;
    S.SetGlyph(Large);
    EXPECT_EQ(S.BoundsRect(), (TRect{10, 10, 110, 50}));

    auto& Strip = Kit.Place<TSelector>({10, 60, 40, 90}, nullptr);
    Strip.SetNumCols(3);
    Strip.SetNumRows(1);
    TDIBmp Frames(60, 20, 32, true);
    Frames.PPI = 96;
    const uint32_t Colors[] = {0xFF102030, 0xFF405060, 0xFF708090};
    for (int32_t i = 0; i < 3; ++i)
        Frames.FillRect({20 * i, 0, 20 * i + 20, 20}, Colors[i], 256);
    // Splits the 60 pixel strip into three pictures of 20, so the control becomes 20 x 20 and
    // shows the one picture that belongs to its value.
    Frames.SetILCount(3);
    Strip.SetOptions(seMultiImage);
    Strip.SetGlyph(Frames);
    EXPECT_EQ(Strip.BoundsRect(), (TRect{10, 60, 30, 80}));
    for (int32_t V = 0; V < 3; ++V) {
        Strip.SetValue(V);
        auto Frame = TControlKit::Render(Strip);
        EXPECT_EQ(Frame->ReadPixel(3, 3), Colors[V]) << V;
        EXPECT_EQ(Frame->ReadPixel(19, 19), Colors[V]) << V;
    }
}
