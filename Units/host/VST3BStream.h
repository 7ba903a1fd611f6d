#pragma once
// A VST3 byte stream over a memory stream of its own, for a plugin's state kept by the host.
#include <cstdint>

#include "Units/host/VST3HostObject.h"
#include "platform/vcl/Classes.h"
#include "platform/vst/VST3ComponentIntf.h"

class TVST3BStream : public TVST3HostObject<IBStream> {
public:
    TVST3BStream() : TVST3HostObject(1) {}

    tresult queryInterface(const TUID iid, void** obj) override;
    tresult read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    tresult write(void* buffer, int32_t numBytes, int32_t* numBytesWritten) override;
    tresult seek(int64_t pos, int32_t mode, int64_t* result) override;
    tresult tell(int64_t* pos) override;

    TMemoryStream& Stream() { return FStream; }

private:
    TMemoryStream FStream;
};
