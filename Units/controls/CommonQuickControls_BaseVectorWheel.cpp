/*
 * Builds the ruler marks of a wheel control and looks after its rail colour, its painting outside
 * the bounds and its cached picture. Every way of setting marks ends in RulerStepsChanged, which,
 * if the options ask for it, passes them through RulerStepsToPauseSteps to SetPauseSteps and so to
 * UpdateMetrics. Marks given as values are normalised with the range in force at that moment, so
 * the range has to be set first. The icOwned bit decides whether this control deletes the picture.
 */
#include "Units/controls/CommonQuickControls_BaseVectorWheel.h"

#include <algorithm>
#include <cmath>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/PaintLists.h"
#include "Units/gui/QuickControlCanvas.h"
#include "platform/vcl/ControlMessages.h"

TBaseVectorWheel::TBaseVectorWheel(TComponent* AOwner) : TCustomWheel(AOwner)
{
    // The marks come when a count is written or a subclass loads.
}

TBaseVectorWheel::~TBaseVectorWheel()
{
    DropImageCache();
}

void TBaseVectorWheel::SetRailColor(TColor Value)
{
    FRailColor = Value;
    Invalidate();
}

void TBaseVectorWheel::SetRulerBigSmallSteps(int32_t Index, int32_t Value)
{
    // The mask keeps the index inside the two-element array. The rebuild that follows replaces
    // marks set in any other way.
    FRulerBigSmallSteps[Index & 1] = Value;
    SetRulerSteps(FRulerBigSmallSteps[0], FRulerBigSmallSteps[1], 0);
}

void TBaseVectorWheel::SetRulerSteps(int32_t SetBigSteps, int32_t SetSmallSteps, TVectorRulerFlags Flags)
{
    RulerSteps.clear();
    if (SetBigSteps > 0 || SetSmallSteps > 0) {
        const int64_t s = std::max(SetSmallSteps, 1);
        // Two big steps of four small ones give n = 8, so nine marks with big ones at 0, 4 and 8.
        // Without big steps, n is just the small count. The 64-bit product cannot overflow.
        const int64_t n = SetBigSteps > 0 ? s * SetBigSteps : s;
        RulerSteps.resize(size_t(n + 1));
        for (int64_t i = 0; i <= n; ++i) {
            TRulerStep& Step = RulerSteps[size_t(i)];
            Step.NormVal = float(double(i) / double(n));
            Step.Size = SetBigSteps > 0 && i % s == 0 ? -1.0f : 1.0f;
            // Lengths grow from a tenth at the start to full at the end; the centred form below is
            // full at both ends and a tenth in the middle. The factors are positive, so a big mark
            // keeps its negative sign.
            if (Flags & VRF_Raised)
                Step.Size *= std::abs(Step.NormVal) * 0.9f + 0.1f;
            if (Flags & VRF_Centered)
                Step.Size *= std::abs(2 * Step.NormVal - 1) * 0.9f + 0.1f;
        }
    }
    RulerStepsChanged();
}

void TBaseVectorWheel::SetRulerSteps(const std::vector<int32_t>& Steps, float SetSize)
{
    RulerSteps.clear();
    for (int32_t V : Steps)
        RulerSteps.push_back({float((double(V) - FMin) * DivRange_Endless), SetSize});
    RulerStepsChanged();
}

void TBaseVectorWheel::AddRulerStepAt(int32_t SetValue, float SetSize)
{
    const float a = float((double(SetValue) - FMin) * DivRange_Endless);
    // Finds the first mark not below the new one, which relies on ascending order. Equal values
    // normalise to the same float, so the exact comparison recognises an existing mark.
    auto At = std::find_if(RulerSteps.begin(), RulerSteps.end(), [a](const TRulerStep& S) { return !(S.NormVal < a); });
    if (At == RulerSteps.end() || At->NormVal != a)
        At = RulerSteps.insert(At, TRulerStep{});
    *At = {a, SetSize};
    RulerStepsChanged();
}

void TBaseVectorWheel::RulerStepsToPauseSteps(float MinSize)
{
    std::vector<int32_t> Pauses;
    const bool Endless = Options() & wwEndless;
    const double Range = double(Max_Endless()) - FMin;
    for (TRulerStep& Step : RulerSteps) {
        if (!(Step.Size < MinSize))
            continue;
        // Pauses are whole values, so the mark moves to where the control will stop: with FMin 0
        // and a range of 10, a mark at 0.125 becomes value 1 and is drawn at 0.1.
        const int64_t v = int64_t(FMin) + Round(double(Step.NormVal) * Range);
        Step.NormVal = float((double(v) - FMin) * DivRange_Endless);
        if ((v > FMin || Endless) && v < FMax)
            Pauses.push_back(int32_t(v));
    }
    SetPauseSteps(Pauses);
}

void TBaseVectorWheel::RulerStepsChanged()
{
    // The small option wins when both are set. With neither, the existing pause steps stay as they
    // are.
    if (Options() & wwRulerPauses_Small)
        RulerStepsToPauseSteps(1000);
    else if (Options() & wwRulerPauses)
        RulerStepsToPauseSteps(0);
    Invalidate();
}

void TBaseVectorWheel::SetPauseSteps(const std::vector<int32_t>& Steps)
{
    TCustomWheel::SetPauseSteps(Steps);
    UpdateMetrics();
}

void TBaseVectorWheel::Resize()
{
    TCustomWheel::Resize();
    UpdateMetrics();
}

void TBaseVectorWheel::WndProc(TMessage& Message)
{
    if (Message.Msg == CM_PARENTCOLORCHANGED) {
        CMParentColorChanged(Message);
        return;
    }
    TCustomWheel::WndProc(Message);
}

void TBaseVectorWheel::CMParentColorChanged(TMessage& Message)
{
    TCustomWheel::WndProc(Message);
    // The rail: the background darkened slightly, more on bright backgrounds.
    if (FVectorOptions & vwAutoRailColor)
        SetRailColor(ShadeColor(uint32_t(GetParentBackColor(*this)), -8));
}

void TBaseVectorWheel::Rect_OutsideChanged(const TRect& Old)
{
    if (FRect_Outside == Old)
        return;
    const TRect New = FRect_Outside;
    // The old rectangle is put back briefly so that the first Invalidate covers the area painted
    // before; the second one covers the new area.
    FRect_Outside = Old;
    Invalidate();
    FRect_Outside = New;
    InvalidateParentPaintList(*this);
    Invalidate();
}

void TBaseVectorWheel::PaintInto(TDIB& D, int32_t X, int32_t Y)
{
    TQuickControlCanvasEx& Canvas = QuickCanvas();
    // The canvas target and D's origin are both restored afterwards, so the caller can go on
    // drawing in its own coordinates.
    TDIB* Saved = Canvas.FDIB;
    D.MoveOrg(X, Y, 1);
    Canvas.FDIB = &D;
    Paint();
    Canvas.FDIB = Saved;
    D.MoveOrg(-X, -Y, 1);
}

void TBaseVectorWheel::DropImageCache()
{
    if (ImageCacheFlags & icOwned) {
        delete ImageCacheGlyph;
        ImageCacheFlags = 0;
    }
    ImageCacheGlyph = nullptr;
}

TDIBmp* TBaseVectorWheel::ExtractImageCache(int32_t)
{
    // Only the ownership bit goes, so a later DropImageCache forgets the picture without deleting
    // it.
    ImageCacheFlags &= ~icOwned;
    return ImageCacheGlyph;
}

void TBaseVectorWheel::AssignImageCache(TBaseVectorWheel& Source, int32_t)
{
    DropImageCache();
    ImageCacheGlyph = Source.ImageCacheGlyph;
    // The source's state bits come along without icOwned, so two controls never both delete one
    // picture.
    ImageCacheFlags = Source.ImageCacheFlags & ~icOwned;
}

void TBaseVectorWheel::SetImageCache(TDIBmp* Bmp, int32_t Flags)
{
    DropImageCache();
    ImageCacheGlyph = Bmp;
    if (Bmp)
        ImageCacheFlags = Flags;
}
