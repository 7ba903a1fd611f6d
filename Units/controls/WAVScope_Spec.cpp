// The spectrogram's analysis: the band count and its FFT bank, the table that maps FFT bins onto
// display lines, block reading with zero padding at the sample's ends, and one column of line
// powers, either summed power spectra or reassigned frequencies with peaks kept per line.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "Units/audio/FFTBank.h"
#include "Units/audio/HzToOctScale.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"
#include "Units/controls/WAVScope.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

// Twice this count is the longest FFT that can be asked for, 131072 points.
constexpr int32_t SpecMaxBands = 65536;
constexpr int32_t SpecAccSpare = 4; // values before line 0 of the reassigned accumulator
// Scaled powers are raised to this before the logarithm, so a line without power gives about
// -32.2, which is -140 dB, instead of minus infinity.
constexpr float SpecPowerFloor = 1e-14f;
// 44100 / 256: a full-scale sine at 44.1 kHz with 512 bands reads 0 dB.
constexpr double SpecLevelRef = 172.265625;

} // namespace

// Replaces the FFT bank when either count changes. A count of 0 leaves no bank, which
// ComputeSpecAt and ComputeSpecLineProp check for before they use it.
void THQWAVScope::SetSpecNumBands(int32_t SetNumBands, int32_t SetMinNumBands)
{
    int32_t N = SetNumBands, NMin = SetMinNumBands == 0 ? SetNumBands : SetMinNumBands;
    if (N != SpecNumBands || NMin != SpecMinNumBands) {
        SpecFFT.reset();
        SpecNumBands = N;
        SpecMinNumBands = NMin;
        SpecFFTL = 0;
        // The table holds bin numbers for the old FFT length, so it has to go with the old bank.
        // Its size of 0 then makes ComputeSpecAt build a new one.
        SpecLineProp.clear();
        if (N != 0) {
            N = std::clamp(N, 8, SpecMaxBands);
            SpecNumBands = N;
            SpecFFT = std::make_unique<TFFTBank>();
            // Outside 1..N the minimum gives the same bank; held there so that 2 x NMin cannot overflow.
            const int32_t MinOrder = GetFFTOrder(2 * std::clamp(NMin, 1, N));
            SpecFFT->Init(GetFFTOrder(2 * N), MinOrder, WF_32F, 1, 8);
            SpecFFTL = SpecFFT->Length();
        }
    }
    // This part runs even when the counts are unchanged, so a repeated call still passes a changed
    // Reassigned on to the bank. The window is dropped because PrepareSpecWindow picks its type by
    // the mode.
    if (SpecFFT) {
        SpecFFT->FreeWindow();
        SpecFFT->SetMode(Reassigned ? 1 : 0);
    }
}

// Order 10 gives 512 bands, for which SetSpecNumBands asks for 2 x 512 = 1024 points again.
void THQWAVScope::SetSpecFFTOrder(int32_t SetOrder) { SetSpecNumBands(1 << (SetOrder - 1), 0); }

void THQWAVScope::UpdatePaintSize()
{
    TCustomWAVScope::UpdatePaintSize();
    // One and a half bands per pixel row: a height of 399 gives 600 bands, and from 1365 rows on
    // the cap of 2048 holds. Other modes pass 0 and so drop the bank.
    SetSpecNumBands(VisMode() == 1 ? std::min((Height() + 1) * 3 / 2, 2048) : 0, 0);
}

int32_t THQWAVScope::MinProcessLength() const { return SpecFFT ? SpecFFT->ProcessLength() : 0; }

// Gives each display line a stretch of the spectrum that begins where the line below ended, and
// stores the weights that turn its bins into a mean power. SourceBuffer holds positions from the
// lowest line up, as fractions of the top bin; null spaces the lines evenly.
void THQWAVScope::ComputeSpecLineProp(int32_t Length, const float* SourceBuffer)
{
    SpecFFTWeight.clear();
    if (!SpecFFT || Length <= 0) {
        SpecLineProp.clear();
        return;
    }
    SpecLineProp.assign(size_t(Length), TSpecLineProp{});
    const int32_t Half = SpecFFTL / 2;
    SpecFFT->ResetValidLengths();
    float Prev = 0;
    for (int32_t i = 0; i < Length; ++i) {
        TSpecLineProp& L = SpecLineProp[size_t(Length - 1 - i)];
        // One line has no spacing: it sits at the bottom rather than at 0 / 0.
        const float f = SourceBuffer ? SourceBuffer[i] : Length > 1 ? float(i) / float(Length - 1) : 0.0f;
        // Held inside the spectrum: a position below 0 (or not a number) would index before it.
        float p = f * float(Half);
        p = p > 0 ? std::min(p, float(Half + 1)) : 0.0f;
        const float Val = p + 1;
        L.Freq = Val;
        // Where lines lie closer than bins, the stretch is widened downwards to one whole bin,
        // which makes the line an interpolation between two neighbours: p = 0.25 takes 0.75 of bin
        // 0 and 0.25 of bin 1.
        Prev = std::min(Prev, Val - 1);
        L.IntPos1 = int32_t(Prev);
        L.FracPos1 = 1 - (Prev - float(L.IntPos1));
        L.IntPos2 = int32_t(Val);
        L.FracPos2 = Val - float(L.IntPos2);
        L.SumL = std::max(L.IntPos2 - L.IntPos1 - 1, 0);
        // The divisor is the stretch's width in bins, at least 1. From Prev = 1 to Val = 4.5 it
        // takes bin 1 whole, bins 2 and 3 through SumL and half of bin 4, so Mul is 1 / 3.5.
        L.Mul = 1 / (L.FracPos1 + L.FracPos2 + float(L.SumL));
        L.FracPos1 *= L.Mul;
        L.FracPos2 *= L.Mul;
        SpecFFT->UpdateValidLengths(L.IntPos1, Val - Prev);
        Prev = Val;
    }
    if (NatWeighting && FWAVSample) {
        // Bin j by its upper frequency over 44100 / 32 Hz.
        const double s = FWAVSample->FSmpRate * 32 / 44100 / SpecFFTL;
        SpecFFTWeight.resize(size_t(Half + 1));
        // Offset and slope are equal, so bin j gets s x (j + 1). ComputeColumnPowers multiplies
        // the powers by this, which lifts high bins by about 3 dB per octave.
        ippsVectorSlope_32f(SpecFFTWeight.data(), Half + 1, s, s);
    }
}

void THQWAVScope::AssignFreqScale(int32_t Length, PHzToOctScale SetSpecFreqScale)
{
    SpecFreqScale = SetSpecFreqScale;
    if (Length <= 0 || !SetSpecFreqScale) {
        ComputeSpecLineProp(Length, nullptr);
        return;
    }
    std::vector<float> Positions(static_cast<size_t>(Length));
    for (int32_t i = 0; i < Length; ++i) {
        const double x = Length > 1 ? double(i) / (Length - 1) : 0.0;
        // Dividing by CeilFreq makes the ceiling frequency land on bin SpecFFTL / 2.
        // AddReassignedBins goes the opposite way with the same scale, from bins to lines.
        Positions[size_t(i)] = float(SetSpecFreqScale->ValueToFreq(x) / SetSpecFreqScale->CeilFreq);
    }
    ComputeSpecLineProp(Length, Positions.data());
}

void THQWAVScope::PrepareSpecWindow(int32_t Size, int32_t MaxStep)
{
    // A window longer than the FFT would not fit it, so a wide span is cut to SpecFFTL here and
    // callers may pass any larger size.
    const int32_t L = std::min(SpecFFTL, std::max(Size, 16));
    if (SpecFFT->Mode() == 0)
        SpecFFT->ComputeWindow(L, 6, 16); // Kaiser
    else
        SpecFFT->ComputeWindow(L, 0, 0); // four-term Blackman-Harris
    SpecFFT->SetMaxStep(MaxStep);
}

void THQWAVScope::AllocSpecTempBuffers(THQWAVScopeTempBuffers& Buffers) const
{
    const int32_t Lines = int32_t(SpecLineProp.size());
    // The reassigned accumulator needs Lines + 8 values, the lines and the spare ones at both
    // ends. Rounding up to a multiple of 4 floats starts each block on a 16-byte boundary.
    const int32_t c = (std::max(Lines + 12, SpecFFT->ProcessLength() + 8) + 3) & ~3;
    // Three blocks of c floats take 12 bytes per c, and the FFT's work area follows them. The
    // total is rounded up below because aligned_alloc expects a multiple of the alignment.
    const size_t Bytes = size_t(SpecFFT->TempBufferSize()) + 12 * size_t(c);
    // Every worker's blocks at the same alignment, so that the FFT takes the same path for each.
    auto* Block = static_cast<float*>(std::aligned_alloc(64, (Bytes + 63) & ~size_t(63)));
    if (!Block)
        throw std::bad_alloc();
    Buffers.Buffer = {Block, Block + c, Block + 2 * c};
    Buffers.Work = reinterpret_cast<uint8_t*>(Block + 3 * c);
}

void THQWAVScope::FreeSpecTempBuffers(THQWAVScopeTempBuffers& Buffers)
{
    // Buffer[0] is the start of the single allocation that the other pointers lie in, so it alone
    // is freed.
    std::free(Buffers.Buffer[0]);
    Buffers = {};
}

// Transforms the block around Position and returns the bank's result, which ComputeColumnPowers
// takes as true for silence. SourceBuffer is overwritten with the input frames.
bool THQWAVScope::ReadSpecBlock(int32_t Position, float* DestBuffer, float* SourceBuffer, uint8_t* Work,
                                TWAVLockData& LockData)
{
    TWAVSample& S = *FWAVSample;
    int64_t n = SpecFFT->InputLength();
    int64_t Start = int64_t(Position) - SpecFFT->InputOfs();
    float* Write = SourceBuffer;
    int64_t Filled = n;
    if (Start < 0) {
        // With Start = -100 and 1024 frames wanted, writing begins 100 values in and 924 frames
        // are read from frame 0. A block wholly before the sample leaves n at 0 or less, and
        // nothing is read.
        Write -= std::max(Start, -n);
        n += Start;
        Start = 0;
        Filled = 0;
    }
    if (Start + n > S.Length) {
        // A block that begins past the end makes n negative, which skips the read and leaves the
        // zeros written below.
        n = S.Length - Start;
        Filled = 0;
    }
    const int32_t ProcessLength = SpecFFT->ProcessLength();
    // A block wholly inside the sample needs zeros just behind its input; one that crosses an end
    // is cleared from the start, since Filled is then 0.
    if (Filled < ProcessLength)
        ippsZero_32f(SourceBuffer + Filled, int32_t(ProcessLength - Filled));
    if (n > 0) {
        void* Dest = Write;
        if (!S.ConvertToFormatFromTo(LockData, Dest, int32_t(Start), int32_t(Start + n - 1), 1, WF_32F))
            ippsZero_32f(Write, int32_t(n)); // a view that could not be mapped reads as silence
    }
    return SpecFFT->ProcessPowerSpectrum(SourceBuffer, DestBuffer, Work);
}

// Turns the frequencies in Freqs into line positions in place, then spreads the bins' powers over
// the accumulator. Acc must have SpecAccSpare values before it, as indices go down to -4.
void THQWAVScope::AddReassignedBins(float* Acc, const float* Powers, float* Freqs, int32_t Lines) const
{
    const int32_t Half = SpecFFTL / 2;
    const float Top = float(Lines - 1);
    if (SpecFreqScale)
        SpecFreqScale->FreqToValue_Buffer_32F(Freqs, nullptr, nullptr, Half + 1, float(SpecFreqScale->CeilFreq / Half),
                                              Top);
    else
        ippsMulC_32f_I(Top / float(Half), Freqs, Half + 1); // evenly spaced lines
    for (int32_t j = 1; j <= Half; ++j) {
        float Pos = Freqs[j];
        // A few lines beyond either end land in the spare values.
        Pos = Pos >= -float(SpecAccSpare) ? std::min(Pos, float(Lines)) : -float(SpecAccSpare);
        const int32_t i = int32_t(std::floor(Pos));
        const float f = Pos - float(i), g = 1 - f;
        const float f2 = f * f, f4 = f2 * f2, g2 = g * g, g4 = g2 * g2;
        const float P = Powers[j];
        Acc[i] = std::max(Acc[i], P * (g4 * g4));
        Acc[i + 1] = std::max(Acc[i + 1], P);
        Acc[i + 2] = std::max(Acc[i + 2], P * (f4 * f4));
    }
}

// Returns the powers of lines First to Last, counted from the top, or null when the blocks are
// silent. The result lies in B's own buffers until the next call, and not in Buffer[1], where
// ComputeSpecColumn builds its colour indices while still reading it.
float* THQWAVScope::ComputeColumnPowers(TColParams& B, int32_t Centre, const int32_t* Offsets, int32_t Q,
                                              int32_t First, int32_t Last)
{
    float* T0 = B.SpecTempBuffer.Buffer[0];
    float* T1 = B.SpecTempBuffer.Buffer[1];
    float* T2 = B.SpecTempBuffer.Buffer[2];
    uint8_t* Work = B.SpecTempBuffer.Work;
    const int32_t Half = SpecFFTL / 2, Bins = Half + 1;
    const int32_t Lines = int32_t(SpecLineProp.size());
    const float* Weight = SpecFFTWeight.empty() ? nullptr : SpecFFTWeight.data();

    if (SpecFFT->Mode() == 0) {
        bool Silent = ReadSpecBlock(Centre + Offsets[0], T1, T2, Work, B.LockData);
        for (int32_t q = 1; q < Q; ++q)
            if (!ReadSpecBlock(Centre + Offsets[q], T0, T2, Work, B.LockData)) {
                ippsAdd_32f_I(T0, T1, Bins);
                Silent = false;
            }
        if (Silent)
            return nullptr;
        if (Weight)
            ippsMul_32f_I(Weight, T1, Bins);
        T1[Bins] = T1[Bins + 1] = 0; // the last lines' upper edges reach past the spectrum
        for (int32_t k = First; k <= Last; ++k) {
            const TSpecLineProp& L = SpecLineProp[size_t(k)];
            float P = T1[L.IntPos1] * L.FracPos1 + T1[L.IntPos2] * L.FracPos2;
            // The whole bins between the two edges share one weight. The sum is skipped when there
            // are none, since IPP rejects a length of 0 and Sum would stay unset.
            if (L.SumL > 0) {
                float Sum;
                ippsSum_32f(T1 + L.IntPos1 + 1, L.SumL, &Sum, ippAlgHintFast);
                P += Sum * L.Mul;
            }
            T0[k - First] = P;
        }
        return T0;
    }

    float* Acc = T0 + SpecAccSpare;
    // Positions run from -4 to Lines and write up to two values further, so Acc[-4] to Acc[Lines +
    // 2] must be cleared.
    ippsZero_32f(T0, Lines + 2 * SpecAccSpare);
    bool Silent = true;
    for (int32_t q = 0; q < Q; ++q) {
        if (ReadSpecBlock(Centre + Offsets[q], T1, T2, Work, B.LockData))
            continue;
        Silent = false;
        if (Weight)
            ippsMul_32f_I(Weight, T1, Bins);
        // In this mode the bank's output is read as Bins powers followed by Bins frequencies.
        AddReassignedBins(Acc, T1, T1 + Bins, Lines);
    }
    if (Silent)
        return nullptr;
    // The accumulator counts from the lowest line, the column from the top.
    ippsFlip_32f(Acc + (Lines - 1 - Last), T2, Last - First + 1);
    return T2;
}

// Dividing by Q turns the sum of Q power spectra into their mean. With VisScale 1 at 44100 Hz the
// factor is 1 / 256 for one block and 1 / 1024 for four.
float THQWAVScope::SpecMulR(int32_t Q) const { return float(VisScale * SpecLevelRef / (Q * FWAVSample->FSmpRate)); }

void THQWAVScope::SpecLnLevels(float* P, int32_t Count, float MulR)
{
    // Scaling comes before the floor, so the floor means the same level whatever the block count
    // and sample rate.
    ippsMulC_32f_I(MulR, P, Count);
    ippsThreshold_LT_32f_I(P, Count, SpecPowerFloor);
    ippsLn_32f_A21(P, P, Count);
}

void THQWAVScope::ComputeSpecAt(int32_t x1, int32_t x2, int32_t Step, float* DestBuffer, int32_t DestBufferLength)
{
    if (!SpecFFT || DestBufferLength <= 0)
        return;
    ResetFPU();
    ResetMXCSR();
    // A table of another size is replaced by evenly spaced lines, so a caller that wants a
    // frequency scale must run AssignFreqScale with this length first.
    if (int32_t(SpecLineProp.size()) != DestBufferLength)
        ComputeSpecLineProp(DestBufferLength, nullptr);
    // One line has no spacing to place it by; an empty sample has nothing to show.
    if (DestBufferLength < 2 || !FWAVSample || FWAVSample->Length <= 0) {
        ippsZero_32f(DestBuffer, DestBufferLength);
        return;
    }
    const int32_t Span = x2 - x1 + 1;
    if (Step <= 0)
        Step = Span;
    Step = std::max(Step, SpecFFTL);
    const int32_t Centre = x1 + int32_t(Round(Span * 0.5));
    // More blocks are averaged as the span grows, up to SpecMaxQuality. If that were 8192, an FFT
    // of 1024 would allow 8, and a span of 2048 would take 2048 x 3 / 1024 - 2 = 4.
    int32_t Q = SpecMaxQuality / SpecFFTL;
    if (Q <= 1)
        Q = 1;
    else
        Q = std::min(Q, std::max<int32_t>(1, int32_t(Round(double(Span) * 3 / SpecFFTL - 2))));
    std::vector<int32_t> Offsets(size_t(Q), 0);
    if (Q > 1) {
        // The blocks are spread evenly about the centre without leaving the span: for four blocks
        // of 1024 in 2048 frames d is 341.3 and the offsets are -512, -171, 171 and 512.
        const float d = std::min(float(Span - SpecFFTL) / float(Q - 1), float(Span) / float(Q));
        for (int32_t i = 0; i < Q; ++i)
            Offsets[size_t(i)] = int32_t(Round(d * i - (Q - 1) * d * 0.5));
    }
    PrepareSpecWindow(std::max<int32_t>(2 * SpecNumBands, int32_t(Round(2.0 * Span))), Step);

    TColParams B;
    AllocSpecTempBuffers(B.SpecTempBuffer);
    float* P = ComputeColumnPowers(B, Centre, Offsets.data(), Q, 0, DestBufferLength - 1);
    if (P) {
        ippsFlip_32f(P, DestBuffer, DestBufferLength); // lowest line first
        SpecLnLevels(DestBuffer, DestBufferLength, SpecMulR(Q));
        // Maps decibels so that 0 dB becomes 1 and -SpecdBRange becomes 0, once 1 is added: with a
        // range of 96, -48 dB gives 0.5.
        ippsMulC_32f_I(float(10 / (std::numbers::ln10 * SpecdBRange)), DestBuffer, DestBufferLength);
        ippsAddC_32f_I(1, DestBuffer, DestBufferLength);
    } else {
        ippsZero_32f(DestBuffer, DestBufferLength);
    }
    B.LockData.DeInit();
    FreeSpecTempBuffers(B.SpecTempBuffer);
}
