/*
 * Chooses the output stream for a device: an environment variable can put a clock-paced null or
 * WAV file stream in its place, otherwise PortAudio is used.
 */
#include "engine/mixer/AudioOutput.h"
#include "platform/audio/PacedStream.h"
#include "platform/audio/PortAudioStream.h"
#include "platform/audio/WAVFileStream.h"

#include <cstdlib>
#include <cstring>

std::unique_ptr<TOutputStream> CreateSimpleOutputStream(const TOutputInfo& Device)
{
    if (const char* Choice = std::getenv("VELVONA_AUDIO")) {
        if (std::strcmp(Choice, "null") == 0)
            return std::make_unique<TNullOutputStream>(TStreamPacing::Clock);
        // A bare "wav:" without a path falls through to the real device.
        if (std::strncmp(Choice, "wav:", 4) == 0 && Choice[4])
            return std::make_unique<TWAVFileStream>(Choice + 4, TStreamPacing::Clock);
    }
    // The default device has the all-zero GUID; the others carry their PortAudio index + 1.
    return std::make_unique<TPortAudioStream>(int32_t(Device.GUID.D1) - 1);
}
