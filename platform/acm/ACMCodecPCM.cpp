// The PCM converter: 8-, 16-, 24- and 32-bit integer or 32-bit float frames to 16-bit or float
// frames of any channel count (the first source channels; a single one is repeated; a mono
// destination mixes them all) and rate.
#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/acm/ACMCodecs.h"
#include "platform/win/ByteOrder.h"

namespace {

// Goes by BaseTag, so an extensible source passes too. It lets through 8, 16, 24 and 32 bits, the
// widths TopAligned's shifts can handle.
bool IsIntegerPCM(const TWaveFmt& F) {
    return F.BaseTag() == WAVE_TAG_PCM && F.Bits % 8 == 0 && F.Bits >= 8 && F.Bits <= 32;
}
bool IsFloat32(const TWaveFmt& F) { return F.BaseTag() == WAVE_TAG_IEEE_FLOAT && F.Bits == 32; }

// Rounds in a wider type before clamping, so 32767.6 becomes 32767 instead of wrapping to -32768.
int16_t Clamp16(double v) { return int16_t(std::clamp<long long>(std::llrint(v), -32768, 32767)); }

// At equal rates Convert writes the frames directly; otherwise it first maps them to the
// destination's channels as floats and resamples those, with the filter state kept in Resampler
// from call to call. The copied formats still view the caller's extension bytes, so use their
// numeric fields alone after construction.
class TPCMCodec : public TACMCodec {
public:
    TPCMCodec(const TWaveFmt& S, const TWaveFmt& D)
        : Source(S), Dest(D), SourceBytes(S.Bits / 8), FloatSource(IsFloat32(S)), FloatDest(IsFloat32(D)) {
        if (S.Rate != D.Rate) {
            int Error = 0;
            Resampler = src_new(SRC_SINC_MEDIUM_QUALITY, D.Channels, &Error);
            // The throw reaches OpenCodec, which turns it into a null codec.
            if (!Resampler)
                throw std::bad_alloc();
        }
    }
    ~TPCMCodec() override {
        if (Resampler)
            src_delete(Resampler);
    }

    // A frame cut off at the end is left unused, for the caller to send again; with End it counts
    // as used but is dropped. Ten bytes of 16-bit stereo give 2 frames and Used 8, or 10 with End.
    bool Convert(const uint8_t* In, uint32_t Size, uint32_t& Used, bool End, std::vector<uint8_t>& Out) override {
        const uint32_t Frames = Size / Source.BlockAlign;
        Used = End ? Size : Frames * Source.BlockAlign;
        if (!Resampler) {
            const size_t At = Out.size();
            Out.resize(At + size_t(Frames) * Dest.BlockAlign);
            uint8_t* o = Out.data() + At;
            for (uint32_t f = 0; f < Frames; ++f)
                for (uint32_t c = 0; c < Dest.Channels; ++c, o += FloatDest ? 4 : 2) {
                    if (FloatDest) {
                        const float x = LevelAt(In, f, c);
                        std::memcpy(o, &x, 4);
                    } else {
                        // Integers keep their top 16 bits; floats use the bulk conversion's scale.
                        const int16_t x = FloatSource ? Clamp16(std::clamp(FloatAt(In, f, c), -1.0f, 1.0f) * 32767.0)
                                                      : int16_t(IntAt(In, f, c) >> 16);
                        PutLE16(o, uint16_t(x));
                    }
                }
            return true;
        }
        std::vector<float> Input(size_t(Frames) * Dest.Channels);
        for (uint32_t f = 0; f < Frames; ++f)
            for (uint32_t c = 0; c < Dest.Channels; ++c)
                Input[size_t(f) * Dest.Channels + c] = LevelAt(In, f, c);
        return Resample(Input, Frames, End, Out);
    }

    uint32_t OutputSize(uint32_t Input) const override {
        // The 64 frames are slack. 4400 bytes of 16-bit stereo at 44100 Hz to 16-bit mono at 22050
        // are 1100 frames in, 550 + 64 out, 1228 bytes. The cap keeps the cast in range.
        const double Frames = double(Input / Source.BlockAlign) * Dest.Rate / Source.Rate + 64;
        return uint32_t(std::min(Frames * Dest.BlockAlign, 4294967295.0));
    }

private:
    // A mono destination hears every source channel, not only the first.
    bool MixesToMono() const { return Dest.Channels == 1 && Source.Channels > 1; }
    // What a destination channel hears of the source values, each read by Value.
    template <typename TValue> double Heard(const uint8_t* In, uint32_t Frame, uint32_t Channel, TValue Value) const {
        if (!MixesToMono())
            return Value(ValueAt(In, Frame, Channel));
        double Sum = 0;
        for (uint32_t c = 0; c < Source.Channels; ++c)
            Sum += Value(ValueAt(In, Frame, c));
        return Sum / Source.Channels;
    }
    int32_t IntAt(const uint8_t* In, uint32_t Frame, uint32_t Channel) const {
        // Averaging in double keeps sums of 32-bit values exact and free of overflow.
        return int32_t(Heard(In, Frame, Channel, [this](const uint8_t* v) { return double(TopAligned(v)); }));
    }
    float FloatAt(const uint8_t* In, uint32_t Frame, uint32_t Channel) const {
        return float(Heard(In, Frame, Channel, GetLEF32));
    }
    // Either kind of source value as -1..1.
    float LevelAt(const uint8_t* In, uint32_t Frame, uint32_t Channel) const {
        return FloatSource ? FloatAt(In, Frame, Channel) : float(double(IntAt(In, Frame, Channel)) * (1.0 / 2147483648.0));
    }
    const uint8_t* ValueAt(const uint8_t* In, uint32_t Frame, uint32_t Channel) const {
        // A channel past the last source channel reads the last one: mono feeds both sides of
        // stereo, and stereo to four channels repeats its second.
        return In + size_t(Frame) * Source.BlockAlign + std::min<uint32_t>(Channel, Source.Channels - 1u) * SourceBytes;
    }
    // The value in the top bits of a 32-bit integer; 8-bit data is unsigned.
    int32_t TopAligned(const uint8_t* v) const {
        // Little-endian bytes shift up to the top: 16-bit 0x1234 becomes 0x12340000. For 8-bit
        // data the flipped top bit recentres the range, so 0x80 becomes 0 and 0xFF becomes
        // 0x7F000000.
        uint32_t x = 0;
        for (uint32_t i = 0; i < SourceBytes; ++i)
            x |= uint32_t(v[i]) << (8 * (4 - SourceBytes + i));
        return SourceBytes == 1 ? int32_t(x ^ 0x80000000u) : int32_t(x);
    }

    bool Resample(const std::vector<float>& Input, uint32_t Frames, bool End, std::vector<uint8_t>& Out) {
        const double Ratio = double(Dest.Rate) / Source.Rate;
        // Scratch for one pass, not for the whole result. 1000 stereo frames at ratio 2 get 2256
        // values, room for 1128 frames, so 2000 frames of output take more than one pass.
        std::vector<float> Output(size_t(std::ceil(Frames * Ratio)) + 256);
        SRC_DATA Data{};
        Data.data_in = Input.data();
        Data.input_frames = long(Frames);
        Data.src_ratio = Ratio;
        Data.end_of_input = End;
        const long Room = long(Output.size() / Dest.Channels);
        // Repeats until the input is taken and, at the end, the resampler's tail is out.
        for (;;) {
            Data.data_out = Output.data();
            Data.output_frames = Room;
            if (src_process(Resampler, &Data) != 0)
                return false;
            const size_t Values = size_t(Data.output_frames_gen) * Dest.Channels;
            const size_t At = Out.size();
            Out.resize(At + Values * (FloatDest ? 4 : 2));
            uint8_t* o = Out.data() + At;
            for (size_t i = 0; i < Values; ++i, o += FloatDest ? 4 : 2) {
                // The filter can overshoot full scale, so integers need Clamp16; 1.0 scales to
                // 32768 and is held at 32767.
                if (FloatDest)
                    std::memcpy(o, &Output[i], 4);
                else
                    PutLE16(o, uint16_t(Clamp16(double(Output[i]) * 32768.0)));
            }
            Data.data_in += size_t(Data.input_frames_used) * Dest.Channels;
            Data.input_frames -= Data.input_frames_used;
            // Without End, what the filter holds back stays in Resampler for the next call. With
            // End the loop goes on until a pass gives no frames.
            if (Data.input_frames == 0 && (!End || Data.output_frames_gen == 0))
                return true;
        }
    }

    TWaveFmt Source, Dest;
    uint32_t SourceBytes;
    bool FloatSource, FloatDest;
    SRC_STATE* Resampler = nullptr;
};

} // namespace

// TPCMCodec relies on these checks: they keep BlockAlign and the rates from being zero divisors.
// The source may be extensible; the destination may not, as its plain Tag is tested.
std::unique_ptr<TACMCodec> OpenPCMCodec(const TWaveFmt& S, const TWaveFmt& D) {
    const bool SourceOk = (IsIntegerPCM(S) || IsFloat32(S)) && S.Channels > 0 && S.BlockAlign == S.Channels * (S.Bits / 8);
    const bool DestOk = ((D.Tag == WAVE_TAG_PCM && D.Bits == 16) || (D.Tag == WAVE_TAG_IEEE_FLOAT && D.Bits == 32)) &&
                        D.Channels > 0 && D.BlockAlign == D.Channels * (D.Bits / 8);
    // libsamplerate takes ratios from 1/256 to 256; the double factor keeps the product from
    // wrapping in 32 bits.
    const bool RatesOk = S.Rate > 0 && D.Rate > 0 && D.Rate <= 256.0 * S.Rate && S.Rate <= 256.0 * D.Rate;
    if (!SourceOk || !DestOk || !RatesOk)
        return nullptr;
    return std::make_unique<TPCMCodec>(S, D);
}
