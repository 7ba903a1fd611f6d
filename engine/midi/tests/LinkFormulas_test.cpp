/*
 * Compiles formula texts, evaluates them and compares the results with known values, then checks
 * the rules around that: sharing, failing and error reports. A text goes through
 * CompileLinkFormula, which gives a counted formula or null, then through EvaluateLinkFormula or
 * MapLinkValue, and is given back with ReleaseLinkFormula. Null is also the normal result for a
 * text that is just the input, and evaluating callers must then get their value back unchanged.
 * Equal texts share one formula, so each successful compile needs its own release.
 */
#include "engine/midi/LinkFormulas.h"

#include "engine/channels/ControllerValues.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Declared before the include below, whose PresetGoldens table is made of these entries: a text,
// an input and the result expected for it.
struct TFormulaGolden {
    const char16_t* Text;
    float X;
    double Y;
};
#include "engine/midi/tests/data/LinkFormulaGoldens.inc"

// Cuts each character to one byte, which is enough for the ASCII texts shown in failure messages.
std::string Narrow(const std::u16string& S) { return std::string(S.begin(), S.end()); }

// A compiled formula released at the end of the scope.
class TCompiled {
public:
    explicit TCompiled(const std::u16string& Text) : F(CompileLinkFormula(Text, Message, Pos)) {}
    ~TCompiled() { ReleaseLinkFormula(F); }
    // A copy would release the same reference twice.
    TCompiled(const TCompiled&) = delete;
    TCompiled& operator=(const TCompiled&) = delete;
    // Message and Pos are declared before F, so they are set up before the compile writes to them.
    // Placed after F, their start values would overwrite its results. The odd start values show
    // whether the compile wrote anything.
    std::u16string Message = u"untouched";
    int32_t Pos = -5;
    TFormulaEval* F;
};

class TCountingHint : public TLinkFormulaErrorHint {
public:
    TCountingHint() { SetLinkFormulaErrorHint(this); }
    ~TCountingHint() override { RemoveLinkFormulaErrorHint(this); }
    void LinkFormulaFailed() override { ++Count; }
    int Count = 0;
};

} // namespace

TEST(LinkFormulas, PresetsMatchTheirDefinitions)
{
    for (const TFormulaGolden& G : PresetGoldens) {
        TCompiled C(G.Text);
        // A preset that is just the input compiles to null, so there is nothing to evaluate.
        if (!IsCustomLinkFormula(G.Text)) {
            EXPECT_EQ(C.F, nullptr);
            continue;
        }
        ASSERT_NE(C.F, nullptr) << Narrow(G.Text) << ": " << Narrow(C.Message);
        EXPECT_NEAR(EvaluateLinkFormula(C.F, G.X), G.Y, 1e-6) << Narrow(G.Text) << " at " << G.X;
    }
}

TEST(LinkFormulas, FunctionsAtTheirEdges)
{
    // Round takes halves to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. Int
    // cuts towards zero. CoSec(0) and Sec(0) both give 1, so the zero sine doesn't fail the
    // formula. Tension with 10 and -10 mirrors around the middle: 0.7683 + 0.2317 = 1. A true
    // comparison counts as 1, so 2^3+(1<2) is 9.
    const struct {
        const char16_t* Text;
        double Y;
    } Cases[] = {
        {u"CoSec(0)", 1},       {u"Sec(0)", 1},           {u"CoSec(Input+0.5)", 1 / std::sin(0.5)},
        {u"Round(0.5)", 0},     {u"Round(1.5)", 2},       {u"Round(2.5)", 2},
        {u"Round(-0.5)", 0},    {u"Int(-1.5)", -1},       {u"Frac(-1.25)", -0.25},
        {u"Ceil(0.2)", 1},      {u"Ceil(-0.2)", 0},       {u"Min(2,3)+Max(2,3)", 5},
        {u"IfE(2,2)", 1},       {u"IfE(2,3)", 0},         {u"IfL(2,3)", 1},
        {u"IfL(3,3)", 0},       {u"IfG(3,2)", 1},         {u"IfLE(3,3)", 1},
        {u"IfGE(2,3)", 0},      {u"Case(1,2,3)", 2},      {u"Case(0.5,2,3)", 3},
        {u"Sum(2,3)", 5},       {u"Neg(2)", -2},          {u"Log2(8)", 3},
        {u"Tg(0.5)", std::tan(0.5)}, {u"CTg(0.5)", 1 / std::tan(0.5)}, {u"ArcTg(1)", std::atan(1.0)},
        {u"Tension(0.5,10)", 0.7683375120162964}, {u"Tension(0.5,-10)", 0.23166248798370362},
        {u"Tension(0,10)", 0}, {u"Tension(1,10)", 1}, {u"Tension(0,-10)", 0}, {u"Tension(1,-10)", 1},
        {u"Tension(0.3,0)", 0.3}, {u"Tension(0.25,3)", 0.39052430788675946},
        {u"Tension(0.75,-0.5)", 0.7108060121536255}, {u"tension(INPUT,10)", 0},
        {u"2^3+(1<2)", 9},
    };
    for (const auto& Case : Cases) {
        TCompiled C(Case.Text);
        ASSERT_NE(C.F, nullptr) << Narrow(Case.Text) << ": " << Narrow(C.Message);
        // The input is 0, so a row with Input+0.5 is evaluated at 0.5.
        EXPECT_NEAR(EvaluateLinkFormula(C.F, 0), Case.Y, 1e-6) << Narrow(Case.Text);
    }
}

TEST(LinkFormulas, RandomSources)
{
    TCompiled Seeded(u"SeededRand(Input*1000)");
    EXPECT_EQ(EvaluateLinkFormula(Seeded.F, 0.25f), EvaluateLinkFormula(Seeded.F, 0.25f));
    TCompiled Random(u"Rand()");
    float Previous = -1;
    bool Changed = false;
    for (int I = 0; I < 8; ++I) {
        const float R = EvaluateLinkFormula(Random.F, 0);
        EXPECT_GE(R, 0);
        EXPECT_LT(R, 1);
        // The start value of -1 keeps the first draw from being compared with nothing. One
        // differing pair among eight draws is enough.
        Changed |= Previous >= 0 && R != Previous;
        Previous = R;
    }
    EXPECT_TRUE(Changed) << "a random formula must not be folded into a constant";
}

TEST(LinkFormulas, EqualTextsShareOneFormulaWhateverTheirCase)
{
    TFormulaEval* Upper = CompileLinkFormula(u"INPUT*2");
    TFormulaEval* Lower = CompileLinkFormula(u"input*2");
    ASSERT_NE(Upper, nullptr);
    EXPECT_EQ(Upper, Lower);
    // RefCount counts the holders beyond the first, so two holders make 1. A release sets the
    // caller's pointer to null, and the formula lives on for the other holder.
    EXPECT_EQ(Upper->RefCount, 1);
    ReleaseLinkFormula(Upper);
    EXPECT_EQ(Upper, nullptr);
    EXPECT_EQ(EvaluateLinkFormula(Lower, 0.25f), 0.5f);
    // Link values run from 0 to 65536 for 0 to 1. Doubling 40000 gives 80000, which is held at
    // 65536; 16384 stands for 0.25 and gives 32768.
    EXPECT_EQ(MapLinkValue(Lower, 40000), 65536);
    EXPECT_EQ(MapLinkValue(Lower, 16384), 32768);
    ReleaseLinkFormula(Lower);
    TCompiled Fresh(u"Input*2");
    EXPECT_EQ(Fresh.F->RefCount, 0);
}

TEST(LinkFormulas, InputAloneIsNoFormula)
{
    for (const char16_t* Text : {u"input", u"INPUT", u"Input", u""}) {
        TCompiled C(Text);
        EXPECT_EQ(C.F, nullptr);
        EXPECT_EQ(C.Message, u"untouched");
        EXPECT_EQ(C.Pos, -5);
        // With no formula the value passes through unchanged.
        EXPECT_EQ(MapLinkValue(C.F, 40000), 40000);
    }
    TCompiled Ok(u"1-Input");
    EXPECT_EQ(Ok.Message, u"Compiled ok.");
    EXPECT_EQ(Ok.Pos, -1);
}

TEST(LinkFormulas, RunTimeFailureDisablesTheFormulaWithOneHint)
{
    TCountingHint Hint;
    TCompiled C(u"1/(Input-0.5)");
    ASSERT_NE(C.F, nullptr);
    EXPECT_FLOAT_EQ(EvaluateLinkFormula(C.F, 1), 2);
    // The division by zero makes the evaluation return its input and marks the formula invalid.
    // From then on the input comes back: 1 gives 1, not the 2 it gave before. The hint comes at
    // the failure, not at each later call.
    EXPECT_EQ(EvaluateLinkFormula(C.F, 0.5f), 0.5f);
    EXPECT_FALSE(C.F->Valid);
    EXPECT_EQ(EvaluateLinkFormula(C.F, 1), 1) << "a failed formula stays passive";
    EXPECT_EQ(Hint.Count, 1);
    // Compiling the text again brings it back.
    TFormulaEval* Again = CompileLinkFormula(u"1/(input-0.5)");
    // The new compile finds the shared formula and makes it valid again for C as well.
    EXPECT_EQ(Again, C.F);
    EXPECT_FLOAT_EQ(EvaluateLinkFormula(C.F, 1), 2);
    ReleaseLinkFormula(Again);
}

TEST(LinkFormulas, SyntaxErrorsSayWhatAndWhere)
{
    const struct {
        const char16_t* Text;
        int32_t Pos;
    } Cases[] = {{u"Input+*2", 6}, {u"(Input", 6}, {u"Frob(Input)", 0}, {u"Min(Input)", 9}};
    // Positions count from 0 and point at what stopped the parser: the "*" at 6, the end of
    // "(Input" at 6, the unknown name at 0, and the bracket at 9 where Min still needs a second
    // argument.
    for (const auto& Case : Cases) {
        TCompiled C(Case.Text);
        EXPECT_EQ(C.F, nullptr) << Narrow(Case.Text);
        EXPECT_NE(C.Message, u"Compiled ok.");
        EXPECT_FALSE(C.Message.empty());
        EXPECT_EQ(C.Pos, Case.Pos) << Narrow(Case.Text) << ": " << Narrow(C.Message);
    }
}

TEST(LinkFormulas, EvaluationAllocatesNothing)
{
    // Compiled before the trap is set, since building a formula may allocate. Rand()*0 brings the
    // random source into the evaluation without changing the result.
    TCompiled C(u"Tension(Input,10)+Rand()*0");
    ASSERT_NE(C.F, nullptr);
    float Y = 0;
    {
        vntest::AudioThreadScope Audio;
        Y = EvaluateLinkFormula(C.F, 0.5f);
    }
    EXPECT_NEAR(Y, 0.7683375, 1e-6);
}
