// The spectrogram drawn into a bitmap: one pixel column per span of frames, one row per display
// line. Columns are independent: with the threaded option they are handed to the GUI's worker
// bank in runs of 16 through an atomic counter, each worker with its own buffers and lock data,
// so that every worker count draws the same picture.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/audio/FFTBank.h"
#include "Units/base/AllTools_Arith.h"
#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"
#include "Units/controls/WAVScope.h"
#include "Units/gui/ProceduralSkinDrawing.h"
#include "platform/dsp_ipp/ipps.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t SpecPlainTopIndex = 200; // the colour scale without a gradient
// Columns a worker takes at once: the pixels of one row's cache line, so that two workers do
// not write into the same line.
constexpr int32_t SpecColumnRun = 16;
// Far beyond any sample, and still an Integer frame with room for the block offsets.
constexpr double SpecFarFrame = 1 << 30;

} // namespace

// What every column of one drawing shares; only CurrentCol changes while the workers run.
struct THQWAVScope::TBandSharedParams {
    int32_t CurrentCol = 0; // runs of SpecColumnRun columns not yet taken
    std::vector<TColParams> ColParams;
    TDIB* DIB = nullptr;
    std::vector<int32_t> QualityOfs;
    int32_t y1 = 0, y2 = 0, y = 0;
    int32_t gm = 0;
    int32_t MaxX = 0;
    int64_t BasePixelX = 0;
    int64_t BasePos = 0;
    double Step = 0;
    float MulY = 0, MulR = 0, RangeMul = 0;
    bool UseGradient = false;
};

void THQWAVScope::SetOptions(TWAVScopeOptions Value)
{
    FOptions = Value;
    if (Value & wsThreadedSpec) {
        if (!SharedThreadBank) {
            SharedThreadBank = AcquireThreadBankGroup(1, TaskGroup, -1, 0, {&THQWAVScope::SpecColumnTask, this});
            TaskCapacity = SharedThreadBank ? TaskGroup->Count : 0;
        }
    } else {
        ReleaseThreadBankGroup(SharedThreadBank, TaskGroup);
        TaskCapacity = 0;
    }
}

void THQWAVScope::LoadSpecGradient(const std::string& FileName)
{
    TDIBmp Bmp;
    Bmp.PremulAlpha = false; // 32-bit pixels as the file stores them
    Bmp.LoadFromFile(AnsiToUnicode(FileName));
    std::vector<uint32_t> Gradient(size_t(std::max(Bmp.Width(), 0)));
    for (int32_t x = 0; x < Bmp.Width() && Bmp.Height() > 0; ++x) {
        if (Bmp.BitCount() == 32)
            Gradient[size_t(x)] = Bmp.ReadPixel(x, 0);
        else if (Bmp.BitCount() == 24)
            Gradient[size_t(x)] = Bmp.ReadPixel(x, 0) | 0xFF000000;
        else
            Gradient[size_t(x)] = OpaqueFromTColor(Bmp.GetPixelColor(x, 0));
    }
    SpecGradient = std::move(Gradient);
}

void THQWAVScope::DrawWaveData_Spec_Scale(TDIB& DIB, int64_t x, double Scale, int32_t y, int32_t h)
{
    if (int32_t(SpecLineProp.size()) != h)
        ComputeSpecLineProp(h, nullptr);
    TBandSharedParams P;
    TempSharedParams = &P;
    struct TClearShared {
        THQWAVScope& Scope;
        ~TClearShared() { Scope.TempSharedParams = nullptr; }
    } ClearShared{*this};
    P.DIB = &DIB;
    P.y = y;
    // One line has no spacing to place it by.
    if (!SpecFFT || h < 2 || !FWAVSample || FWAVSample->Length <= 0)
        return;
    ResetFPU();
    ResetMXCSR();
    P.UseGradient = !SpecGradient.empty();
    P.gm = P.UseGradient ? int32_t(SpecGradient.size()) - 1 : SpecPlainTopIndex;
    P.RangeMul = float(P.gm * 10 / SpecdBRange);
    P.Step = Scale;

    int32_t Q = SpecMaxQuality / SpecFFTL;
    if (Q > 1)
        Q = std::min(Q, std::max<int32_t>(1, int32_t(Round(Scale * 3 / SpecFFTL + 0.5))));
    else
        Q = 1;
    P.QualityOfs.resize(size_t(Q));
    for (int32_t i = 1; i <= Q; ++i)
        P.QualityOfs[size_t(i - 1)] = int32_t(Round((Scale / (Q + 1)) * i - Scale * 0.5));
    PrepareSpecWindow(std::max<int32_t>(2 * SpecNumBands, int32_t(std::min(Round(2 * Scale), int64_t(1) << 30))),
                      int32_t(std::min(Round(4 * Scale), int64_t(1) << 30)));

    const TRect& Clip = DIB.ClipR();
    if (x < Clip.Left) {
        P.BasePos = Clip.Left - x;
        x = Clip.Left;
    }
    P.y1 = std::max(y, Clip.Top);
    P.y2 = std::min(y + h - 1, Clip.Bottom - 1);
    P.MulR = SpecMulR(Q);
    P.MulY = float(SpecFFTL / 2) / float(h - 1);
    P.BasePixelX = x;
    const int64_t n = int64_t(Clip.Right) - x;
    if (n <= 0 || P.y1 > P.y2)
        return;
    P.MaxX = int32_t(n);
    P.CurrentCol = (P.MaxX + SpecColumnRun - 1) / SpecColumnRun;

    int32_t T = 1;
    if (SharedThreadBank)
        T = std::min({SharedThreadBank->GetThreadCount(), n > 3 ? int32_t(n / 2) : 1, TaskCapacity});
    T = std::max(T, 1);
    struct TFreeColParams {
        std::vector<TColParams>& ColParams;
        ~TFreeColParams()
        {
            // Mapped views of a disk-kept sample go with the drawing.
            for (TColParams& B : ColParams) {
                B.LockData.DeInit();
                FreeSpecTempBuffers(B.SpecTempBuffer);
            }
        }
    } FreeColParams{P.ColParams};
    P.ColParams.resize(size_t(T));
    for (TColParams& B : P.ColParams)
        AllocSpecTempBuffers(B.SpecTempBuffer);

    if (T < 2) {
        for (int32_t c = 0; c < P.MaxX; ++c)
            ComputeSpecColumn(c, 0);
    } else {
        TaskGroup->Count = T;
        SharedThreadBank->RunTaskGroup(TaskGroup);
    }
}

void THQWAVScope::SpecColumnTask(void* Data, TSTBTask* Task)
{
    auto* Scope = static_cast<THQWAVScope*>(Data);
    int32_t c;
    const int32_t n = Scope->TempSharedParams->MaxX;
    while ((c = InterlockedDecrementInt(Scope->TempSharedParams->CurrentCol)) >= 0)
        for (int32_t i = c * SpecColumnRun; i < std::min(n, (c + 1) * SpecColumnRun); ++i)
            Scope->ComputeSpecColumn(i, int32_t(Task->Tag));
}

void THQWAVScope::ComputeSpecColumn(int32_t Column, int32_t Tag)
{
    const TBandSharedParams& P = *TempSharedParams;
    TColParams& B = const_cast<TColParams&>(P.ColParams[size_t(Tag)]);
    const int32_t px = P.MaxX - Column - 1;
    const double Centre = (double(P.BasePos + px) + 0.49999999999999994) * P.Step;
    const int32_t Pos = int32_t(Round(std::clamp(Centre, -SpecFarFrame, SpecFarFrame)));
    const int64_t X = P.BasePixelX + px;
    const int32_t First = P.y1 - P.y, Last = P.y2 - P.y, Rows = Last - First + 1;

    float* Levels = ComputeColumnPowers(B, Pos, P.QualityOfs.data(), int32_t(P.QualityOfs.size()), First, Last);
    auto* Index = reinterpret_cast<int32_t*>(B.SpecTempBuffer.Buffer[1]);
    if (Levels) {
        SpecLnLevels(Levels, Rows, P.MulR);
        ippsMulC_32f_I(float(P.RangeMul / std::numbers::ln10), Levels, Rows);
        ippsAddC_32f_I(float(P.gm), Levels, Rows);
        ippsThreshold_LT_32f_I(Levels, Rows, 0);
        ippsConvert_32f32s_Sfs(Levels, Index, Rows, ippRndNear, 0);
    } else {
        ippsZero_32s(Index, Rows); // silent: the bottom of the scale
    }

    TDIB& DIB = *P.DIB;
    if (P.UseGradient) {
        ippsThreshold_GT_32s_I(Index, Rows, P.gm);
        for (int32_t r = 0; r < Rows; ++r)
            DIB.DrawPixel(X, P.y1 + r, SpecGradient[size_t(Index[r])]);
        return;
    }
    for (int32_t r = 0; r < Rows; ++r) {
        uint32_t c = DIB.ReadPixel(X, P.y1 + r);
        c = MixColors(FDrawColor, c, std::min(Index[r], 256));
        DIB.DrawPixel(X, P.y1 + r, ScaleColor(c, Index[r] + 256));
    }
}
