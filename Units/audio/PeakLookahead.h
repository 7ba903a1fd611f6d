#pragma once
// Sliding maximum of the last N magnitudes, per value. The ring is split into blocks of about
// sqrt N values: entering a block scans its older values once for their maxima from each slot
// on, and the block maxima once; each value then costs two comparisons.
#include <cstdint>
#include <vector>

class TBaseLookahead {
public:
    virtual ~TBaseLookahead() = default;
    virtual void Reset() = 0;
    virtual void SetBufferSize(int32_t Value) = 0;
    // Mono in, mono out.
    virtual void Process_32FM(const float* SourceBuffer, float* DestBuffer, int32_t Length) = 0;
    // Stereo in, mono out.
    virtual void Process_32FS(const float* SourceBuffer, float* DestBuffer, int32_t Length) = 0;

    int32_t BufferSize() const { return FBufferSize; }

protected:
    int32_t FBufferSize = 0;
    int32_t FTime = 0;
};

class TPeakLookahead : public TBaseLookahead {
public:
    TPeakLookahead() { SetBufferSize(0); }

    void Reset() override;
    // A window of Value <= 0 counts as 1; a new window clears the history, the same one keeps it.
    void SetBufferSize(int32_t Value) override;
    void Process_32FM(const float* SourceBuffer, float* DestBuffer, int32_t Length) override;
    void Process_32FS(const float* SourceBuffer, float* DestBuffer, int32_t Length) override;
    // Value holds magnitudes; each is replaced by the maximum of the last N, itself included.
    void InputAndGetPeak(float* Value, int32_t Length);

    int32_t BlockSize() const { return FBlockSize; }

private:
    void EnterBlock(int32_t Start);

    std::vector<float> FStorage; // ValueBuffer, then BlockBuffer, then OlderMax
    float* ValueBuffer = nullptr;
    float* BlockBuffer = nullptr;
    // For the current block, the maximum of its older values (those of the last pass still in
    // the window) from slot k of the block on; 0 past its end.
    float* OlderMax = nullptr;
    float NewerMax = 0.0f;       // the maximum of the current block's values of this pass
    int32_t ValueBufferLength = 0;
    int32_t BlockBufferLength = 0;
    int32_t FBlockSize = 1;
    int32_t FBlockShift = 0;
    int32_t FBlockAnd = 0;
    int32_t TimeInBlock = 0;     // the current block's first slot
    float OldMax = 0.0f;
    float BlockBufferMax = 0.0f;
};
