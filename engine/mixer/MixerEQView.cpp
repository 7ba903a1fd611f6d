/*
 * Turns EQ filter coefficients, frequencies and gains into the curve, positions and texts of a
 * band view. BuildBandFreqTable gives the frequencies at which EQResponseCurve samples the
 * filters, and BandViewX maps a frequency back to a column on the same scale, so both must be
 * given the same N to line up. Nothing is kept between calls.
 */
#include "engine/mixer/MixerEQView.h"

#include "Units/base/Rounding.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

namespace {

constexpr double EQViewLogBase = 151;

std::u16string EQAscii(const char* Text) { return std::u16string(Text, Text + std::char_traits<char>::length(Text)); }

std::string WholeHz(double Freq) { return std::to_string(static_cast<long long>(Round(Freq))) + "Hz"; }

} // namespace

std::vector<float> BuildBandFreqTable(int32_t N)
{
    N = std::max(N, 1);
    std::vector<float> Table(size_t(N) + 1);
    for (int32_t I = 0; I <= N; ++I)
        Table[size_t(I)] = float((std::pow(EQViewLogBase, double(I) / N) - 1) * 19990 / 150 + 10);
    return Table;
}

double BandViewX(double Freq, int32_t N)
{
    // Inverse of the table's formula: 20000 Hz gives log(151) / log(151), so N. Frequencies below
    // 10 Hz are clamped to column 0.
    return N * std::log(std::max(Freq - 10, 0.0) * 150 / 19990 + 1) / std::log(EQViewLogBase);
}

double BiquadPowerResponse(const TFilterExParams& F, double Freq, double SampleRate)
{
    const std::complex<double> Z1 = std::polar(1.0, -2 * M_PI * Freq / SampleRate), Z2 = Z1 * Z1;
    const std::complex<double> H = (F.b0 + F.b1 * Z1 + F.b2 * Z2) / (1.0 + F.a1 * Z1 + F.a2 * Z2);
    // The norm is the squared magnitude, which is why the dB conversion uses 10 and not 20.
    return std::norm(H);
}

void EQResponseCurve(const TEQViewBands& Bands, const std::vector<float>& Table, double SampleRate, int32_t Only,
                     std::vector<float>& DB)
{
    const size_t Columns = Table.empty() ? 0 : Table.size() - 1;
    DB.assign(Columns, 0.0f);
    for (size_t I = 0; I < Columns; ++I) {
        double Power = 1;
        for (int32_t B = 0; B < int32_t(Bands.size()); ++B)
            if (Bands[size_t(B)].Active && (Only < 0 || Only == B))
                Power *= BiquadPowerResponse(Bands[size_t(B)].Filter, Table[I], SampleRate);
        // The floor keeps the logarithm finite where the response is zero; it shows as -300 dB.
        DB[I] = float(10 * std::log10(std::max(Power, 1e-30)));
    }
}

int32_t NearestEQBand(double X, const std::array<double, 3>& HandleX)
{
    int32_t Best = 0;
    for (int32_t B = 1; B < 3; ++B)
        if (std::abs(X - HandleX[size_t(B)]) < std::abs(X - HandleX[size_t(Best)]))
            Best = B;
    return Best;
}

std::u16string EQBandLabel(double Freq, double GainDB)
{
    char Text[48];
    if (Freq < 1000)
        std::snprintf(Text, sizeof Text, "%s %.1f", WholeHz(Freq).c_str(), GainDB);
    else
        std::snprintf(Text, sizeof Text, "%.1fk %.1f", Freq / 1000, GainDB);
    return EQAscii(Text);
}

std::u16string EQBandHint(int32_t Band, double Freq)
{
    return u"^d^^Tweak band " + EQAscii(std::to_string(Band + 1).c_str()) + u"^" + EQAscii(WholeHz(Freq).c_str());
}
