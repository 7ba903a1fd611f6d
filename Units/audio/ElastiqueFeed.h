#pragma once
// A sample fed to one of the stretching library's analysers block by block, as 32-bit float
// planes: left and right, or the single plane of a mono sample.
#include <cstdint>
#include <functional>

#include "platform/elastique/ElastiqueStretch.h"

class TWAVSample;

// Block gets the planes, the block's first frame and its frame count. After a whole pass,
// Again (when given) says whether to feed the sample once more from frame 0; the buffers serve
// every pass, a short sample being fed many times. False when a block of the sample could not
// be read (the blocks before it were fed).
bool FeedSamplePlanes(TWAVSample& Sample, int32_t BlockFrames,
                      const std::function<void(TVSTInput& Planes, int32_t Position, int32_t Frames)>& Block,
                      const std::function<bool()>& Again = nullptr);
