/*
 * Checks a bank of FFTs whose lengths halve from one entry to the next: how the entries are built,
 * how long their windows are, how many bins each one contributes and how their spectra are merged.
 * A bank is set up with Init, then ComputeWindow, and the buffers are sized from InputLength and
 * TempBufferSize after that. The expected spectra come from silence, from sines of known
 * frequency, or from running the entries one by one.
 */
#include "Units/audio/FFTBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

// Cycles counts the periods that fit in Period samples, not in Length, so asking for 1025 samples
// with a Period of 1024 simply continues the same sine by one sample.
std::vector<float> SineValues(int32_t Length, double Cycles, int32_t Period)
{
    std::vector<float> V(Length);
    for (int32_t I = 0; I < Length; ++I)
        V[I] = float(std::sin(2 * std::numbers::pi * Cycles * I / Period));
    return V;
}

} // namespace

TEST(FFTBank, InitBuildsHalvingEntries)
{
    TFFTBank Bank;
    EXPECT_TRUE(Bank.Init(10, 7, WF_32F, 1, 8));
    ASSERT_EQ(Bank.SubFFT.size(), 4u);
    // SubFFTCount is the index of the last entry in use, not the number of entries: orders 10, 9,
    // 8 and 7 make four entries and a count of 3.
    EXPECT_EQ(Bank.SubFFTCount, 3);
    for (int32_t I = 0; I < 4; ++I) {
        EXPECT_EQ(Bank.SubFFT[I]->Order(), 10 - I);
        // A real FFT of N points has N / 2 + 1 bins, so the entries start with 513, 257, 129 and
        // 65 valid bins.
        EXPECT_EQ(Bank.SubFFT[I]->ValidLength, (1024 >> I) / 2 + 1);
    }
    // A smallest order above the largest still leaves one entry, while order 0 leaves none and is
    // no failure.
    EXPECT_TRUE(Bank.Init(6, 9, WF_32F, 1, 8));
    EXPECT_EQ(Bank.SubFFT.size(), 1u);
    EXPECT_TRUE(Bank.Init(0, 0, WF_32F, 1, 8));
    EXPECT_TRUE(Bank.SubFFT.empty());
}

TEST(FFTBank, WindowsStepAndValidLengths)
{
    TFFTBank Bank;
    Bank.Init(10, 8, WF_32F, 1, 8);
    Bank.ComputeWindow(1000, 2, 0.0f);
    EXPECT_EQ(Bank.SubFFT[1]->WindowLength(), 500);
    EXPECT_EQ(Bank.SubFFT[2]->WindowLength(), 250);
    // The same length with another type keeps the old window until FreeWindow.
    const double Gain = Bank.SubFFT[0]->WindowGain();
    Bank.ComputeWindow(1000, 3, 0.0f);
    EXPECT_EQ(Bank.SubFFT[0]->WindowGain(), Gain);
    Bank.FreeWindow();
    EXPECT_EQ(Bank.SubFFT[0]->WindowLength(), -1);
    Bank.ComputeWindow(1000, 3, 0.0f);
    EXPECT_NE(Bank.SubFFT[0]->WindowGain(), Gain);

    // The count is the first entry whose window is no longer than the step, held at the last
    // entry. With windows of 1000, 500 and 250, a step of 999 needs entry 1, and a step of 10
    // stops at entry 2.
    const struct { int32_t Step, Count; } Steps[] = {{2000, 0}, {1000, 0}, {999, 1}, {250, 2}, {10, 2}};
    for (const auto& S : Steps) {
        Bank.SetMaxStep(S.Step);
        EXPECT_EQ(Bank.SubFFTCount, S.Count) << S.Step;
    }

    // Split 100 at a band 8 bins wide: entry 0 takes 100, entry 1 (4 bins) 50, entry 2 (2 bins)
    // stays whole; a later call never raises a length already set.
    Bank.UpdateValidLengths(100, 8.0f);
    EXPECT_EQ(Bank.SubFFT[0]->ValidLength, 100);
    EXPECT_EQ(Bank.SubFFT[1]->ValidLength, 50);
    EXPECT_EQ(Bank.SubFFT[2]->ValidLength, 129);
    Bank.UpdateValidLengths(300, 100.0f);
    EXPECT_EQ(Bank.SubFFT[0]->ValidLength, 100);
    // 300 bins of entry 0 cover the same frequencies as 300 / 4 = 75 bins of entry 2, which is
    // lower than its 129 and so is taken.
    EXPECT_EQ(Bank.SubFFT[2]->ValidLength, 75);
    Bank.ResetValidLengths();
    EXPECT_EQ(Bank.SubFFT[0]->ValidLength, 513);
}

TEST(FFTBank, SilentInputGivesZerosAndTrue)
{
    TFFTBank Bank;
    Bank.Init(8, 6, WF_32F, 1, 8);
    Bank.ComputeWindow(256, 2, 0.0f);
    // The source is very quiet rather than zero, and Dest starts at 5, so the test fails if the
    // silent path skips writing the output.
    std::vector<float> Source(Bank.InputLength(), 1e-7f), Dest(129, 5.0f);
    std::vector<uint8_t> Temp(Bank.TempBufferSize());
    EXPECT_TRUE(Bank.ProcessPowerSpectrum(Source.data(), Dest.data(), Temp.data()));
    EXPECT_EQ(Dest, std::vector<float>(129, 0.0f));
}

TEST(FFTBank, SineShowsAtItsBinWithItsTrueFrequency)
{
    TFFTBank Bank;
    Bank.Init(10, 10, WF_32F, 1, 8);
    Bank.SetMode(1);
    Bank.ComputeWindow(1024, 2, 0.0f);
    ASSERT_EQ(Bank.InputLength(), 1025);
    const std::vector<float> Source = SineValues(Bank.InputLength(), 40.3, 1024);
    // In this mode the output has two halves of 513 values: the power of each bin, then the
    // measured frequency of each bin in units of bins.
    std::vector<float> Dest(2 * 513);
    std::vector<uint8_t> Temp(Bank.TempBufferSize());
    EXPECT_FALSE(Bank.ProcessPowerSpectrum(Source.data(), Dest.data(), Temp.data()));
    const auto Peak = std::max_element(Dest.begin(), Dest.begin() + 513) - Dest.begin();
    EXPECT_EQ(Peak, 40);
    // Power of a unit sine through the normalised window: about WindowLength / 4.
    EXPECT_NEAR(Dest[40] / (1024 / 4.0), 0.8, 0.2);
    // The bins beside the peak are fed by the same sine, so all three must report 40.3 and not
    // their own number.
    for (int32_t K = 39; K <= 41; ++K)
        EXPECT_NEAR(Dest[513 + K], 40.3, 0.02) << K;
    EXPECT_EQ(Dest[513], 0.0f);
    EXPECT_EQ(Dest[513 + 512], 512.0f);
}

TEST(FFTBank, MergeTakesShorterEntryAboveValidLength)
{
    TFFTBank Bank;
    Bank.Init(9, 8, WF_32F, 1, 8);
    Bank.ComputeWindow(512, 2, 0.0f);
    Bank.UpdateValidLengths(60, 8.0f); // entry 0 keeps 60 bins, entry 1 all
    ASSERT_EQ(Bank.SubFFT[0]->ValidLength, 60);
    std::vector<float> Source = SineValues(Bank.InputLength(), 20.0, 512);
    const std::vector<float> High = SineValues(Bank.InputLength(), 150.5, 512);
    // The high sine grows along the source, so the two window lengths see different levels and a
    // merge from the wrong entry shows.
    for (size_t I = 0; I < Source.size(); ++I)
        Source[I] += 0.5f * High[I] * float(I) / 512.0f;
    std::vector<uint8_t> Temp(Bank.TempBufferSize());
    std::vector<float> Dest(257);
    Bank.ProcessPowerSpectrum(Source.data(), Dest.data(), Temp.data());

    // Each entry on its own, the short one centred on the long one's window.
    std::vector<float> Long(257), Short(129);
    std::vector<uint8_t> Scratch(Bank.TempBufferSize());
    Bank.SubFFT[0]->ProcessPowerSpectrumEx(Source.data(), Long.data(), nullptr, Scratch.data());
    // The long window's centre is at 256 and half the short one is 128, so the short one starts at
    // sample 128.
    Bank.SubFFT[1]->ProcessPowerSpectrumEx(Source.data() + 256 - 128, Short.data(), nullptr, Scratch.data());
    // Maps a bin of the long entry to one of the short entry, which has half as many: bins 1 and 2
    // read 1, bins 3 and 4 read 2, and bin 256 reads 128.
    auto Widened = [&](int32_t K) { return K == 0 ? Short[0] : Short[(K + 1) / 2]; };
    for (int32_t K = 0; K < 257; ++K) {
        // Below the valid length the long entry counts, but at no more than twice the short one's
        // power; from bin 60 on the short entry stands alone.
        const float Expected = K < 60 ? std::min(Long[K], 2.0f * Widened(K)) : Widened(K);
        ASSERT_FLOAT_EQ(Dest[K], Expected) << K;
    }
}
