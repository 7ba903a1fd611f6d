#include "Units/audio/DSP_Resample.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numbers>

#include "Units/audio/AudioRenderer.h"
#include "Units/audio/SincTables.h"
#include "Units/audio/SoundProcs.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAV_Streaming.h"
#include "Units/base/Rounding.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

constexpr double ResamplePi = std::numbers::pi;

// The widest kernel SetStep may choose, at the widest frame (64-bit stereo): reserved when the
// resampler is made, so a speed change on the audio thread never allocates.
constexpr int32_t EdgeBufferBytes = (2 * MaxIPNumPoints) << 4;

int32_t PointsOf(TIPMethod Method)
{
    static constexpr int32_t Points[] = {1, 1, 3, 8, 12, 16, 32, 64, 128, 256, 256};
    return Points[std::min<int>(Method, IP_PFSinc256)];
}

// Fills the kernel's fractions and frame addresses for Count positions Start + i x Step, all of
// them frames of the data (0 <= position < 2^31), two at a time.
void SplitPositions(double* Fractions, const void** Frames, int32_t Count, double Start, double Step,
                    int32_t FrameShift, const uint8_t* Base)
{
    const __m128d StepV = _mm_set1_pd(Step), StartV = _mm_set1_pd(Start), Two = _mm_set1_pd(2);
    const __m128i Shift = _mm_cvtsi32_si128(FrameShift);
    const __m128i BaseV = _mm_set1_epi64x(reinterpret_cast<int64_t>(Base));
    __m128d Index = _mm_setr_pd(0, 1);
    int32_t I = 0;
    for (; I + 1 < Count; I += 2, Index = _mm_add_pd(Index, Two)) {
        const __m128d V = _mm_add_pd(StartV, _mm_mul_pd(Index, StepV));
        const __m128i L = _mm_cvttpd_epi32(V);
        _mm_storeu_pd(Fractions + I, _mm_sub_pd(V, _mm_cvtepi32_pd(L)));
        const __m128i Offsets = _mm_sll_epi64(_mm_unpacklo_epi32(L, _mm_setzero_si128()), Shift);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(Frames + I), _mm_add_epi64(BaseV, Offsets));
    }
    for (; I < Count; ++I) {
        const double V = Start + I * Step;
        const int64_t L = Trunc(V);
        Fractions[I] = V - double(L);
        Frames[I] = Base + (L << FrameShift);
    }
}

} // namespace

TResampler::TResampler()
{
    LockData.Init();
    FakeBuffer = static_cast<uint8_t*>(std::aligned_alloc(32, size_t(EdgeBufferBytes)));
    if (!FakeBuffer)
        throw std::bad_alloc();  // as the scratch block does
    FakeBufferLength = EdgeBufferBytes;
    // Voices are made ahead of the audio thread: the default width's taps are ready for their first note.
    PrepareSincTables(DefaultIPNumPoints);
}

TResampler::~TResampler()
{
    LocalGrowBuffer.FreeBuffer();
    std::free(FakeBuffer);
    LockData.DeInit();
}

void TResampler::SetWAVSample(TWAVSample* WAVSample, bool SetLooped, int32_t SetZoneX1, int32_t SetZoneX2,
                              int32_t SetLoopX1, int32_t SetLoopX2)
{
    FWAVSample = WAVSample;
    WAVP = WAVSample ? WAVSample->WAVP : nullptr;
    FLoopCount = 0;
    FLooped = SetLooped;
    const int32_t Last = WAVSample ? WAVSample->Length - 1 : -1;
    if (Last < 0) {
        ZoneX1 = ZoneX2 = LoopX1 = LoopX2 = 0;
    } else {
        if (SetZoneX2 < 0)
            SetZoneX2 = Last;
        ZoneX1 = std::clamp(SetZoneX1, 0, Last);
        ZoneX2 = std::min(std::max(SetZoneX2, ZoneX1), Last) + 1;
        LoopX1 = ZoneX1;
        LoopX2 = ZoneX2;
        if (FLooped) {
            const int32_t Start = SetLoopX1 < 0 ? WAVSample->LoopRegion.SampleStart : SetLoopX1;
            const int32_t End = SetLoopX2 < 0 ? WAVSample->LoopRegion.SampleEnd : SetLoopX2;
            if (Start >= 0) {
                LoopX1 = std::clamp(Start, ZoneX1, ZoneX2 - 1);
                LoopX2 = std::clamp(End, ZoneX1, ZoneX2 - 1) + 1;
            }
        }
        KeepLoopInOrder();
    }
    if (WAVSample)
        BindFormat(WAVSample->FNumChans, WAVSample->FFormat);
    else
        BindFormat(1, WF_16I);
    SetStep(1.0);
}

// A loop that ends before it starts would never stop wrapping: it plays as the zone.
void TResampler::KeepLoopInOrder()
{
    if (LoopX2 <= LoopX1) {
        LoopX1 = ZoneX1;
        LoopX2 = ZoneX2;
    }
}

void TResampler::SetZone(int32_t SetZoneX1, int32_t SetZoneX2, bool NoBleeding)
{
    LoopX1 = SetZoneX1;
    LoopX2 = SetZoneX2 + 1;
    if (NoBleeding) {
        ZoneX1 = LoopX1;
        ZoneX2 = LoopX2;
    }
    KeepLoopInOrder();
    UpdateHotZone();
}

void TResampler::BindFormat(int32_t SetNumChans, TWAVFormat SetFormat)
{
    Pos = ZoneX1;
    NumChans = SetNumChans;
    Format = SetFormat;
    FrameShift = FrameShiftOf(TWAVNumChans(SetNumChans), SetFormat);
    // No kernel reads 64-bit float data: such a sample plays as an empty one.
    if (!GetIPProc(IPKind_Linear, NumChans, Format))
        ZoneX1 = ZoneX2 = LoopX1 = LoopX2 = 0;
    int32_t N = FIPNumPoints;
    if (N == 0)
        N = DefaultIPNumPoints;
    SetIPNumPoints(N);
}

void TResampler::PrepareTempBuffers(int32_t MaxLength)
{
    const int32_t C = (MaxLength + 3) & ~3;
    uint8_t* Block = static_cast<uint8_t*>(FGrowBuffer->GetBuffer(80 * C));
    IPBuffer.Pos = reinterpret_cast<double*>(Block);
    IPBuffer.Int = reinterpret_cast<const void**>(Block + 8 * C);
    IPBuffer.Temp = reinterpret_cast<double*>(Block + 16 * C);
}

void TResampler::UpdateHotZone()
{
    // A loop set through SetZone may reach beyond the zone: its frames are read as they are, as
    // far as the sample has data.
    const int32_t DataLength = FWAVSample ? FWAVSample->Length : 0;
    ReadX1 = std::max(std::min(ZoneX1, LoopX1), 0);
    ReadX2 = std::min(std::max(ZoneX2, LoopX2), DataLength);
    const int32_t Start = FLoopCount <= 0 ? ZoneX1 : std::max(LoopX1, ReadX1);
    const int32_t N = FIPNumPoints;
    HotX1 = int64_t(Start) + N - 1;
    HotX2 = int64_t(std::min(LoopX2, ReadX2)) - N;
    SafeHotX1 = HotX1 + 3;
    SafeHotX2 = HotX2 - 3;
}

void TResampler::ApplyNumPoints(int32_t N)
{
    // Every count above 3 selects the sinc kernel, so its constants follow from 4 points up.
    if (N != FIPNumPoints && N > 3)
        SetSincConstants(N, k_fcpi > 0 ? k_fcpi : ResamplePi);
    FIPNumPoints = N;
    UpdateHotZone();
    FakeBufferMid = FakeBuffer + ((N - 1) << FrameShift);
}

void TResampler::SetIPMethod(TIPMethod Value)
{
    SetIPNumPoints(PointsOf(Value));
}

void TResampler::SetIPNumPoints(int32_t Value)
{
    const int32_t N = Value < 3 ? 1 : std::min(Value, MaxIPNumPoints);
    ApplyNumPoints(N);
    MinIPNumPoints = FIPNumPoints;
    const int32_t Kind = N == 1 ? IPKind_Linear : N == 3 ? IPKind_Hermite : IPKind_Sinc;
    IPProc = GetIPProc(Kind, NumChans, Format);
    SteppedIPProc = GetSteppedIPProc(Kind, NumChans, Format);
}

void TResampler::SetStep(double SpeedValue)
{
    Step = SpeedValue;
    UpdateCanCopy();
    if (FIPNumPoints <= 3)
        return;
    const double V = std::fabs(Step);
    const double W = FIPFilter && V > 1 ? ResamplePi / V : ResamplePi;
    SetSincConstants(FIPNumPoints, W);
    // Reading fast, the kernel widens to cover at least one source span per output frame.
    const int32_t Widened = int32_t(Round(std::min(V, 2.0 * MaxIPNumPoints)) + 3) & ~3;
    const int32_t Wanted = std::min(std::max(Widened, MinIPNumPoints), MaxIPNumPoints);
    if (Wanted != FIPNumPoints)
        ApplyNumPoints(Wanted);
}

void TResampler::SetPitch(double SetPitch, double SmpRateConv)
{
    if (SetPitch == 0 && SmpRateConv == 1.0)
        SetStep(1.0);
    else
        SetStep(std::exp(SetPitch * CentLn) * SmpRateConv);
}

void TResampler::UpdateCanCopy()
{
    const float P = float(Pos);
    FCanCopy = Step == 1.0 && P == std::trunc(P);
}

void TResampler::SetPosition(double Value)
{
    Pos = std::clamp(Value, double(ZoneX1), double(ZoneX2));
    UpdateCanCopy();
}

double TResampler::GetClippedPosition() const
{
    return std::clamp(Pos, double(ZoneX1), double(ZoneX2));
}

void TResampler::SetLooped(bool Value)
{
    if (Value != FLooped) {
        FLooped = Value;
        if (!Value)
            FLoopCount = 0;
    }
    UpdateHotZone();
}

void TResampler::ResetLoopCount()
{
    if (FLooped) {
        FLoopCount = 0;
        UpdateHotZone();
    }
}

void TResampler::FillEdgeBuffer(int64_t L)
{
    const int32_t N = FIPNumPoints;
    const int32_t Bytes = 1 << FrameShift;
    const int64_t LoopLength = int64_t(LoopX2) - LoopX1;
    auto Put = [&](int32_t K, int64_t S) {
        uint8_t* Dest = FakeBufferMid + (int64_t(K) << FrameShift);
        const uint8_t* Src;
        if (S < ReadX1)
            Src = FZeroOutside ? nullptr : WAVP + (int64_t(ReadX1) << FrameShift);
        else if (S < ReadX2)
            Src = WAVP + (S << FrameShift);
        else
            Src = FZeroOutside ? nullptr : WAVP + (int64_t(ReadX2 - 1) << FrameShift);
        if (Src)
            std::memcpy(Dest, Src, size_t(Bytes));
        else
            std::memset(Dest, 0, size_t(Bytes));
    };
    // Before the loop start come the loop's last frames, as often as the loop has been played.
    for (int32_t K = 0; K > -N; --K) {
        int64_t S = L + K;
        bool Limited = FLoopCount > 0;
        int32_t Count = FLoopCount;
        while (Limited && S < LoopX1) {
            S += LoopLength;
            if (Count <= 1)
                Limited = false;
            --Count;
        }
        Put(K, S);
    }
    for (int32_t K = 1; K <= N; ++K) {
        int64_t S = L + K;
        if (FLooped && S >= LoopX2)
            S = LoopX1 + (S - LoopX1) % LoopLength;
        Put(K, S);
    }
}

void TResampler::Widen(float* DestBuffer, int32_t Done, bool NeedStereo) const
{
    if (NeedStereo && NumChans == 1 && Done > 0)
        MonoToStereoInPlace(DestBuffer, Done);
}

int32_t TResampler::Render(float* DestBuffer, int32_t Length, bool NeedStereo, bool Backward)
{
    if (ZoneX1 >= ZoneX2 || !IPProc || Length <= 0) {
        if (FFullProcess && Length > 0)
            ippsZero_32f(DestBuffer, Length * ChannelsOut(NeedStereo));
        return 0;
    }
    PrepareTempBuffers(Length);
    int32_t Done = 0, EndAt = -1, Remaining = Length;
    float* Out = DestBuffer;
    const int32_t C = NumChans;

    // Count frames whose every neighbour lies inside the hot zone, read straight from the data.
    const auto RenderInside = [&](int32_t Count) {
        if (FCanCopy) {
            const uint8_t* Src = WAVP + (Round(Pos) << FrameShift);
            if (Format == WF_32F)
                std::memcpy(Out, Src, size_t(Count) << FrameShift);
            else
                ippsConvert_16s32f_Sfs(reinterpret_cast<const int16_t*>(Src), Out, Count * C, 15);
        } else {
            const int32_t Stepped = SteppedIPProc ? SteppedIPProc(WAVP, Out, Count, Pos, Step) : 0;
            const double From = Pos + Step * Stepped;
            SplitPositions(IPBuffer.Pos, IPBuffer.Int, Count - Stepped, From, Step, FrameShift, WAVP);
            IPProc(this, Out + Stepped * C, Count - Stepped);
        }
        Pos += Step * Count;
        Out += Count * C;
        Done += Count;
        Remaining -= Count;
    };
    // The same for frames before the zone's end, their positions stepped one by one as the
    // frame-by-frame walk below steps them, so that where a block is split changes no value.
    const auto RenderInsideStepwise = [&](int32_t Count) {
        double At = Pos;
        for (int32_t A = 0; A < Count; ++A, At += Step) {
            const int64_t L = Trunc(At);
            IPBuffer.Pos[A] = At - double(L);
            IPBuffer.Int[A] = WAVP + (L << FrameShift);
        }
        Pos = At;
        IPProc(this, Out, Count);
        Out += Count * C;
        Done += Count;
        Remaining -= Count;
    };
    // Reading forward from inside the hot zone: how many frames stay inside it.
    const auto FramesInside = [&]() -> int32_t {
        if (Backward || Step <= 0 || Round(Pos) < SafeHotX1 || Pos >= SafeHotX2)
            return 0;
        int32_t Count = int32_t(std::min<double>(Remaining, (SafeHotX2 - Pos) / Step));
        while (Count > 0 && Pos + Step * Count >= SafeHotX2)
            --Count;
        return Count;
    };

    // For the frame walk below, reading forward with Pos at a walked frame: how many frames on
    // the quick way can take over again (at least one; Remaining if not in this block).
    const auto FramesToInside = [&]() -> int32_t {
        if (Backward || Step <= 0 || Remaining <= 8)
            return Remaining;
        const double Ahead = std::max(1.0, std::ceil((double(SafeHotX1) - 0.5 - Pos) / Step));
        if (Ahead >= Remaining || Pos + Step * (Ahead + 9) >= double(SafeHotX2))
            return Remaining;
        return int32_t(Ahead);
    };

    while (Remaining > 0) {
        const double EndPos = Pos + Step * Remaining;
        const bool Whole = Backward
            ? Pos >= SafeHotX1 && Pos < SafeHotX2 && EndPos >= SafeHotX1 && EndPos < SafeHotX2
            : Round(Pos) >= SafeHotX1 && SafeHotX2 > EndPos;
        if (Whole) {
            RenderInside(Remaining);
            break;
        }
        // The frames before the zone's end go the quicker way; the ones about the end and a
        // loop turn, frame by frame below.
        if (const int32_t Inside = FramesInside(); Inside > 0) {
            RenderInsideStepwise(Inside);
            continue;
        }

        bool Flushed = false;
        // Positions step on between loop turns, so where the quick way resumes is counted once
        // for the walk and again after a turn at the loop end.
        int32_t QuickAfter = FramesToInside() - 1;
        for (int32_t A = 0; A < Remaining; ++A) {
            int64_t L = Trunc(Pos);
            if (Backward && L < LoopX2) {
                const int32_t Start = FLoopCount > 0 ? LoopX1 : ZoneX1;
                if (L < Start) {
                    if (FLoopCount > 0) {
                        do {
                            Pos += LoopX2 - LoopX1;
                            L = Trunc(Pos);
                            if (FLoopCount > 0 && --FLoopCount == 0)
                                UpdateHotZone();
                        } while (L < Start);
                    } else {
                        Pos = ZoneX1;
                        L = ZoneX1;
                    }
                }
            }
            if (L >= LoopX2) {
                if (FLooped) {
                    do {
                        Pos = Pos - LoopX2 + LoopX1;
                        L = Trunc(Pos);
                        if (++FLoopCount == 1)
                            UpdateHotZone();
                    } while (L >= LoopX2);
                    QuickAfter = A + FramesToInside() - 1;
                } else if (Backward && Step < 0) {
                    Pos = LoopX2 - 1;
                    L = LoopX2 - 1;
                } else if (EndAt < 0) {
                    if (!FFullProcess) {
                        Remaining = A;
                        break;
                    }
                    EndAt = Done + A;
                }
            }
            IPBuffer.Pos[A] = Pos - double(L);
            Pos += Step;
            const bool Edge = L < HotX1 || L >= HotX2;
            if (Edge) {
                FillEdgeBuffer(L);
                IPBuffer.Int[A] = FakeBufferMid;
            } else {
                IPBuffer.Int[A] = WAVP + (L << FrameShift);
            }
            // The edge buffer serves this one frame, and past the edge the quick way can take
            // over again: render what has been gathered.
            if (Edge || A >= QuickAfter) {
                if (A + 1 < Remaining) {
                    IPProc(this, Out, A + 1);
                    Out += (A + 1) * C;
                    Done += A + 1;
                    Remaining -= A + 1;
                    Flushed = true;
                    break;
                }
            }
        }
        if (Flushed)
            continue;
        if (Remaining > 0) {
            IPProc(this, Out, Remaining);
            Done += Remaining;
        }
        break;
    }
    Widen(DestBuffer, Done, NeedStereo);
    return EndAt >= 0 ? EndAt : Done;
}

int32_t TResampler::Process_32F(float* DestBuffer, int32_t Length, bool NeedStereo)
{
    // Frames of a disk-kept sample are only reachable through a lock; negative steps follow the
    // rules that define them.
    if (FWAVSample && !FWAVSample->IsInRAM())
        return ProcessFileMap_32F(DestBuffer, Length, NeedStereo);
    return Render(DestBuffer, Length, NeedStereo, Step < 0);
}

int32_t TResampler::ProcessEx_32F(float* DestBuffer, int32_t Length, bool NeedStereo)
{
    if (FWAVSample && !FWAVSample->IsInRAM())
        return ProcessFileMap_32F(DestBuffer, Length, NeedStereo);
    return Render(DestBuffer, Length, NeedStereo, true);
}

int32_t TResampler::ProcessFileMap_32F(float* DestBuffer, int32_t Length, bool NeedStereo)
{
    if (!FWAVSample || FWAVSample->IsInRAM() || ZoneX1 >= ZoneX2)
        return Render(DestBuffer, Length, NeedStereo, Step < 0);
    const int32_t Margin = FIPNumPoints + 4;
    const double EndPos = Pos + Step * Length;
    int64_t First = Round(std::min(Pos, EndPos));
    int64_t Last = Round(std::max(Pos, EndPos));
    if (FLooped) {
        First = std::min<int64_t>(First, LoopX1);
        // After a pass of the loop end the edge buffer reads the loop's last frames.
        if (FLoopCount > 0)
            Last = std::max<int64_t>(Last, LoopX2 - 1);
    }
    First = std::clamp<int64_t>(First - Margin, ReadX1, ReadX2 - 1);
    Last = std::clamp<int64_t>(Last + Margin, ReadX1, ReadX2 - 1);
    if (!LockData.LockDataFromTo(*FWAVSample, int32_t(First), int32_t(Last)))
        return 0;
    // Tells the read-ahead thread where playing has got to.
    if (FWAVSample->WAVStreaming)
        FWAVSample->WAVStreaming->SetPosition(int32_t(Last));
    uint8_t* const SavedWAVP = WAVP;
    WAVP = LockData.WAVP;
    const int32_t Done = Render(DestBuffer, Length, NeedStereo, Step < 0);
    WAVP = SavedWAVP;
    return Done;
}

int32_t TResampler::ProcessRand_32F(float* DestBuffer, int32_t Length, bool NeedStereo)
{
    if (ZoneX1 >= ZoneX2 || !IPProc || Length <= 0)
        return 0;
    // Fractions go to the front of the array the positions are read from, never ahead of them.
    const double* Positions = IPBuffer.Pos;
    uint8_t* const SavedWAVP = WAVP;
    if (FWAVSample && !FWAVSample->IsInRAM()) {
        const auto [Lo, Hi] = std::minmax_element(Positions, Positions + Length);
        const int32_t Margin = FIPNumPoints + 4;
        const int64_t First = std::clamp<int64_t>(Trunc(*Lo) - Margin, ReadX1, ReadX2 - 1);
        const int64_t Last = std::clamp<int64_t>(Trunc(*Hi) + Margin, ReadX1, ReadX2 - 1);
        if (!LockData.LockDataFromTo(*FWAVSample, int32_t(First), int32_t(Last)))
            return 0;
        WAVP = LockData.WAVP;
    }
    Pos = Positions[Length - 1];
    // The next block goes on from here, and only an integral position may be copied.
    UpdateCanCopy();
    const int32_t C = NumChans;
    float* Out = DestBuffer;
    int32_t Gathered = 0;
    for (int32_t I = 0; I < Length; ++I) {
        const double V = Positions[I];
        const int64_t L = Trunc(V);
        IPBuffer.Pos[Gathered] = V - double(L);
        if (L < HotX1 || L >= HotX2) {
            FillEdgeBuffer(L);
            IPBuffer.Int[Gathered] = FakeBufferMid;
            if (I + 1 < Length) {
                IPProc(this, Out, Gathered + 1);
                Out += (Gathered + 1) * C;
                Gathered = 0;
                continue;
            }
        } else {
            IPBuffer.Int[Gathered] = WAVP + (L << FrameShift);
        }
        ++Gathered;
    }
    if (Gathered > 0)
        IPProc(this, Out, Gathered);
    WAVP = SavedWAVP;
    Widen(DestBuffer, Length, NeedStereo);
    return Length;
}
