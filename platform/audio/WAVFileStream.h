#pragma once
// A device that plays into a WAV file: 16-bit PCM or 32-bit float stereo, as the ring holds it.
// The frames go to a temporary file beside the target, which takes the target's name only once
// the stream is closed and the file complete.
#include "platform/audio/PacedStream.h"

#include <cstdint>
#include <string>

class TWAVFileStream : public TPacedStream {
public:
    TWAVFileStream(std::string FileName, TStreamPacing Pacing);
    ~TWAVFileStream() override;

    bool OpenStream(TStreamRing& Ring, int32_t SampleRate, std::string& Error) override;
    void CloseStream() override;

    // False after a write failed; the target is then left as it was.
    bool Healthy() const { return !FFailed; }

protected:
    void Deliver(const uint8_t* Data, int32_t Frames) override;

private:
    bool WriteHeader(uint32_t DataBytes);
    void Discard();

    std::string FFileName, FTempName;
    int FFd = -1;
    TStreamSampleFormat FFormat = TStreamSampleFormat::Int16;
    int32_t FRate = 0;
    uint64_t FDataBytes = 0;
    bool FFailed = false;
};
