#pragma once
// Ring-buffer delays: the frame delay the mixer uses for delay compensation, and the small
// stereo lines the sample reverb is built from.
#include <array>
#include <cstdint>
#include <vector>

class TBaseDelayLine {
public:
    TBaseDelayLine() = default;
    virtual ~TBaseDelayLine() = default;
    TBaseDelayLine(const TBaseDelayLine&) = delete;
    TBaseDelayLine& operator=(const TBaseDelayLine&) = delete;

    // Reallocates and clears the ring; not for the audio thread.
    void SetBufferLength(int32_t Length);
    int32_t GetBufferLength() const { return FrameSize > 0 ? BufferSize / FrameSize : 0; }
    virtual void ClearBuffer();

protected:
    explicit TBaseDelayLine(int32_t SetFrameSize) : FrameSize(SetFrameSize) {}

    uint8_t* Buffer = nullptr;
    uint8_t* ReadP = nullptr;
    uint8_t* WriteP = nullptr;
    uint8_t* EndP = nullptr;
    int32_t BufferSize = 0;
    int32_t FrameSize = 0;

private:
    std::vector<uint8_t> FStorage;
};

// Whole stereo 32-bit float frames, moved as one 8-byte unit.
class TBasicDelay_32FS : public TBaseDelayLine {
public:
    TBasicDelay_32FS() : TBaseDelayLine(8) {}
    // In place: SourceBuffer comes back delayed by the line's length, across calls.
    void Process_Normal(float* SourceBuffer, int32_t Length);
};

using TStereoOut = std::array<float, 2>; // left, right

class TDelayLine {
public:
    explicit TDelayLine(int32_t SetDelay);
    void Tick(const TStereoOut& Input)
    {
        LastOutput = InputT[Position];
        InputT[Position] = Input;
        if (++Position == Delay)
            Position = 0;
    }

    int32_t Delay;
    int32_t Position = 0;
    std::vector<TStereoOut> InputT;
    TStereoOut LastOutput{};
};

class TFilterLine : public TDelayLine {
public:
    TFilterLine(int32_t SetDelay, double SetGain) : TDelayLine(SetDelay), Gain(SetGain) {}
    double Gain;
};
