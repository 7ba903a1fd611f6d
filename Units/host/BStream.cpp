/*
 * Lets a plugin read, write and seek in one section of a source stream through the VST3 stream
 * interface. The object keeps its own position within the section and adds the section's offset
 * when it places the source. The source is borrowed: it is not deleted here, and it must outlive
 * the calls made on this object.
 */
#include "Units/host/BStream.h"

#include <algorithm>

#include "platform/vcl/Classes.h"

TBStream::TBStream(TStream* SetSourceStream, int64_t SetSourceOffset, int64_t SetSectionSize, bool SetReadOnly)
    : TVST3HostObject(0), sourceStream(SetSourceStream), sourceOffset(SetSourceOffset), sectionSize(SetSectionSize),
      readonly(SetReadOnly)
{
}

tresult TBStream::queryInterface(const TUID iid, void** obj) { return AnswerOwnInterface(iid, IID_IBStream, obj); }

tresult TBStream::read(void* buffer, int32_t numBytes, int32_t* numBytesRead)
{
    // Zeroed first, so that the early returns below also report a count.
    if (numBytesRead)
        *numBytesRead = 0;
    if (!sourceStream)
        return kNotInitialized;
    // With a section of 100 bytes and the position at 90, a request for 20 becomes 10.
    const int64_t Wanted = std::min<int64_t>(numBytes, sectionSize - seekPosition);
    // At the section's end, or for a count of zero or less, reading nothing is a success.
    if (Wanted <= 0)
        return kResultOk;
    const int64_t At = sourceOffset + seekPosition;
    // The source is placed anew for each read, because its position may have been moved by other
    // users since the last one.
    if (sourceStream->Seek(At, TSeekOrigin::soBeginning) != At)
        return kResultFalse;
    const int32_t Count = std::max(sourceStream->Read(buffer, int32_t(Wanted)), 0);
    seekPosition += Count;
    if (!readonly)
        sourceStream->Seek(seekPosition, TSeekOrigin::soBeginning);
    if (numBytesRead)
        *numBytesRead = Count;
    // Measured against the shortened count: a read cut by the section's end succeeds, and one
    // where the source itself ran short does not.
    return Count == Wanted ? kResultOk : kResultFalse;
}

tresult TBStream::write(void* buffer, int32_t numBytes, int32_t* numBytesWritten)
{
    if (readonly)
        return kNotImplemented;
    if (!sourceStream)
        return kNotInitialized;
    const int32_t Count = sourceStream->Write(buffer, numBytes);
    if (numBytesWritten)
        *numBytesWritten = Count;
    seekPosition = sourceStream->GetPosition();
    return kResultOk;
}

tresult TBStream::seek(int64_t pos, int32_t mode, int64_t* result)
{
    int64_t Base;
    switch (mode) {
    case kIBSeekSet: Base = 0; break;
    case kIBSeekCur: Base = seekPosition; break;
    case kIBSeekEnd: Base = sectionSize; break;
    default: return kInvalidArgument;
    }
    // A plugin's offset may be anything; past either end is the end.
    int64_t To;
    // The sum is checked before the clamp, which could not repair a wrapped value: from position
    // 90 of 100, the largest 64-bit offset lands on 100.
    if (__builtin_add_overflow(Base, pos, &To))
        To = pos < 0 ? 0 : sectionSize;
    seekPosition = std::clamp<int64_t>(To, 0, sectionSize);
    if (result)
        *result = seekPosition;
    if (!readonly && sourceStream)
        sourceStream->Seek(sourceOffset + seekPosition, TSeekOrigin::soBeginning);
    return kResultOk;
}

tresult TBStream::tell(int64_t* pos)
{
    if (pos)
        *pos = seekPosition;
    return kResultOk;
}
