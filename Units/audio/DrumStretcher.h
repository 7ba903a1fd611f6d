#pragma once
// Changes the length of a drum loop (or of a range of a sample) without smearing its hits: the
// range is cut at its region starts, every slice keeps its attack, and the time a slice gains is
// filled from its own decay (nothing, grain echoes, a stretch, or a stretch that slows down along
// the slice), shaped by an envelope that continues the slice's measured decay. A pitch factor
// resamples each slice afterwards.
#include <cstdint>
#include <memory>

class TWAVSample;
class TFFTFilter;
class TPeakLookahead;
class TResampler;

// How a slice's gained time is filled.
enum TDrumFillMode : int32_t {
    DF_None = 0,      // the copied source followed by silence
    DF_GrainEcho = 1, // windowed grains of the slice, alternately reversed
    DF_Stretch = 2,   // the slice stretched to its new length
    DF_Pogo = 3,      // a stretch that slows down logarithmically along the slice
};

// How the source slice and the fill meet.
enum TDrumEnvMode : int32_t {
    DE_None = 0,      // the source is replaced by the shaped fill
    DE_Crossfade = 1, // the source keeps its attack and crossfades into the fill
    DE_Add = 2,       // the same, the crossfade starting at most 20 ms before the measured end
};

class TDrumStretcher {
public:
    TDrumStretcher();
    ~TDrumStretcher();
    TDrumStretcher(const TDrumStretcher&) = delete;
    TDrumStretcher& operator=(const TDrumStretcher&) = delete;

    // The properties below to their defaults, except the fill and envelope modes and CFLoop.
    void Reset();
    // Binds the sample (not owned) and sizes the peak envelopes' window from EnvSustain.
    void Init(TWAVSample* SetWAVSample);
    // Stretches x1..x2 slice by slice; x2 returns the range's new end.
    void Process(int32_t x1, int32_t& x2);
    // The slice a..b becomes a..c.
    void ProcessSlice(int32_t a, int32_t b, int32_t c);

    TWAVSample* FWAVSample = nullptr; // not owned
    std::unique_ptr<TFFTFilter> FFTFilter;
    std::unique_ptr<TPeakLookahead> Lookahead;
    std::unique_ptr<TResampler> Resampler;    // pitch of a finished slice
    std::unique_ptr<TResampler> EnvResampler; // slows the gain curve after the attack
    float Release = 1.0f;          // multiplier of the measured decay slope
    float ReleaseStretch = 1.0f;   // time stretch of the gain curve after the attack (above 1)
    float TransientMul = 1.0f / 3; // fraction of the early peak that ends the attack
    float TailSmoothing = 25;      // ms
    float EnvSustain = 10;         // ms: the envelopes' window; shorter slices are only re-sized
    uint32_t BlurSeed = 0;
    bool DeclickEnd = true;
    bool MixTails = false;  // keep the length and mix each slice's tail over what follows
    bool UpdateProps = true; // divide the tempo, extend a loop that ended at the range end
    bool Blur = false;
    int32_t FillMode = DF_Stretch;
    int32_t EnvMode = DE_Crossfade;
    double CFLoop = -1.0; // loop point as a fraction of the slice for a crossfade loop; < 0 off
    double StretchFactor = 1.0;
    double PitchFactor = 1.0;

private:
    void ShapeFill(TWAVSample& Slc, int32_t a, int32_t N, int32_t D);
    void Fill(TWAVSample& Slc, int32_t N, int32_t D, int32_t t);
    void GainCurve(TWAVSample& Gain, const float* Env, const TWAVSample& Slc, int32_t D, int32_t& t, int32_t M);
    void Repitch(TWAVSample& Slc);
    void EndSlice(TWAVSample& Slc) const;
    void GrowSlice(int32_t b, int32_t c);
};
