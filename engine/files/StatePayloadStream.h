#pragma once
// Streams over an event's payload: a read-only memory stream for states read back, and the
// plugin contract's stream face over any of our streams, for plugins saving and restoring.
#include <cstdint>

#include "Units/host/BrivoPlugIntf.h"
#include "platform/vcl/Classes.h"

// Reads the payload in place; it neither grows nor is written.
class TPayloadStream : public TCustomMemoryStream {
public:
    TPayloadStream(const uint8_t* Data, int64_t Size);
    int32_t Write(const void*, int32_t) override { return 0; }
    void SetSize(int64_t) override {}
};

// Lives on the caller's stack for one call; reference counting does nothing.
class TPluginStreamFace final : public IStream {
public:
    explicit TPluginStreamFace(TStream& Stream) : FStream(Stream) {}
    HRESULT QueryInterface(const TGUID&, void** Obj) override;
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    HRESULT Read(void* Buffer, uint32_t Count, uint32_t* CountRead) override;
    HRESULT Write(const void* Buffer, uint32_t Count, uint32_t* CountWritten) override;
    HRESULT Seek(int64_t Move, uint32_t Origin, uint64_t* NewPosition) override;
    HRESULT SetSize(uint64_t NewSize) override;
    HRESULT CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) override;
    HRESULT Commit(uint32_t) override { return 0; }
    HRESULT Revert() override;
    HRESULT LockRegion(uint64_t, uint64_t, uint32_t) override;
    HRESULT UnlockRegion(uint64_t, uint64_t, uint32_t) override;
    HRESULT Stat(TStatStg*, uint32_t) override;
    HRESULT Clone(IStream** Stream) override;

private:
    TStream& FStream;
};
