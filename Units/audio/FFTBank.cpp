/*
 * Runs FFTs of halving length over the same centred stretch of samples and merges their power
 * spectra, from the shortest used entry up to entry 0. Init builds the entries and ComputeWindow
 * must follow before processing, since each transform multiplies by its entry's window. SetMaxStep
 * and the ValidLength calls then choose which entries take part and up to which bin each longer
 * one counts. The caller's temporary block holds the intermediate results, laid out as
 * TempBufferSize adds it up.
 */
#include "Units/audio/FFTBank.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Units/audio/AnalysisWindow.h"
#include "Units/audio/SoundProcs.h"
#include "platform/dsp_ipp/ipps.h"

namespace {

int32_t RoundUpTo4(int32_t A) { return (A + 3) & ~3; }

// Bins start at 1 because DC and N/2 are single real values without a phase; Dest[0] is left
// untouched.
void Phases(const float* Packed, float* Dest, int32_t Bins)
{
    for (int32_t K = 1; K <= Bins; ++K)
        Dest[K] = std::atan2(Packed[2 * K], Packed[2 * K - 1]);
}

} // namespace

void TFFTBankFFT::DeInit()
{
    TFFT::DeInit();
    FreeWindow();
}

void TFFTBankFFT::ComputeWindow(int32_t SetLength, int32_t Mode, float a)
{
    FWindowLength = SetLength;
    FWindow.assign(size_t(std::max(SetLength, 0)), 0.0f);
    const double Sum = MakeWindow(FWindow.data(), SetLength, Mode, a);
    // Power is later scaled by window length / Sum². A window of 1024 ones would give 1024 / 1024²
    // = 1/1024, which keeps the level of noise independent of the length.
    FWindowGain = 1.0 / (Sum * Sum);
}

void TFFTBankFFT::FreeWindow()
{
    FWindow = {};
    // -1 rather than 0, so that the bank's same-length test cannot match and the next
    // ComputeWindow rebuilds the window.
    FWindowLength = -1;
}

void TFFTBankFFT::WindowedTransform(const float* Source, float* Spectrum, float* Frame, uint8_t* Work)
{
    const int32_t N = Length();
    const int32_t W = std::min(FWindowLength, N);
    ippsMul_32f(Source, FWindow.data(), Frame, W);
    // A window shorter than the FFT is padded with zeros; a longer one is cut to N.
    ippsZero_32f(Frame + W, N - W);
    Process(Frame, Spectrum, Work);
}

void TFFTBankFFT::ProcessPowerSpectrumEx(const float* SourceBuffer, float* SpecDestBuffer, float* FreqDestBuffer,
                                         uint8_t* TempBuffer)
{
    // The temporary block is split into spectrum (B0), windowed frame (B1) and FFT work area (B2).
    const int32_t N = Length(), Half = N / 2, A = Half - 1;
    const int32_t Slot = RoundUpTo4(N * int32_t(sizeof(float)));
    auto* B0 = reinterpret_cast<float*>(TempBuffer);
    auto* B1 = reinterpret_cast<float*>(TempBuffer + Slot);
    uint8_t* B2 = TempBuffer + 2 * Slot;

    WindowedTransform(SourceBuffer, B0, B1, B2);
    // Starting at B0 + 1 skips the DC value, so the packed pairs line up as complex numbers for
    // bins 1 to N/2 - 1.
    ippsPowerSpectr_32fc(reinterpret_cast<const Ipp32fc*>(B0 + 1), SpecDestBuffer + 1, A);
    SpecDestBuffer[0] = float(double(B0[0]) * B0[0]);
    SpecDestBuffer[Half] = float(double(B0[N - 1]) * B0[N - 1]);
    ippsMulC_32f_I(float(double(FWindowLength) * FWindowGain), SpecDestBuffer, Half + 1);
    if (!FreqDestBuffer)
        return;

    // The phase advance over Overlap samples tells each bin's true frequency.
    Phases(B0, FreqDestBuffer, A);
    // This overwrites B0, so the first frame's phases must already be in FreqDestBuffer. B1 is
    // free again after the transform and takes the second set.
    WindowedTransform(SourceBuffer + Overlap, B0, B1, B2);
    Phases(B0, B1, A);
    const float R = float(N) / float(Overlap);
    constexpr float TwoPi = float(2 * std::numbers::pi);
    for (int32_t K = 1; K <= A; ++K) {
        // Overlap must not be 0 here. Bin K is expected to advance by K / R turns; the deviation
        // is wrapped to half a turn either way and scaled back to bins. With N = 1024 and Overlap
        // = 1, a deviation of 0.0005 turns moves the estimate up by 0.512 bins.
        float D = (B1[K] - FreqDestBuffer[K] - TwoPi * float(K) / R) * 0.15915494f;
        D -= std::nearbyint(D);
        FreqDestBuffer[K] = float(K) + D * R;
    }
    FreqDestBuffer[0] = 0.0f;
    FreqDestBuffer[Half] = float(Half);
}

bool TFFTBank::Init(int32_t SetOrder, int32_t SetMinOrder, TWAVFormat SetFormat, int32_t Hint, int32_t Flag)
{
    DeInit();
    if (SetOrder <= 0)
        return true;
    // Orders 12 down to 10 give three entries of 4096, 2048 and 1024 points. A minimum above
    // SetOrder still gives one.
    const int32_t Count = std::max(SetOrder - SetMinOrder + 1, 1);
    for (int32_t I = 0; I < Count; ++I) {
        auto Entry = std::make_unique<TFFTBankFFT>();
        Entry->Init(SetOrder - I, SetFormat, Hint, Flag);
        Entry->ValidLength = Entry->Length() / 2 + 1;
        SubFFT.push_back(std::move(Entry));
    }
    // Holds the index of the last entry used, not a number of entries.
    SubFFTCount = Count - 1;
    SubFFT[0]->Overlap = FMode != 0 ? 1 : 0;
    return true;
}

void TFFTBank::DeInit()
{
    SubFFT.clear();
}

void TFFTBank::ComputeWindow(int32_t SetLength, int32_t Mode, float a)
{
    // To change only the window type or parameter, call FreeWindow first, otherwise this test
    // skips the work.
    if (SubFFT.empty() || SubFFT[0]->WindowLength() == SetLength)
        return;
    for (size_t I = 0; I < SubFFT.size(); ++I)
        SubFFT[I]->ComputeWindow(int32_t(uint32_t(SetLength) >> I), Mode, a);
}

void TFFTBank::FreeWindow()
{
    for (auto& Entry : SubFFT)
        Entry->FreeWindow();
}

void TFFTBank::SetMaxStep(int32_t Value)
{
    // Windows shrink with the index, so the first match is the longest that fits. If none fits,
    // the shortest entry stays selected.
    SubFFTCount = int32_t(SubFFT.size()) - 1;
    for (size_t I = 0; I < SubFFT.size(); ++I)
        if (SubFFT[I]->WindowLength() <= Value) {
            SubFFTCount = int32_t(I);
            return;
        }
}

void TFFTBank::ResetValidLengths()
{
    for (auto& Entry : SubFFT)
        Entry->ValidLength = Entry->Length() / 2 + 1;
}

// Split and Count are halved per entry to stay in that entry's own bins: Split 101 becomes 51,
// then 26. An entry is cut only while the band spans more than 3.5 of its bins, and a cut one
// keeps its value until ResetValidLengths.
void TFFTBank::UpdateValidLengths(int32_t Split, float Count)
{
    for (auto& Entry : SubFFT) {
        const int32_t All = Entry->Length() / 2 + 1;
        if (Entry->ValidLength == All && Count > 3.5f)
            Entry->ValidLength = std::min(All, Split);
        if (Split > 0)
            Split = ((Split - 1) >> 1) + 1;
        Count *= 0.5f;
    }
}

void TFFTBank::SetMode(int32_t Value)
{
    FMode = Value;
    if (!SubFFT.empty())
        SubFFT[0]->Overlap = Value != 0 ? 1 : 0;
}

int32_t TFFTBank::TempBufferSize() const
{
    if (SubFFT.empty())
        return 0;
    const int32_t E = RoundUpTo4(Length() * WAVBytesPerSample(SubFFT[0]->Format()));
    int32_t Work = 0;
    for (const auto& Entry : SubFFT)
        Work = std::max(Work, Entry->GetWorkBufferSize());
    // Two blocks for the merge, two for an entry's spectrum and frame, and a last one large enough
    // for the FFT work area.
    return 4 * E + std::max(E, Work);
}

bool TFFTBank::ProcessPowerSpectrum(const float* SourceBuffer, float* DestBuffer, uint8_t* TempBuffer)
{
    const int32_t N0 = Length();
    const int32_t E = RoundUpTo4(N0 * WAVBytesPerSample(SubFFT[0]->Format()));
    auto* T0 = reinterpret_cast<float*>(TempBuffer);
    auto* T1 = reinterpret_cast<float*>(TempBuffer + E);
    uint8_t* EntryTemp = TempBuffer + 2 * E;

    if (IsBufferSilent(SourceBuffer, WindowLength(), 1e-6f)) {
        std::fill(DestBuffer, DestBuffer + N0 / 2 + 1, 0.0f);
        return true;
    }
    const int32_t Centre = WindowLength() >> 1;
    for (int32_t I = SubFFTCount; I >= 0; --I) {
        TFFTBankFFT& Entry = *SubFFT[I];
        const int32_t Half = Entry.Length() / 2;
        float* P = I == 0 ? DestBuffer : T0;
        float* Freq = I == 0 && FMode != 0 ? DestBuffer + N0 / 2 + 1 : nullptr;
        // Windows share one centre: with lengths 1024 and 512 the shorter one starts 256 samples
        // in.
        Entry.ProcessPowerSpectrumEx(SourceBuffer + Centre - (Entry.WindowLength() >> 1), P, Freq, EntryTemp);
        if (I < SubFFTCount) {
            // Below ValidLength the smaller of this entry and the (doubled) shorter one, above it
            // the shorter one alone.
            const int32_t V = std::min(Entry.ValidLength, Half + 1);
            // A steady tone's scaled power is proportional to the window length, so the
            // half-length window shows it at half the value; doubling makes the two comparable
            // before the minimum.
            ippsMulC_32f_I(2.0f, T1, V);
            MinInto(T1, P, V);
            ippsCopy_32f(T1 + V, P + V, Half + 1 - V);
        }
        if (I > 0) {
            // Widen to the next, longer entry's bins: each bin covers two of them.
            T1[0] = P[0];
            // With Half = 2, P[1] fills bins 1 and 2 and P[2] fills bins 3 and 4, exactly the
            // longer entry's range.
            for (int32_t J = 1; J <= Half; ++J)
                T1[2 * J - 1] = T1[2 * J] = P[J];
        }
    }
    return false;
}
