/*
 * Lets a plugin save and load through the program's own streams. Read, write, seek and resize
 * calls go straight to the wrapped stream, while copying, reverting, locking and cloning answer
 * E_NOTIMPL.
 */
#include "engine/files/StatePayloadStream.h"

namespace {

constexpr HRESULT NoInterface = HRESULT(0x80004002u);

} // namespace

// The cast only satisfies SetPointer: this class's Write and SetSize do nothing, so the bytes stay
// as they are. Data must outlive the stream.
TPayloadStream::TPayloadStream(const uint8_t* Data, int64_t Size) { SetPointer(const_cast<uint8_t*>(Data), Size); }

HRESULT TPluginStreamFace::QueryInterface(const TGUID&, void** Obj)
{
    if (Obj)
        *Obj = nullptr;
    return NoInterface;
}

HRESULT TPluginStreamFace::Read(void* Buffer, uint32_t Count, uint32_t* CountRead)
{
    // A short read still returns S_OK, so the plugin learns of it only from CountRead.
    const int32_t Done = FStream.Read(Buffer, int32_t(Count));
    if (CountRead)
        *CountRead = uint32_t(Done);
    return S_OK;
}

HRESULT TPluginStreamFace::Write(const void* Buffer, uint32_t Count, uint32_t* CountWritten)
{
    const int32_t Done = FStream.Write(Buffer, int32_t(Count));
    if (CountWritten)
        *CountWritten = uint32_t(Done);
    return S_OK;
}

HRESULT TPluginStreamFace::Seek(int64_t Move, uint32_t Origin, uint64_t* NewPosition)
{
    // Checked before the cast, so that no other number reaches the stream as an origin.
    if (Origin > 2)
        return E_NOTIMPL;
    const int64_t Pos = FStream.Seek(Move, TSeekOrigin(Origin));
    if (NewPosition)
        *NewPosition = uint64_t(Pos);
    return S_OK;
}

HRESULT TPluginStreamFace::SetSize(uint64_t NewSize)
{
    FStream.SetSize(int64_t(NewSize));
    return S_OK;
}

HRESULT TPluginStreamFace::CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) { return E_NOTIMPL; }
HRESULT TPluginStreamFace::Revert() { return E_NOTIMPL; }
HRESULT TPluginStreamFace::LockRegion(uint64_t, uint64_t, uint32_t) { return E_NOTIMPL; }
HRESULT TPluginStreamFace::UnlockRegion(uint64_t, uint64_t, uint32_t) { return E_NOTIMPL; }
HRESULT TPluginStreamFace::Stat(TStatStg*, uint32_t) { return E_NOTIMPL; }
HRESULT TPluginStreamFace::Clone(IStream** Stream)
{
    if (Stream)
        *Stream = nullptr;
    return E_NOTIMPL;
}
