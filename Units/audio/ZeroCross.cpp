/*
 * Walks from the start frame first backward, then forward, and reports where the channels change
 * sign. Each step examines a frame and compares its signs with those of the frame visited before,
 * which lies nearer the start. The quietest frame seen on the way serves as the last resort. The
 * two public functions differ only in the channel count.
 */
#include "Units/audio/ZeroCross.h"

#include <cmath>
#include <cstdlib>

namespace {

struct TFrameReader {
    const void* Data;
    int Channels;
    bool IsFloat;

    double Value(int32_t Offset, int Channel) const
    {
        const intptr_t i = intptr_t(Offset) * Channels + Channel;
        return IsFloat ? static_cast<const float*>(Data)[i] : static_cast<const int16_t*>(Data)[i] * (1.0 / 32768);
    }
};

inline int Sign(double V)
{
    // In 16-bit data a value of 1 is 1/32768 and counts as zero, while 2 is exactly 1/16384 and
    // does not.
    if (std::fabs(V) < 1.0 / 16384 || V == 0)
        return 0;
    return V > 0 ? 1 : -1;
}

int32_t FindZeroCross(const TFrameReader& R, int32_t LowOffset, int32_t HighOffset)
{
    const int C = R.Channels;
    int32_t Both = 0, One = 0;
    bool HaveBoth = false, HaveOne = false;
    double QuietRMS = 2147483648.0;
    int32_t QuietOffset = 0;
    int Signs[2], Next[2];

    auto Examine = [&](int32_t Offset) {
        double Sum = 0;
        for (int c = 0; c < C; c++) {
            const double V = R.Value(Offset, c);
            Signs[c] = Sign(V);
            Sum += V * V;
        }
        const double RMS = std::sqrt(Sum / C);
        if (RMS < QuietRMS) {
            QuietRMS = RMS;
            QuietOffset = Offset;
        }
    };
    // Compares the examined frame with its neighbour toward the start; true when all channels cross.
    auto Compare = [&](int32_t Candidate) {
        // Opposite signs add up to 0. A crossing between frames 2 and 3 yields 2, the frame nearer
        // the start.
        int Crossing = 0;
        for (int c = 0; c < C; c++)
            Crossing += Next[c] == 0 || Signs[c] + Next[c] == 0;
        if (Crossing == C) {
            // The backward run comes first, so a forward crossing must be strictly nearer: -5
            // gives way to 3, but -3 stays.
            if (!HaveBoth || std::abs(Candidate) < std::abs(Both))
                Both = Candidate;
            HaveBoth = true;
            return true;
        }
        if (Crossing > 0 && (!HaveOne || std::abs(Candidate) < std::abs(One))) {
            One = Candidate;
            HaveOne = true;
        }
        return false;
    };

    Examine(0);
    // Examine overwrites Signs, so frame 0's signs are saved for the forward run to start from.
    const int Start[2] = {Signs[0], Signs[C - 1]};
    Next[0] = Start[0];
    Next[1] = Start[1];
    for (int32_t Offset = -1; Offset >= LowOffset; Offset--) {
        Examine(Offset);
        if (Compare(Offset + 1))
            break;
        Next[0] = Signs[0];
        Next[1] = Signs[C - 1];
    }
    Next[0] = Start[0];
    Next[1] = Start[1];
    for (int32_t Offset = 1; Offset <= HighOffset; Offset++) {
        Examine(Offset);
        if (Compare(Offset - 1))
            break;
        Next[0] = Signs[0];
        Next[1] = Signs[C - 1];
    }
    if (HaveBoth)
        return Both;
    return HaveOne ? One : QuietOffset;
}

} // namespace

int32_t FindZeroCrossStereo(const void* Data, int32_t LowOffset, int32_t HighOffset, bool IsFloat)
{
    return FindZeroCross({Data, 2, IsFloat}, LowOffset, HighOffset);
}

int32_t FindZeroCrossMono(const void* Data, int32_t LowOffset, int32_t HighOffset, bool IsFloat)
{
    return FindZeroCross({Data, 1, IsFloat}, LowOffset, HighOffset);
}
