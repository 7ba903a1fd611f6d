/*
 * Reads a sample block by block as interleaved 32-bit float and passes each block to a callback as
 * one plane or two, with the same buffers serving all blocks and passes.
 */
#include "Units/audio/ElastiqueFeed.h"

#include <algorithm>
#include <vector>

#include "Units/audio/SoundProcs.h"
#include "Units/audio/WAV.h"

bool FeedSamplePlanes(TWAVSample& S, int32_t BlockFrames,
                      const std::function<void(TVSTInput& Planes, int32_t Position, int32_t Frames)>& Block,
                      const std::function<bool()>& Again)
{
    const int32_t Chans = S.FNumChans;
    std::vector<float> Interleaved(size_t(BlockFrames) * size_t(Chans));
    TSplitStereoBuffer Planes;
    if (Chans == 2)
        AllocSplitBuffer(Planes, BlockFrames);
    TVSTInput In{Chans == 2 ? Planes.Left : Interleaved.data(), Chans == 2 ? Planes.Right : nullptr};
    TWAVLockData Lock; // a disk-kept sample is read through a mapping of its own
    bool Complete = true;
    do {
        for (int32_t Position = 0; Position < S.Length; Position += BlockFrames) {
            const int32_t n = std::min(BlockFrames, S.Length - Position);
            void* Dest = Interleaved.data();
            // The last frame is inclusive: 1000 frames in blocks of 512 are read as 0..511 and
            // 512..999.
            Complete = S.ConvertToFormatFromTo(Lock, Dest, Position, Position + n - 1, Chans, WF_32F);
            // Leaves the inner loop only. Complete then ends the outer one without asking Again,
            // and the clean-up below still runs.
            if (!Complete)
                break;
            if (Chans == 2)
                SplitStereo(Interleaved.data(), Planes, n);
            Block(In, Position, n);
        }
    } while (Complete && Again && Again());
    Lock.DeInit();
    if (Chans == 2)
        FreeSplitBuffer(Planes);
    return Complete;
}
