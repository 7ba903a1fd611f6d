#pragma once
// Byte streams in the VCL manner: position, size, read, write, seek; the Buffer forms raise on
// a short transfer.
#include <cstdint>
#include <string>

#include "platform/vcl/SysUtils.h"

class EStreamError : public Exception { using Exception::Exception; };
class EReadError : public EStreamError { using EStreamError::EStreamError; };
class EWriteError : public EStreamError { using EStreamError::EStreamError; };
class EFCreateError : public EStreamError { using EStreamError::EStreamError; };
class EFOpenError : public EStreamError { using EStreamError::EStreamError; };

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    virtual ~TStream() = default;
    virtual int32_t Read(void* Buffer, int32_t Count) = 0;
    virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
    virtual void SetSize(int64_t NewSize) = 0;

    int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }
    virtual int64_t GetSize();

    void ReadBuffer(void* Buffer, int64_t Count);   // EReadError when fewer bytes are there
    void WriteBuffer(const void* Buffer, int64_t Count); // EWriteError when not all were written
    // Copies Count bytes from Source's position (Count 0: all of Source from its start).
    int64_t CopyFrom(TStream& Source, int64_t Count);
};

// A stream over a block of memory it does not own.
class TCustomMemoryStream : public TStream {
public:
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;
    int64_t GetSize() override { return FSize; }
    void* Memory() const { return FMemory; }
    void SaveToStream(TStream& Stream);
    void SaveToFile(const std::u16string& FileName);
protected:
    void SetPointer(void* Ptr, int64_t Size);
    char* FMemory = nullptr;
    int64_t FSize = 0;
    int64_t FPosition = 0;
};

// A read-only stream over memory owned by the caller.
class TReadMemoryStream : public TCustomMemoryStream {
public:
    TReadMemoryStream(const void* Ptr, int64_t Size) { SetPointer(const_cast<void*>(Ptr), Size); }
};

// A growable stream in memory that owns its bytes.
class TMemoryStream : public TCustomMemoryStream {
public:
    ~TMemoryStream() override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    void SetSize(int64_t NewSize) override;
    void Clear();
    void LoadFromStream(TStream& Stream);
    void LoadFromFile(const std::u16string& FileName);
    int64_t Capacity() const { return FCapacity; }
private:
    void SetCapacity(int64_t NewCapacity);
    int64_t FCapacity = 0;
};

// File open modes.
constexpr uint16_t fmCreate = 0xFF00;
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmOpenWrite = 0x0001;
constexpr uint16_t fmOpenReadWrite = 0x0002;
constexpr uint16_t fmShareDenyNone = 0x0040; // share flags are accepted and ignored

class THandleStream : public TStream {
public:
    explicit THandleStream(int AHandle) : FHandle(AHandle) {}
    int32_t Read(void* Buffer, int32_t Count) override;
    int32_t Write(const void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;
    int Handle() const { return FHandle; }
protected:
    int FHandle;
};

class TFileStream : public THandleStream {
public:
    TFileStream(const std::u16string& AFileName, uint16_t Mode); // EFCreateError / EFOpenError
    ~TFileStream() override;
    const std::u16string& FileName() const { return FFileName; }
private:
    std::u16string FFileName;
};
