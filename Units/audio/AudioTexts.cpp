/*
 * Turns levels, pans and pitches into short UTF-16 display strings. The decimal texts go through
 * FixedText, which rounds on the printed decimal digits rather than on the binary value; the
 * percentages go through Round instead. Text is built as plain ASCII and widened as the last step.
 * Nothing here keeps state, so calls are independent.
 */
#include "Units/audio/AudioTexts.h"

#include "Units/base/Rounding.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

// Copies one char to one UTF-16 unit, which is right for ASCII and would garble multi-byte text.
std::u16string Widen(const std::string& S) { return std::u16string(S.begin(), S.end()); }

// X with Digits decimals: X is first taken to 15 significant digits, which are then rounded
// half up, so that 1.005 shows as 1.01 as its decimal form suggests.
std::string FixedText(double X, int Digits)
{
    if (std::isnan(X))
        return "NAN";
    if (std::isinf(X))
        return X < 0 ? "-INF" : "INF";
    char Buf[64];
    auto R = std::to_chars(Buf, Buf + sizeof Buf, X, std::chars_format::scientific, 14);
    std::string Sci(Buf, R.ptr);
    const bool Negative = Sci[0] == '-';
    if (Negative)
        Sci.erase(0, 1);
    const size_t E = Sci.find('e');
    const int Exp = std::atoi(Sci.c_str() + E + 1);
    // With 1.005 and two decimals, Mantissa is 100500000000000 and Exp 0. Three digits stay, the
    // next is 5, so 100 becomes 101 and the result is 1.01.
    std::string Mantissa = Sci.substr(0, 1) + Sci.substr(2, E - 2);  // 15 digits, value d.ddd x 10^Exp
    // From 10^15 up, the 15 digits hold no decimals, so the general format takes over and gives
    // texts such as 1e+15.
    if (Exp >= 15) {
        R = std::to_chars(Buf, Buf + sizeof Buf, X, std::chars_format::general, 15);
        return std::string(Buf, R.ptr);
    }
    // Digits as an integer string scaled by 10^Digits, rounded half up at the cut.
    std::string Scaled;
    const int IntDigits = Exp + 1 + Digits;  // how many mantissa digits stay
    // The value is under a tenth of the last decimal and cannot round up. At exactly 0 no digit
    // stays, yet the first one may still round up: 0.005 gives 0.01.
    if (IntDigits < 0) {
        Scaled = "0";
    } else {
        std::string Kept = Mantissa.substr(0, size_t(std::min<int>(IntDigits, 15)));
        while (int(Kept.size()) < IntDigits)
            Kept += '0';
        if (IntDigits < 15 && Mantissa[size_t(IntDigits)] >= '5') {
            int i = int(Kept.size()) - 1;
            // Carries through trailing nines; 9.999 goes from 999 to 000, then gets a leading 1
            // and shows as 10.00.
            for (; i >= 0 && Kept[size_t(i)] == '9'; i--)
                Kept[size_t(i)] = '0';
            if (i < 0)
                Kept.insert(Kept.begin(), '1');
            else
                Kept[size_t(i)]++;
        }
        Scaled = Kept.empty() ? "0" : Kept;
    }
    while (int(Scaled.size()) <= Digits)
        Scaled.insert(Scaled.begin(), '0');
    std::string Out = Scaled.substr(0, Scaled.size() - size_t(Digits));
    if (Digits > 0)
        Out += '.' + Scaled.substr(Scaled.size() - size_t(Digits));
    // Keeps a small negative value such as -0.001 from showing as -0.00.
    const bool AllZero = Scaled.find_first_not_of('0') == std::string::npos;
    return Negative && !AllZero ? '-' + Out : Out;
}

std::u16string PercentWithSide(double X, const char* Zero, const char* Positive, const char* Negative)
{
    const int64_t R = Round(X * 100);
    if (R == 0)
        return Widen(Zero);
    return Widen(std::to_string(std::llabs(R)) + "% " + (R > 0 ? Positive : Negative));
}

} // namespace

std::u16string BalanceToText(double X) { return PercentWithSide(X, "Centered", "right", "left"); }

std::u16string SeparationToText(double X) { return PercentWithSide(X, "Original", "merged", "separated"); }

std::u16string VolToDBText(double V)
{
    const double DB = V == 0 ? -INFINITY : 20 * std::log10(std::fabs(V));
    return Widen(FixedText(DB, 2) + "dB  " + FixedText(V, 2));
}

std::u16string DBToText(double D)
{
    // Same as 10^(D/20).
    return Widen(FixedText(D, 2) + "dB  " + FixedText(std::exp(D * std::log(10.0) * 0.05), 2));
}

std::u16string FloatToPercentText(double X) { return Widen(std::to_string(Round(X * 100)) + "%"); }

std::u16string PitchToText(double X, int32_t Unit, int32_t Digits)
{
    static const char* const Units[] = {" octave", " semitone", " cent", " Hz"};
    std::string S = (X >= 0 ? "+" : "") + FixedText(X, Digits);
    if (Unit >= -1 && Unit <= 2)
        S += Units[Unit + 1];
    if (std::fabs(X) > 1 && Unit < 2)
        S += 's';
    return Widen(S);
}
