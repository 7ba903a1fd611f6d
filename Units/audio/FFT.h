#pragma once
// One real FFT of a power-of-two length in 32-bit or 64-bit floats, in the packed layout: index 0
// the DC value, then real and imaginary parts of bins 1 to N/2 - 1 in pairs, index N - 1 the
// value at N/2. No scaling of its own: the flag given to Init decides it.
#include <cstdint>
#include <vector>

#include "Units/audio/WAVTypes.h"

struct IppsFFTSpec_R_32f;
struct IppsFFTSpec_R_64f;

class TFFT {
public:
    // Binds the vector library before any transform exists.
    TFFT();
    virtual ~TFFT();
    TFFT(const TFFT&) = delete;
    TFFT& operator=(const TFFT&) = delete;

    // False for a format other than WF_32F and WF_64F or when the library refuses the set-up.
    bool Init(int32_t SetOrder, TWAVFormat SetFormat, int32_t Hint, int32_t Flag);
    virtual void DeInit();

    // A nil source or destination means Buffer (made on first need), a nil work block the
    // object's own. With all three blocks given the calls only read the set-up, so several
    // threads may run them at once.
    void Process(void* SourceBuffer, void* DestBuffer, void* WorkBuffer);
    void InvProcess(void* SourceBuffer, void* DestBuffer, void* WorkBuffer);
    // Bytes of work block the set-up needs; 0 without a set-up.
    int32_t GetWorkBufferSize() const;
    // Gives the object its own work block of GetWorkBufferSize bytes.
    void AllocWorkBuffer();

    int32_t Order() const { return FOrder; }
    int32_t Length() const { return int32_t(1) << FOrder; }
    int32_t NumBands() const { return (int32_t(1) << (FOrder - 1)) + 1; }
    TWAVFormat Format() const { return FFormat; }
    void* Buffer() { return FBuffer.empty() ? nullptr : FBuffer.data(); }

protected:
    int32_t FOrder = 0;
    TWAVFormat FFormat = WF_32F;

private:
    void* BufferOrOwn(void* Block);
    void* WorkOrOwn(void* Block);

    std::vector<uint8_t> FBuffer;
    std::vector<uint8_t> FWorkBuffer;
    IppsFFTSpec_R_32f* FFTSpec32 = nullptr;
    IppsFFTSpec_R_64f* FFTSpec64 = nullptr;
};

// The smallest n >= 1 with 2^n >= Length; lengths up to 2 give 1. Defined up to 2^30.
int32_t GetFFTOrder(int32_t Length);
