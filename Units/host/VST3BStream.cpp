/*
 * Passes a plugin's reads, writes and seeks on to a memory stream, which keeps the position.
 * Reading and writing return kResultOk whatever the count, so a short transfer shows only in the
 * count; the pointers for counts and positions may be null.
 */
#include "Units/host/VST3BStream.h"

#include <algorithm>
#include <cstdint>

tresult TVST3BStream::queryInterface(const TUID iid, void** obj) { return AnswerOwnInterface(iid, IID_IBStream, obj); }

tresult TVST3BStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead)
{
    const int32_t Count = FStream.Read(buffer, numBytes);
    if (numBytesRead)
        *numBytesRead = Count;
    return kResultOk;
}

tresult TVST3BStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten)
{
    const int32_t Count = FStream.Write(buffer, numBytes);
    if (numBytesWritten)
        *numBytesWritten = Count;
    return kResultOk;
}

tresult TVST3BStream::seek(int64_t pos, int32_t mode, int64_t* result)
{
    int64_t Base;
    switch (mode) {
    case kIBSeekSet: Base = 0; break;
    case kIBSeekCur: Base = FStream.GetPosition(); break;
    case kIBSeekEnd: Base = FStream.GetSize(); break;
    default: return kInvalidArgument;
    }
    // Before the start would make the next write land outside the stream's memory.
    int64_t To;
    // A plain signed sum could overflow, which is undefined; the builtin reports it, and the
    // target is clamped instead.
    if (__builtin_add_overflow(Base, pos, &To))
        To = pos < 0 ? 0 : INT64_MAX;
    // From position 10, kIBSeekCur with -25 gives -15 and so lands at 0.
    const int64_t At = FStream.Seek(std::max<int64_t>(To, 0), TSeekOrigin::soBeginning);
    if (result)
        *result = At;
    return kResultOk;
}

tresult TVST3BStream::tell(int64_t* pos)
{
    if (pos)
        *pos = FStream.GetPosition();
    return kResultOk;
}
