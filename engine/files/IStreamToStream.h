#pragma once
// A host's stream as one of ours, for the engine's state written into or read from a host's
// document. The host keeps its stream: this wrapper neither takes nor drops a reference.
#include "Units/host/BrivoPlugIntf.h"
#include "platform/vcl/Classes.h"

class TIStreamToStream final : public TStream {
public:
    explicit TIStreamToStream(IStream& Stream) : FStream(Stream) {}
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    // -1 when the host's stream refuses the move.
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;

private:
    IStream& FStream;
};
