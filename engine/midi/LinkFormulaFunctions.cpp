/*
 * Supplies the named functions for link formulas and registers them with a parser. Most are thin
 * wrappers with the plain double signatures that DefineFunction is given. Conditions return
 * exactly 1 or 0, which is what Case tests for, so the two combine as in Case(IfG(Input,0.5),1,0).
 */
#include "engine/midi/LinkFormulaFunctions.h"

#include "Units/base/AllTools_Arith.h"
#include "Units/base/Rounding.h"
#include "platform/parseexpr/ParseExpr.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

namespace {

// Formulas run on the audio thread too: a lock-free generator that never allocates.
double UniformRandom()
{
    static std::atomic<uint64_t> State{0x9E3779B97F4A7C15ull};
    // fetch_add returns the old state, so the step is added once more to get the new one. Each
    // call thus mixes a state of its own even when threads collide, and relaxed order is enough
    // because no other data depends on the counter.
    uint64_t Z = State.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed) + 0x9E3779B97F4A7C15ull;
    Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
    Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
    Z ^= Z >> 31;
    // The upper 53 bits fill a double's mantissa exactly, giving 0 up to but not including 1.
    return double(Z >> 11) * 0x1p-53;
}

double SeededRandom(double X) { return HashRandom(X); }
double Smaller(double A, double B) { return std::min(A, B); }
double Larger(double A, double B) { return std::max(A, B); }
double IntegerPart(double X) { return std::trunc(X); }
double RoundedEven(double X) { return double(Round(X)); }
// Truncation goes towards zero, so the result keeps the sign: -1.25 gives -0.25.
double FractionalPart(double X) { return X - std::trunc(X); }
double Ceiling(double X) { return std::ceil(X); }
double IfEqual(double A, double B) { return A == B ? 1 : 0; }
double IfLess(double A, double B) { return A < B ? 1 : 0; }
double IfGreater(double A, double B) { return A > B ? 1 : 0; }
double IfLessOrEqual(double A, double B) { return A <= B ? 1 : 0; }
double IfGreaterOrEqual(double A, double B) { return A >= B ? 1 : 0; }
// Only an exact 1 selects A; any other value, 0.999 included, selects B.
double CaseOf(double Test, double A, double B) { return Test == 1 ? A : B; }
double SumOfTwo(double A, double B) { return A + B; }
double Negated(double X) { return -X; }
double BaseTwoLog(double X) { return std::log2(X); }
double Tangent(double X) { return std::tan(X); }
double Cotangent(double X) { return 1 / std::tan(X); }
double ArcTangent(double X) { return std::atan(X); }
double Secant(double X)
{
    const double C = std::cos(X);
    return C == 0 ? 1 : 1 / C;
}
double Cosecant(double X)
{
    const double S = std::sin(X);
    // At a sine of exactly zero, as for X = 0, the result is 1 instead of a division by zero.
    return S == 0 ? 1 : 1 / S;
}

} // namespace

double Tension(double X, double T)
{
    // Zero tension is the straight line and would divide by zero below.
    if (T == 0)
        return X;
    const double Steps = float(T);
    if (T > 0) {
        // With T = 10 and X = 0.5, Bent is the square root of 11 less 1, about 2.317, and the
        // result is about 0.768. X = 0 makes Bent equal Steps and gives 0; X = 1 makes it 0 and
        // gives 1.
        const double Bent = float(std::exp(double(float(1 - X)) * std::log(Steps + 1)) - 1);
        return (Steps - Bent) / Steps;
    }
    // The mirror case: T = -10 and X = 0.5 give 2.317 / 10, about 0.232.
    const double Bent = float(std::exp(double(float(X)) * std::log(1 - Steps)) - 1);
    return Bent / -Steps;
}

void DefineLinkFormulaFunctions(TParseExpr& P)
{
    P.DefineFunction(u"Rand", UniformRandom, false);
    P.DefineFunction(u"SeededRand", SeededRandom);
    P.DefineFunction(u"Min", Smaller);
    P.DefineFunction(u"Max", Larger);
    P.DefineFunction(u"Int", IntegerPart);
    P.DefineFunction(u"Round", RoundedEven);
    P.DefineFunction(u"Frac", FractionalPart);
    P.DefineFunction(u"Ceil", Ceiling);
    P.DefineFunction(u"IfE", IfEqual);
    P.DefineFunction(u"IfL", IfLess);
    P.DefineFunction(u"IfG", IfGreater);
    P.DefineFunction(u"IfLE", IfLessOrEqual);
    P.DefineFunction(u"IfGE", IfGreaterOrEqual);
    P.DefineFunction(u"Case", CaseOf);
    P.DefineFunction(u"Sum", SumOfTwo);
    P.DefineFunction(u"Neg", Negated);
    P.DefineFunction(u"Log2", BaseTwoLog);
    P.DefineFunction(u"Tg", Tangent);
    P.DefineFunction(u"CTg", Cotangent);
    P.DefineFunction(u"ArcTg", ArcTangent);
    P.DefineFunction(u"Sec", Secant);
    P.DefineFunction(u"CoSec", Cosecant);
    P.DefineFunction(u"Tension", static_cast<TParseExpr::TFunction2>(Tension));
}
