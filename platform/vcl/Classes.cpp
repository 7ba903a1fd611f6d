/*
 * Builds whole transfers, copies and sizes on the basic Read, Write and Seek of each stream. The
 * memory streams keep their own position in a block, which TMemoryStream reallocates as it grows,
 * while the handle streams use a POSIX descriptor and its file offset. Read and Write report
 * failure as a count of zero, and the Buffer methods turn that into an exception. TFileStream
 * opens and closes its descriptor; a plain THandleStream leaves closing to its user.
 */
#include "platform/vcl/Classes.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/CodePage.h"

int64_t TStream::GetSize()
{
    // Measures by seeking to the end and then back to the saved position, so the stream must be
    // seekable.
    const int64_t Pos = Seek(0, TSeekOrigin::soCurrent);
    const int64_t Result = Seek(0, TSeekOrigin::soEnd);
    Seek(Pos, TSeekOrigin::soBeginning);
    return Result;
}

void TStream::ReadBuffer(void* Buffer, int64_t Count)
{
    char* P = static_cast<char*>(Buffer);
    // A short read is continued, and only a count of zero or less throws. By then the bytes
    // already read are in Buffer and the position has moved past them. Parts are capped because
    // Read takes a 32-bit count.
    while (Count > 0) {
        const int32_t Part = int32_t(std::min<int64_t>(Count, INT32_MAX));
        const int32_t Got = Read(P, Part);
        if (Got <= 0)
            throw EReadError(std::string("Stream read error"));
        P += Got;
        Count -= Got;
    }
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count)
{
    const char* P = static_cast<const char*>(Buffer);
    while (Count > 0) {
        const int32_t Part = int32_t(std::min<int64_t>(Count, INT32_MAX));
        const int32_t Put = Write(P, Part);
        if (Put <= 0)
            throw EWriteError(std::string("Stream write error"));
        P += Put;
        Count -= Put;
    }
}

int64_t TStream::CopyFrom(TStream& Source, int64_t Count)
{
    // Zero means everything, so Source is rewound first; any other count starts at its current
    // position.
    if (Count == 0) {
        Source.SetPosition(0);
        Count = Source.GetSize();
    }
    // Kept for the return value, as Count runs down: 150000 bytes go in parts of 65536, 65536 and
    // 18928.
    const int64_t Result = Count;
    char Buffer[65536];
    while (Count > 0) {
        const int32_t Part = int32_t(std::min<int64_t>(Count, sizeof(Buffer)));
        Source.ReadBuffer(Buffer, Part);
        WriteBuffer(Buffer, Part);
        Count -= Part;
    }
    return Result;
}

// --- memory streams ---

void TCustomMemoryStream::SetPointer(void* Ptr, int64_t Size)
{
    FMemory = static_cast<char*>(Ptr);
    FSize = Size;
}

int32_t TCustomMemoryStream::Read(void* Buffer, int32_t Count)
{
    // Seek does not clamp, so the position may lie outside the block; such a read gives 0. With
    // size 10 and position 8, asking for 5 bytes gives 2.
    if (Count <= 0 || FPosition < 0 || FPosition >= FSize)
        return 0;
    const int32_t N = int32_t(std::min<int64_t>(Count, FSize - FPosition));
    std::memcpy(Buffer, FMemory + FPosition, size_t(N));
    FPosition += N;
    return N;
}

// Taking no bytes makes WriteBuffer throw EWriteError for a stream that cannot be written.
int32_t TCustomMemoryStream::Write(const void*, int32_t) { return 0; }
void TCustomMemoryStream::SetSize(int64_t) { throw EStreamError(std::string("Can't change the size of this stream")); }

int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    switch (Origin) {
    case TSeekOrigin::soBeginning: FPosition = Offset; break;
    case TSeekOrigin::soCurrent: FPosition += Offset; break;
    // The offset is added to the size, so -10 on 100 bytes gives position 90.
    case TSeekOrigin::soEnd: FPosition = FSize + Offset; break;
    }
    return FPosition;
}

// Writes the block from its start, whatever the position, and leaves the position alone.
void TCustomMemoryStream::SaveToStream(TStream& Stream) { Stream.WriteBuffer(FMemory, FSize); }

void TCustomMemoryStream::SaveToFile(const std::u16string& FileName)
{
    TFileStream F(FileName, fmCreate);
    SaveToStream(F);
}

TMemoryStream::~TMemoryStream() { std::free(FMemory); }

void TMemoryStream::SetCapacity(int64_t NewCapacity)
{
    if (NewCapacity == FCapacity)
        return;
    // Zero is handled apart because what realloc does with size 0 varies between libraries.
    if (NewCapacity == 0) {
        std::free(FMemory);
        FMemory = nullptr;
    } else {
        // The result goes into P first: if realloc fails the old block is still valid and still
        // owned by FMemory.
        void* P = std::realloc(FMemory, size_t(NewCapacity));
        if (!P)
            throw EStreamError(std::string("Out of memory while expanding memory stream"));
        FMemory = static_cast<char*>(P);
    }
    FCapacity = NewCapacity;
}

void TMemoryStream::SetSize(int64_t NewSize)
{
    if (NewSize < 0)
        NewSize = 0;
    // Grow in 8 KiB steps so that many small writes do not reallocate each time.
    const int64_t Wanted = NewSize > FCapacity ? std::max(NewSize + NewSize / 4, int64_t(8192)) : FCapacity;
    // Growth adds a quarter and rounds up to 8192: from capacity 8192, a size of 10000 wants 12500
    // and gets 16384. Shrinking keeps the capacity. FSize changes only afterwards, so a failed
    // allocation leaves the stream as it was.
    SetCapacity((Wanted + 8191) & ~int64_t(8191));
    FSize = NewSize;
    if (FPosition > NewSize)
        FPosition = NewSize;
}

int32_t TMemoryStream::Write(const void* Buffer, int32_t Count)
{
    if (Count <= 0 || FPosition < 0)
        return 0;
    const int64_t End = FPosition + Count;
    // Only a write that runs past the end grows the stream; one inside it overwrites bytes and
    // keeps the size.
    if (End > FSize) {
        const int64_t Pos = FPosition;
        SetSize(End);
        FPosition = Pos;
    }
    std::memcpy(FMemory + FPosition, Buffer, size_t(Count));
    FPosition = End;
    return Count;
}

void TMemoryStream::Clear()
{
    // Gives the memory back, unlike SetSize(0), which keeps the capacity.
    SetCapacity(0);
    FSize = 0;
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& Stream)
{
    // Takes the whole source from its start, wherever it stood, and replaces what this stream
    // held.
    Stream.SetPosition(0);
    const int64_t Count = Stream.GetSize();
    SetSize(Count);
    if (Count)
        Stream.ReadBuffer(FMemory, Count);
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::u16string& FileName)
{
    TFileStream F(FileName, fmOpenRead | fmShareDenyNone);
    LoadFromStream(F);
}

// --- file streams ---

int32_t THandleStream::Read(void* Buffer, int32_t Count)
{
    if (Count <= 0)
        return 0;
    ssize_t N;
    // A call interrupted by a signal before it moved any data is repeated. Other errors become 0,
    // which for a reader looks like the end of the file.
    do N = ::read(FHandle, Buffer, size_t(Count)); while (N < 0 && errno == EINTR);
    return N < 0 ? 0 : int32_t(N);
}

int32_t THandleStream::Write(const void* Buffer, int32_t Count)
{
    if (Count <= 0)
        return 0;
    ssize_t N;
    do N = ::write(FHandle, Buffer, size_t(Count)); while (N < 0 && errno == EINTR);
    return N < 0 ? 0 : int32_t(N);
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    const int Whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET : Origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
    return ::lseek(FHandle, Offset, Whence);
}

void THandleStream::SetSize(int64_t NewSize)
{
    if (::ftruncate(FHandle, NewSize) != 0)
        throw EStreamError(std::string("Stream size could not be changed: ") + std::strerror(errno));
    // ftruncate leaves the file offset where it was; a write beyond the new end would leave a gap
    // of zeros.
    if (GetPosition() > NewSize)
        Seek(NewSize, TSeekOrigin::soBeginning);
}

namespace {
int OpenFile(const std::u16string& FileName, uint16_t Mode)
{
    const std::string Path = Utf16ToUtf8(FileName);
    // The high byte alone marks creation, so share flags in the low byte do not hide it. An
    // existing file is emptied.
    if (Mode == fmCreate || (Mode & 0xFF00) == fmCreate)
        return ::open(Path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // The low two bits pick the access; fmShareDenyNone (0x40) lies outside them, so with
    // fmOpenRead it still opens read-only.
    const int Access = (Mode & 3) == fmOpenWrite ? O_WRONLY : (Mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    return ::open(Path.c_str(), Access | O_CLOEXEC);
}
} // namespace

TFileStream::TFileStream(const std::u16string& AFileName, uint16_t Mode)
    : THandleStream(OpenFile(AFileName, Mode)), FFileName(AFileName)
{
    if (FHandle < 0) {
        // errno is read first, as the string work that follows may change it.
        const std::string Why = std::strerror(errno);
        const std::string Name = Utf16ToUtf8(AFileName);
        if ((Mode & 0xFF00) == fmCreate)
            throw EFCreateError("Cannot create file \"" + Name + "\". " + Why);
        throw EFOpenError("Cannot open file \"" + Name + "\". " + Why);
    }
    // Opening a directory read-only succeeds, so it is refused here. The descriptor is closed by
    // hand because the destructor does not run when the constructor throws.
    struct stat St;
    if (::fstat(FHandle, &St) == 0 && S_ISDIR(St.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        throw EFOpenError("Cannot open file \"" + Utf16ToUtf8(AFileName) + "\". Is a directory");
    }
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}
