#pragma once
// A file stream whose writes return at once: the bytes go into the stream's buffer and one
// shared background thread moves the buffers of all open streams to disk every 200 ms. The
// direct-to-disk recorder writes each track through one, so the audio thread never waits for
// the disk.
//
// A write that fails on disk is not lost silently: the first failure is kept, later bytes are
// dropped (the file is already incomplete), and the failure is raised as EWriteError by the
// next Read, Seek, SetSize or Close.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/vcl/Classes.h"

class TParallelFileStream : public TFileStream {
public:
    TParallelFileStream(const std::u16string& AFileName, uint16_t Mode);
    // Closes without reporting; owners that must know whether every byte arrived call Close.
    ~TParallelFileStream() override;

    // Buffers the bytes; on the audio thread this allocates only when the buffer must grow.
    int32_t Write(const void* Buffer, int32_t Count) override;
    // These write the pending bytes first, so positions and sizes include them.
    int32_t Read(void* Buffer, int32_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    void SetSize(int64_t NewSize) override;
    // Writes the pending bytes, closes the file and reports a failure; further use is an error.
    void Close();

    // Called by the writer thread, and with the writer thread's list lock held.
    void Flush();

private:
    void FlushNow();
    void ReportFailure();
    void Unregister();

    // Pending bytes; guarded by the lock that all streams' buffers share.
    uint8_t* TempBuffer = nullptr;
    int32_t TempBufferPos = 0;
    int32_t TempBufferLength = 0;
    // The buffer that was written out last, kept so that the next one needs no allocation;
    // touched only by flushes.
    uint8_t* FSpareBuffer = nullptr;
    int32_t FSpareLength = 0;
    std::u16string FFailure;               // guarded by the list lock
    std::atomic<bool> FBufferLost{false};  // a write could not be buffered
    bool FRegistered = false;
};

// The serial number of the running writer thread (each new one gets the next), 0 when none.
uint32_t ParallelFileStreamThreadSerial();
