/*
 * Locks a global memory block for the stream's lifetime; a failed lock gives an empty stream and
 * no unlock.
 */
#include "Units/gui/GlobalMemoryStream.h"

TGlobalMemoryStream::TGlobalMemoryStream(HGLOBAL AHandle) : FHandle(AHandle)
{
    void* Memory = GlobalLock(FHandle);
    SetPointer(Memory, Memory ? int64_t(GlobalSize(FHandle)) : 0);
}

TGlobalMemoryStream::~TGlobalMemoryStream()
{
    if (Memory())
        GlobalUnlock(FHandle);
    SetPointer(nullptr, 0);
}
