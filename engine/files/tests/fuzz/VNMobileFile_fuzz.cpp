// Reads arbitrary bytes as a mobile-edition song in either layout; what it gives back must
// hold no more than the input could describe.
#include <cstdint>
#include <cstdlib>

#include "engine/files/VNMobileFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TVNMobileFileReader R;
    R.LoadFromBuffer(Data, Size);
    size_t Records = size_t(R.EffectCount()) + size_t(R.TrackCount()) + size_t(R.AutomationTrackCount());
    for (int32_t i = 0; i < R.TrackCount(); ++i) {
        const TVNMobileTrack& T = *R.Tracks(i);
        Records += T.FNotes.size() + T.FStepChannels.size() + T.FSendBusses.size();
        for (const TVNMobileTrackNote& N : T.FNotes)
            if (N.PitchEvents.size() != N.NumPitchEvents && R.LoadedVersion() != 0)
                std::abort();
    }
    if (Records > Size)
        std::abort();
    return 0;
}
