/*
 * Stretches and pitch-shifts audio as it streams, using Rubber Band, and hands it out in blocks of
 * a fixed size. The two interface classes only forward to a shared engine wrapper and differ in
 * which Rubber Band engine they pick. For each block the caller asks how many input frames are
 * needed and passes them in; they go through Rubber Band into an output queue, from which one
 * block is copied out. At the end of the input, flush calls drain the queue until they return 0.
 * After a flush, a reset must come before new input.
 */
#include "platform/elastique/ElastiqueStretch.h"

#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

using RubberBand::RubberBandStretcher;

// Rubber Band has no hold: a held engine runs at this time factor, so its input barely moves
// (256 output frames take 256 / HoldFactor input frames) and the sound stands still.
constexpr double HoldFactor = 256.0;
// Output kept ahead of the caller so that a hop that yields less than expected never leaves a
// gap in a block; it is delay inside the queue, not lost: the flush hands it out.
constexpr int32_t Reserve = 2048;
// Rubber Band is fed in pieces no larger than this, retrieving after each.
constexpr int32_t FeedChunk = 512;

// Real-time mode lets the factors change between blocks, and without threading all the work is
// done inside the caller's process call. The pitch option avoids clicks when the pitch moves
// across 1.0. The transient and detector choices below act on the faster engine only.
RubberBandStretcher::Options OptionsFor(bool Finer, int8_t ModeCode)
{
    RubberBandStretcher::Options O = RubberBandStretcher::OptionProcessRealTime |
                                     RubberBandStretcher::OptionThreadingNever |
                                     RubberBandStretcher::OptionPitchHighConsistency;
    O |= Finer ? RubberBandStretcher::OptionEngineFiner : RubberBandStretcher::OptionEngineFaster;
    switch (ModeCode) {
    case 2: // transient
        O |= RubberBandStretcher::OptionTransientsCrisp | RubberBandStretcher::OptionDetectorPercussive;
        break;
    case 3: // mono (single voice)
    case 4:
        O |= RubberBandStretcher::OptionTransientsSmooth | RubberBandStretcher::OptionWindowLong;
        break;
    case 5: // speech
        O |= RubberBandStretcher::OptionWindowShort | RubberBandStretcher::OptionDetectorSoft;
        break;
    default: // generic; -1 and unknown codes too
        break;
    }
    return O;
}

// One stretch engine: Rubber Band behind an output queue that hands out exactly a block per call.
class TRBStretch {
public:
    TRBStretch(int32_t BlockSize, int32_t NumChannels, float SampleRate, bool Finer, int8_t ModeCode)
        : FBlockSize(BlockSize), FNumChannels(NumChannels),
          FRB(std::make_unique<RubberBandStretcher>(size_t(SampleRate), size_t(NumChannels),
                                                    OptionsFor(Finer, ModeCode))),
          FQueue(NumChannels), FScratch(NumChannels, std::vector<float>(FeedChunk))
    {
        // Must come before the first process call; both feeding loops keep to this size.
        FRB->setMaxProcessSize(FeedChunk);
        Reset();
    }

    // Forgets the audio but not the settings: stretch, pitch and hold stay as they were. It is
    // also the only place that clears FFlushed, so a later Flush can mark an end again.
    void Reset()
    {
        FRB->reset();
        for (auto& Q : FQueue)
            Q.clear();
        FQueueStart = 0;
        FStarted = false;
        FFlushed = false;
        FToDrop = 0;
        FConsumed = 0;
    }

    void SetFactors(float Stretch, float Pitch)
    {
        FStretch = std::clamp(double(Stretch), 0.01, 1000.0);
        FPitch = std::clamp(double(Pitch), 0.01, 100.0);
        ApplyFactors();
    }

    // FStretch is left alone, so releasing the hold brings back the stretch set before or during
    // it.
    void SetHold(bool Hold)
    {
        FHold = Hold;
        ApplyFactors();
    }

    void SetEnvelopeFactor(float Factor)
    {
        // The envelope keeps its place (formants preserved) and moves by Factor.
        FRB->setFormantOption(RubberBandStretcher::OptionFormantPreserved);
        // A scale of 0 tells Rubber Band to work out the formant scale from the pitch itself.
        FRB->setFormantScale(Factor > 0 ? double(Factor) : 0.0);
    }

    int32_t FramesNeeded() const
    {
        // Before the first block the start delay counts as missing too, because that much output
        // will be thrown away; afterwards only what is still to be dropped counts. With a block of
        // 512, nothing to drop and 1024 frames queued, the target is 2560 and 1536 are missing:
        // 768 input frames at stretch 2, or 6 under hold.
        const int64_t Target = int64_t(FBlockSize) + Reserve + (FStarted ? FToDrop : StartDelay());
        const int64_t Missing = Target - Queued();
        if (Missing <= 0)
            return 0;
        // Rounded up, so that a fraction of a frame never leaves the block short. The cap keeps
        // the cast to 32 bits in range.
        return int32_t(std::min<int64_t>(std::ceil(double(Missing) / EffectiveStretch()), INT32_MAX / 4));
    }

    int32_t Process(const TVSTInput& In, int32_t Frames, const TVSTInput& Out)
    {
        if (!FStarted) {
            FStarted = true;
            // Set before the silence is fed, since Retrieve already drops frames while feeding.
            // The delay is read at the first block and not at creation because it depends on the
            // factors in force.
            FToDrop = StartDelay();
            FeedSilence(int32_t(FRB->getPreferredStartPad()), false);
        }
        Feed(In, std::max(Frames, 0), false);
        return Emit(Out, FBlockSize, true);
    }

    // Only the first call feeds anything; later ones just drain the queue. The result may be less
    // than a block, with the rest of Out left untouched, and is 0 once the queue is empty.
    int32_t Flush(const TVSTInput& Out)
    {
        if (!FFlushed) {
            FFlushed = true;
            if (!FStarted) {
                FStarted = true;
                FToDrop = StartDelay();
            }
            // The finer engine drops what it still holds when the final call brings no
            // frames, so the end is marked on a chunk of silence.
            FeedSilence(FeedChunk, true);
        }
        return Emit(Out, FBlockSize, false);
    }

    int32_t Buffered() const { return int32_t(std::min<int64_t>(Queued(), INT32_MAX)); }
    // Counts input frames taken from the caller, not seconds and not output; padding silence is
    // left out.
    double TimePos() const { return double(FConsumed); }

private:
    // A stretch already slower than the hold factor wins: 1000 stays 1000 under hold, while 2
    // becomes 256.
    double EffectiveStretch() const { return FHold ? std::max(FStretch, HoldFactor) : FStretch; }

    void ApplyFactors()
    {
        FRB->setTimeRatio(EffectiveStretch());
        FRB->setPitchScale(FPitch);
    }

    int64_t StartDelay() const { return int64_t(FRB->getStartDelay()); }
    // Channel 0 speaks for all, as Retrieve and Emit add and remove the same number of frames in
    // each channel.
    int64_t Queued() const { return int64_t(FQueue[0].size()) - int64_t(FQueueStart); }

    void FeedSilence(int32_t Frames, bool Final)
    {
        const std::vector<float> Silence(FeedChunk, 0.0f);
        // 1200 frames go in as 512, 512 and 176, and only the last piece may carry the final mark.
        while (Frames > 0) {
            const int32_t N = std::min(Frames, FeedChunk);
            const float* Planes[2] = {Silence.data(), Silence.data()};
            FRB->process(Planes, size_t(N), Final && N == Frames);
            Retrieve();
            Frames -= N;
        }
    }

    void Feed(const TVSTInput& In, int32_t Frames, bool Final)
    {
        int32_t Done = 0;
        // Runs once even with no frames, so output already waiting in Rubber Band is still
        // fetched.
        do {
            const int32_t N = std::min(Frames - Done, FeedChunk);
            const float* Planes[2] = {In.Left + Done, FNumChannels > 1 ? In.Right + Done : nullptr};
            const bool Last = Final && Done + N >= Frames;
            FRB->process(Planes, size_t(N), Last);
            Retrieve();
            Done += N;
        } while (Done < Frames);
        FConsumed += Frames;
    }

    void Retrieve()
    {
        // Rubber Band reports -1 once the final output has been read, which ends the loop just as
        // 0 does.
        for (int Avail = FRB->available(); Avail > 0; Avail = FRB->available()) {
            const size_t N = std::min<size_t>(size_t(Avail), FScratch[0].size());
            float* Planes[2] = {FScratch[0].data(), FNumChannels > 1 ? FScratch[1].data() : nullptr};
            const size_t Got = FRB->retrieve(Planes, N);
            if (Got == 0)
                break;
            // The start delay may span several rounds: with 700 to drop and 512 fetched each time,
            // the first round is dropped whole, the second loses 188 and queues 324.
            size_t Skip = size_t(std::min<int64_t>(FToDrop, int64_t(Got)));
            FToDrop -= int64_t(Skip);
            for (int32_t C = 0; C < FNumChannels; ++C)
                FQueue[C].insert(FQueue[C].end(), FScratch[C].begin() + Skip, FScratch[C].begin() + Got);
        }
    }

    // Hands out up to Frames queued frames; with Pad the block is filled up with silence.
    int32_t Emit(const TVSTInput& Out, int32_t Frames, bool Pad)
    {
        const int32_t N = int32_t(std::min<int64_t>(Queued(), Frames));
        float* Dest[2] = {Out.Left, Out.Right};
        for (int32_t C = 0; C < FNumChannels; ++C) {
            if (N > 0)
                std::memcpy(Dest[C], FQueue[C].data() + FQueueStart, size_t(N) * sizeof(float));
            if (Pad && N < Frames)
                std::memset(Dest[C] + N, 0, size_t(Frames - N) * sizeof(float));
        }
        FQueueStart += size_t(N);
        // Drop handed-out frames once they outweigh the rest, so the queue stays small.
        if (FQueueStart > 4096 && FQueueStart * 2 > FQueue[0].size()) {
            // All channels share FQueueStart, so each must be cut by the same amount before it
            // returns to 0.
            for (auto& Q : FQueue)
                Q.erase(Q.begin(), Q.begin() + std::ptrdiff_t(FQueueStart));
            FQueueStart = 0;
        }
        return Pad ? Frames : N;
    }

    int32_t FBlockSize;
    int32_t FNumChannels;
    std::unique_ptr<RubberBandStretcher> FRB;
    std::vector<std::vector<float>> FQueue;
    // Frames at the front of each queue that were already handed out but not yet erased.
    size_t FQueueStart = 0;
    std::vector<std::vector<float>> FScratch;
    // The factors as set by the caller, after clamping; hold is applied on top and never stored
    // here.
    double FStretch = 1.0, FPitch = 1.0;
    bool FHold = false;
    bool FStarted = false;
    bool FFlushed = false;
    // Output frames still to be thrown away before the first one is queued.
    int64_t FToDrop = 0;
    int64_t FConsumed = 0;
};

// Reads a factor pair: the engine keeps what it was given (no quantisation here).
int32_t SetFactors(TRBStretch& E, float Stretch, float Pitch)
{
    // Written as a negation so that NaN is refused as well. A refused pair returns 1 and leaves
    // the engine's factors unchanged.
    if (!(Stretch > 0) || !(Pitch > 0))
        return 1;
    E.SetFactors(Stretch, Pitch);
    return 0;
}

// Runs the faster engine. The factors taken by reference are never written back, so the caller's
// values stay exactly as passed.
class TElPro final : public TElastiqueProIf {
public:
    TElPro(int32_t B, int32_t C, float R, int8_t M) : E(B, C, R, false, M) {}
    void DestroyObject() override { delete this; }
    int32_t ProcessData(TVSTInput* In, int32_t N, TVSTInput* Out) override { return E.Process(*In, N, *Out); }
    int32_t GetFramesNeededMod(int32_t) override { return E.FramesNeeded(); }
    int32_t GetFramesNeeded() override { return E.FramesNeeded(); }
    int32_t SetStretchQPitchFactor_Old(float& S, float P) override { return SetFactors(E, S, P); }
    int32_t SetStretchPitchQFactor_Old(float S, float& P) override { return SetFactors(E, S, P); }
    void Reset() override { E.Reset(); }
    int32_t FlushBuffer(TVSTInput* Out) override { return E.Flush(*Out); }
    int32_t GetFramesBuffered() override { return E.Buffered(); }
    int32_t SetStereoInputMode(int32_t) override { return 0; }
    int32_t SetEnvelopeFactor(float F) override { E.SetEnvelopeFactor(F); return 0; }
    int32_t SetEnvelopeOrder(int32_t) override { return 0; } // Rubber Band picks its own order
    const char* GetVersionString() override { return "2 (Rubber Band faster engine)"; }
    const char* GetBuildDateString() override { return __DATE__; }
    int32_t GetMaxFramesNeeded(float, float) override { return E.FramesNeeded(); }
    double GetCurrentTimePos() override { return E.TimePos(); }
    int32_t SetStretchQPitchFactor(float& S, float P, TElBool) override { return SetFactors(E, S, P); }
    int32_t SetStretchPitchQFactor(float S, float& P, TElBool) override { return SetFactors(E, S, P); }

private:
    // Private, so an instance can't live on the stack or be deleted from outside; DestroyObject is
    // the way to free it.
    ~TElPro() = default;
    TRBStretch E;
};

// The same forwarding on the finer engine, with hold added.
class TElProV3 final : public TElastiqueProV3Intf {
public:
    TElProV3(int32_t B, int32_t C, float R, int8_t M) : E(B, C, R, true, M) {}
    void DestroyObject() override { delete this; }
    const char* GetVersion(int32_t) override { return "3 (Rubber Band finer engine)"; }
    const char* GetBuildDate() override { return __DATE__; }
    int32_t ProcessData(TVSTInput* In, int32_t N, TVSTInput* Out) override { return E.Process(*In, N, *Out); }
    int32_t GetFramesNeeded2(int32_t) override { return E.FramesNeeded(); }
    int32_t GetFramesNeeded() override { return E.FramesNeeded(); }
    int32_t GetMaxFramesNeeded() override { return E.FramesNeeded(); }
    int32_t SetStretchQPitchFactor(float& S, float P, TElBool) override { return SetFactors(E, S, P); }
    int32_t SetStretchPitchQFactor(float S, float& P, TElBool) override { return SetFactors(E, S, P); }
    int32_t SetEnvelopeFactor(float F) override { E.SetEnvelopeFactor(F); return 0; }
    int32_t SetEnvelopeOrder(int32_t) override { return 0; }
    void Reset() override { E.Reset(); }
    int32_t FlushBuffer(TVSTInput* Out) override { return E.Flush(*Out); }
    int32_t GetFramesBuffered() override { return E.Buffered(); }
    int32_t SetStereoInputMode(int32_t) override { return 0; }
    double GetCurrentTimePos() override { return E.TimePos(); }
    int32_t SetHold(TElBool Hold, TElBool) override { E.SetHold(Hold != 0); return 0; }

private:
    ~TElProV3() = default;
    TRBStretch E;
};

// Two channels is a hard limit, since the plane arrays in the engine have two entries. A NaN
// sample rate fails the comparisons and is refused.
bool ValidArgs(int32_t BlockSize, int32_t NumChannels, float SampleRate)
{
    return BlockSize > 0 && BlockSize <= (1 << 20) && (NumChannels == 1 || NumChannels == 2) &&
           SampleRate >= 1000 && SampleRate <= 1e6f;
}

// Bad arguments and a failed construction both give null, so no exception crosses the C interface.
template <class T>
T* Create(int32_t B, int32_t C, float R, int8_t M)
{
    if (!ValidArgs(B, C, R))
        return nullptr;
    try {
        return new T(B, C, R, M);
    } catch (...) {
        return nullptr;
    }
}

} // namespace

extern "C" {

TElastiqueProIf* ElPro_CreateInstance(int32_t BlockSize, int32_t NumChannels, float SampleRate, int8_t ModeCode)
{
    return Create<TElPro>(BlockSize, NumChannels, SampleRate, ModeCode);
}

// Builds the same object as ElPro_CreateInstance.
TElastiqueProIf* ElProDirect_CreateInstance(int32_t BlockSize, int32_t NumChannels, float SampleRate, int8_t ModeCode)
{
    return Create<TElPro>(BlockSize, NumChannels, SampleRate, ModeCode);
}

TElastiqueProV3Intf* ElProV3_CreateInstance(int32_t BlockSize, int32_t NumChannels, float SampleRate,
                                            int8_t ModeCode, float)
{
    // The trailing float argument is ignored.
    return Create<TElProV3>(BlockSize, NumChannels, SampleRate, ModeCode);
}

TElastiqueProV3Intf* ElProV3Direct_CreateInstance(int32_t BlockSize, int32_t NumChannels, float SampleRate,
                                                  int8_t ModeCode, float)
{
    return Create<TElProV3>(BlockSize, NumChannels, SampleRate, ModeCode);
}

// Gives null whatever the arguments, so callers must be ready to do without a resample source.
TElastiqueResampleSourceIf* ElResampleSource_CreateInstance(void*, int32_t, double, double) { return nullptr; }

}
