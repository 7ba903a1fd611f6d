// Edits that move audio: inserting and deleting blocks, trimming, removing silent ends, pasting,
// and the noise gate.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Units/audio/SoundProcs.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVResample.h"
#include "Units/base/Rounding.h"

// A negative BlockLength removes that many frames starting at Position; a positive one opens a gap
// there. With Silence false the gap still holds old frames, which the caller must overwrite.
bool TWAVSample::InsertBlock(int32_t Position, int32_t BlockLength, bool Silence) {
    MoveToRAM();
    const int32_t L = Length;
    int64_t b = -1; // first frame after a removed block
    if (BlockLength < 0) {
        b = int64_t(Position) - BlockLength;
        // The tail must move down before the sample shrinks, or its last frames would be cut off.
        // Growing needs the reverse order, room first and then the move.
        std::memmove(WAVP + (size_t(Position) << FFrameShift), WAVP + (size_t(b) << FFrameShift),
                     size_t(L - b) << FFrameShift);
        Resize(L + BlockLength); // shrinking keeps the block
    } else {
        if (int64_t(L) + BlockLength > MaxLength() || !Resize(L + BlockLength))
            return false;
        std::memmove(WAVP + (size_t(Position + BlockLength) << FFrameShift),
                     WAVP + (size_t(Position) << FFrameShift), size_t(L - Position) << FFrameShift);
        if (Silence)
            SilenceFromTo(Position, Position + BlockLength - 1);
    }
    if (!LockRegions)
        for (int32_t Num = -1; Num < RegionCount(); ++Num) {
            TWAVRegion& R = *GetRegion(Num);
            if (R.SampleStart < 0)
                continue;
            // Deleting 10..19 makes b 20: a start at 15 becomes -1 and one at 25 becomes 15. For
            // an insertion b is -1, so each start at or after Position simply moves right.
            if (R.SampleStart >= Position)
                R.SampleStart = R.SampleStart < b ? -1 : R.SampleStart + BlockLength;
            // An end of MaxInt marks an open region and must not be shifted, since adding to it
            // would overflow.
            if (R.SampleEnd != MaxInt && R.SampleEnd >= Position)
                R.SampleEnd = R.SampleEnd < b ? Position : R.SampleEnd + BlockLength;
        }
    CheckRegions(false, false, RM_All);
    Invalidate(BlockLength >= 0 && Position == L);
    return true;
}

void TWAVSample::DeleteFromTo(int32_t x1, int32_t x2, bool Copy) {
    if (Copy)
        CopyFromTo(x1, x2);
    // Both ends are inclusive, so 10..19 gives a block length of -10.
    InsertBlock(x1, x1 - x2 - 1, true);
}

void TWAVSample::TrimFromTo(int32_t x1, int32_t x2) {
    // The tail goes first because removing the head would renumber it. Keeping 20..59 of 100
    // frames deletes 60..99 and then 0..19.
    if (x2 < Length - 1)
        DeleteFromTo(x2 + 1, Length - 1, false);
    if (x1 > 0)
        DeleteFromTo(0, x1 - 1, false);
}

void TWAVSample::DeleteSideSilenceFromTo(int32_t& x1, int32_t& x2, float Thres) {
    if (IsEmpty())
        return;
    MoveToRAM();
    ClipX1X2(x1, x2);
    const int32_t OldX1 = x1, OldX2 = x2;
    // Both scans stop when the ends meet, so at least one frame survives even if the whole span is
    // quiet.
    while (x1 < x2 && GetPeakAt(x1) <= Thres)
        ++x1;
    while (x2 > x1 && GetPeakAt(x2) <= Thres)
        --x2;
    if (x2 < OldX2)
        DeleteFromTo(x2 + 1, OldX2, false);
    if (x1 > OldX1)
        DeleteFromTo(OldX1, x1 - 1, false);
}

// Mode 0 inserts the source, 2 mixes it in, and other values overwrite. A negative x2 means up to
// the end of the source.
bool TWAVSample::PasteBlockFromTo(TWAVSample& Src, int32_t SrcX1, int32_t& x1, int32_t& x2, int32_t Mode,
                                  bool PasteRegions) {
    MoveToRAM();
    Src.MoveToRAM();
    // Mixing adds floats, so the target becomes 32-bit float before the two formats are matched.
    if (Mode == 2)
        ConvertToFormat(FNumChans, WF_32F, false, false);
    const double OldRate = FSmpRate, OldSrcRate = Src.FSmpRate;
    NormalizeFormat(*this, Src, 7);
    // Matching formats may change either rate, and frame positions must follow: 44100 at 44100 Hz
    // becomes 48000 at 48000 Hz.
    if (FSmpRate != OldRate) {
        x1 = int32_t(Round(x1 / OldRate * FSmpRate));
        if (x2 >= 0)
            x2 = int32_t(Round(x2 / OldRate * FSmpRate));
    }
    if (Src.FSmpRate != OldSrcRate)
        SrcX1 = int32_t(Round(SrcX1 / OldSrcRate * Src.FSmpRate));
    const int32_t OldLength = Length;
    x1 = std::min(x1, Length);
    // With 1000 source frames, SrcX1 200 and x1 50, the end is 849 and n is 800.
    if (x2 < 0)
        x2 = x1 + Src.Length - SrcX1 - 1;
    const int32_t n = x2 - x1 + 1;
    if (n <= 0)
        return true;
    if (Mode == 0) {
        if (!InsertBlock(x1, n, false))
            return false;
    } else if (x2 > Length - 1) {
        // Overwriting or mixing past the end first appends silence: for 100 frames and x2 149, 50
        // frames are added at 100.
        if (!InsertBlock(Length, x2 - (Length - 1), true))
            return false;
    }
    bool Allocated = false;
    void* Frames = Src.GetDataFromTo(SrcX1, SrcX1 + n - 1, Allocated);
    if (!Frames)
        return false;
    if (Mode == 2)
        AddGain_32FM(static_cast<const float*>(Frames), reinterpret_cast<float*>(GetFrameAt(x1)),
                     n * FNumChans, 1.0f);
    else
        std::memcpy(GetFrameAt(x1), Frames, size_t(n) << FFrameShift);
    if (Allocated)
        std::free(Frames);
    if (PasteRegions) {
        // Regions keep their distance from the pasted audio: pasting from 200 to 500 moves a start
        // at 250 to 550. Only the start decides whether a region is copied.
        const int32_t Shift = x1 - SrcX1;
        auto InSource = [&](int32_t x) { return x >= SrcX1 && x <= SrcX1 + n - 1; };
        for (const TWAVRegion& R : Src.Regions)
            if (InSource(R.SampleStart)) {
                TWAVRegion Copy = R;
                Copy.SampleStart += Shift;
                if (Copy.SampleEnd != MaxInt)
                    Copy.SampleEnd += Shift;
                Regions.push_back(Copy);
            }
        // A loop the target already has wins over the source's.
        if (LoopRegion.SampleStart < 0 && Src.LoopRegion.SampleStart >= 0 && InSource(Src.LoopRegion.SampleStart)) {
            LoopRegion = Src.LoopRegion;
            LoopRegion.SampleStart += Shift;
            LoopRegion.SampleEnd += Shift;
            LoopType = Src.LoopType;
        }
        CheckRegions(false, true, RM_All);
    }
    if (x1 < OldLength)
        Invalidate(false);
    return true;
}

int32_t TWAVSample::GateNoiseFromTo(int32_t x1, int32_t x2, float Thres, int32_t MinNoiseLength, bool SliceUp,
                                    bool SidesOnly) {
    if (IsEmpty())
        return x2;
    MoveToRAM();
    ConvertToFormat(FNumChans, WF_32F, false, false);
    if (SliceUp)
        DeleteRegionsFromTo(x1, x2, RM_AllButLoop);
    if (MinNoiseLength < 0)
        MinNoiseLength = std::max<int32_t>(int32_t(Round(FSmpRate * 0.03)), 1);
    // Fades last 5 ms, or 240 frames at 48000 Hz, and the default minimum stretch of 30 ms is
    // 1440. Both are at least one frame, which keeps Step finite.
    const int32_t f = std::max<int32_t>(int32_t(Round(FSmpRate * 0.005)), 1);
    const float Step = 1.0f / float(f);
    const bool Cut = SliceUp || SidesOnly;
    struct TPart { int32_t Start, End; };
    std::vector<TPart> Parts;

    // Fades the quiet stretch q..c - 1 out and, unless it runs to the sample's end, in again
    // toward the loud frame c; notes the part that came out silent.
    auto ProcessStretch = [&](int32_t q, int32_t c) {
        float g = q == 0 ? 0.0f : 1.0f;
        int32_t t = -1; // the turn point; none when the stretch runs to the end
        if (c != Length) {
            // The gain turns after frame t so that it is back at 1 on the last quiet frame. With f
            // 240 and a stretch of 1000..4999, t is 4759 and the rise fills 4760..4999. A stretch
            // too short for both fades turns at its middle.
            t = c - f - 1;
            if (t < q + f)
                t = std::max(q, (q + c - 1) / 2);
            if (c - f - 1 < 0)
                g = float(c - f - 1) * Step;
        }
        float Move = -Step;
        int32_t PartStart = -1, PartEnd = c - 1;
        bool Closed = false;
        for (int32_t j = q; j < c; ++j) {
            g = std::clamp(g + Move, 0.0f, 1.0f);
            const bool Falling = Move < 0;
            if (j == t)
                Move = Step;
            float* Frame = reinterpret_cast<float*>(GetFrameAt(j));
            float w = 0;
            for (int ch = 0; ch < FNumChans; ++ch) {
                Frame[ch] *= g;
                w = std::max(w, std::fabs(Frame[ch]));
            }
            if (!Cut || Closed)
                continue;
            // The part to cut starts once the faded peak drops below NearSilence, and a louder
            // frame during the fall restarts it. During the rise the first peak of 0.01 closes it,
            // while the gain goes on being applied.
            if (PartStart < 0) {
                if (w < NearSilence)
                    PartStart = j;
            } else if (Falling) {
                if (w >= NearSilence)
                    PartStart = j + 1;
            } else if (w >= 0.01f) {
                PartEnd = j - 1;
                Closed = true;
            }
        }
        if (PartStart >= 0)
            Parts.push_back({PartStart, PartEnd});
    };

    auto IsQuiet = [&](int32_t x) {
        const float* Frame = reinterpret_cast<const float*>(GetFrameAt(x));
        // The negated comparison makes a NaN count as loud.
        for (int ch = 0; ch < FNumChans; ++ch)
            if (!(std::fabs(Frame[ch]) <= Thres))
                return false;
        return true;
    };
    int32_t q = x1;
    // The extra step to x2 + 1 acts as a loud frame, so a quiet stretch reaching x2 is processed
    // too.
    for (int32_t c = x1; c <= x2 + 1; ++c) {
        if (c <= x2 && IsQuiet(c))
            continue;
        const bool AtSide = q == x1 || c - 1 == x2;
        // A stretch that begins at frame 0 is exempt from the minimum length.
        if (c > q && (!SidesOnly || AtSide) && (q == 0 || c - q > MinNoiseLength))
            ProcessStretch(q, c);
        q = c + 1;
    }

    // Parts were collected in ascending order; cutting from the last backwards keeps the earlier
    // positions valid.
    for (auto Part = Parts.rbegin(); Part != Parts.rend(); ++Part) {
        if (Part->Start >= Part->End)
            continue;
        // The region is set at the frame after the cut, still in the old numbering. For part
        // 1000..1999 it starts at 2000, and the deletion moves it to 1000 unless regions are
        // locked.
        if (SliceUp && Part->End + 1 <= x2)
            AddRegion("", Part->End + 1, MaxInt);
        DeleteFromTo(Part->Start, Part->End, false);
        x2 -= Part->End - Part->Start + 1;
    }
    Invalidate(false);
    return x2;
}
