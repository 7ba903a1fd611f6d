#pragma once
// A file stream whose writes return at once: the bytes go into the stream's buffer and one
// shared background thread moves the buffers of all open streams to disk every 200 ms. The
// direct-to-disk recorder writes each track through one, so the audio thread never waits for
// the disk.
//
// A write that fails on disk is not lost silently: the first failure is kept, later bytes are
// dropped (the file is already incomplete), and the failure is raised as EWriteError by the
// next Read, Seek, SetSize or Close. A write that finds no room in the buffer counts as such a
// failure; the bytes before it still reach the file.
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
    // Gives the buffers room for Bytes and fixes them at that size: from now on no write
    // allocates, and one that does not fit is lost (and reported). Before the first write.
    void ReserveBuffer(int32_t Bytes);
    // For a writer that may wait (an offline render, faster than real time): blocks until a
    // fixed buffer has room for Bytes more, waking the writer thread. Allocates nothing and
    // takes no mutex, so it may run where the audio thread's rules are checked.
    void WaitForRoom(int32_t Bytes);
    // Writes the pending bytes and ends the buffering: later calls go straight to the file, so
    // that a writer can still finish a file whose buffered writes failed. Returns the first
    // failure (empty when none) instead of raising it. Only while no other thread writes.
    std::u16string StopBuffering();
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
    std::u16string FFailure;               // not yet reported; guarded by the list lock
    std::u16string FFirstFailure;          // kept once a write was lost; guarded by the list lock
    std::atomic<bool> FBufferLost{false};  // a write could not be buffered; set for good
    bool FFixedBuffer = false;
    bool FDirect = false;
    bool FRegistered = false;
};

// The serial number of the running writer thread (each new one gets the next), 0 when none.
uint32_t ParallelFileStreamThreadSerial();
