/*
 * Forwards TStream calls to a COM stream and turns its negative result codes into the counts, or
 * the -1, that TStream callers expect.
 */
#include "engine/files/IStreamToStream.h"

int32_t TIStreamToStream::Read(void* Buffer, int32_t Count)
{
    // A negative count would become a huge one in the unsigned cast below.
    if (Count <= 0)
        return 0;
    uint32_t Done = 0;
    if (FStream.Read(Buffer, uint32_t(Count), &Done) < 0)
        return 0;
    return int32_t(Done);
}

int32_t TIStreamToStream::Write(const void* Buffer, int32_t Count)
{
    if (Count <= 0)
        return 0;
    uint32_t Done = 0;
    if (FStream.Write(Buffer, uint32_t(Count), &Done) < 0)
        return 0;
    return int32_t(Done);
}

int64_t TIStreamToStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    uint64_t Position = 0;
    // The origin is passed as its number, so TSeekOrigin must number begin, current and end as
    // IStream does.
    if (FStream.Seek(Offset, uint32_t(Origin), &Position) < 0)
        return -1;
    return int64_t(Position);
}

void TIStreamToStream::SetSize(int64_t NewSize)
{
    if (NewSize >= 0)
        FStream.SetSize(uint64_t(NewSize));
}
