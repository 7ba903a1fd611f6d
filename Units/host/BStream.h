#pragma once
// A VST3 byte stream over a section of an ordinary stream, as a preset's state chunk is handed
// to a plugin. Positions are relative to the section; a read never goes past its end.
#include <cstdint>

#include "Units/host/VST3HostObject.h"
#include "platform/vst/VST3ComponentIntf.h"

class TStream;

class TBStream : public TVST3HostObject<IBStream> {
public:
    // The count starts at 0: whoever hands it out adds the first reference.
    TBStream(TStream* SetSourceStream, int64_t SetSourceOffset, int64_t SetSectionSize, bool SetReadOnly);

    tresult queryInterface(const TUID iid, void** obj) override;
    tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
    tresult seek(int64_t pos, int32_t mode, int64_t* result) override;
    tresult tell(int64_t* pos) override;

private:
    TStream* sourceStream;
    int64_t sourceOffset;
    int64_t sectionSize;
    int64_t seekPosition = 0;
    bool readonly;
};
