/*
 * Tests the formula wrapper through its public calls: variable binding, bad text, user functions,
 * case-free names and error positions.
 */
#include "platform/parseexpr/ParseExpr.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ParseExpr, EvaluatesWithTheBoundVariable)
{
    double Value = 0.25;
    TParseExpr P;
    P.DefineVariable(u"value", Value);
    P.SetArgumentSeparator(u',');
    // With 0.25 this gives 0.5 + 0.25 = 0.75; with 2, min picks the 1 and the sum is 4 + 1 = 5.
    P.Parse(u"value*2 + min(value, 1)");
    EXPECT_DOUBLE_EQ(P.Evaluate(), 0.75);
    Value = 2; // the binding follows the variable
    EXPECT_DOUBLE_EQ(P.Evaluate(), 5.0);
}

TEST(ParseExpr, BadTextRaises)
{
    double Value = 1;
    TParseExpr P;
    P.DefineVariable(u"value", Value);
    // Parse itself must raise for these, as Evaluate is not called.
    for (const char16_t* Bad : {u"value*", u"(value", u"other+1", u"", u"value**2"})
        EXPECT_THROW(P.Parse(Bad), EParseExprError) << std::string(Bad, Bad + std::char_traits<char16_t>::length(Bad));
}

namespace {
double Twice(double X) { return 2 * X; }
// The median of three: for 1, 3, 2 it is max(1, min(3, 2)) = 2.
double Middle(double A, double B, double C) { return std::max(std::min(A, B), std::min(std::max(A, B), C)); }
int Calls = 0;
double Counter() { return ++Calls; }
} // namespace

TEST(ParseExpr, DefinedFunctionsAndCaseFreeNames)
{
    double Value = 3;
    TParseExpr P;
    P.SetIgnoreCase(true);
    P.DefineVariable(u"Value", Value);
    P.SetArgumentSeparator(u',');
    P.DefineFunction(u"Twice", Twice);
    P.DefineFunction(u"Middle", Middle);
    P.Parse(u"TWICE(vAlUe) + middle(1, VALUE, 2) + 1E1");
    EXPECT_DOUBLE_EQ(P.Evaluate(), 6 + 2 + 10);
}

TEST(ParseExpr, NonConstantFunctionIsCalledOnEveryEvaluation)
{
    TParseExpr P;
    P.DefineFunction(u"counter", Counter, false);
    P.Parse(u"counter()");
    const double First = P.Evaluate();
    // Parse has already called the counter once, so the test compares two evaluations instead of
    // expecting a fixed count.
    EXPECT_EQ(P.Evaluate(), First + 1);
}

TEST(ParseExpr, ErrorsCarryThePosition)
{
    double Value = 1;
    TParseExpr P;
    P.DefineVariable(u"value", Value);
    try {
        P.Parse(u"value+*2");
        FAIL();
    } catch (const EParseExprError& E) {
        // Counted from zero: "value+" fills 0 to 5, so the stray operator stands at 6.
        EXPECT_EQ(E.Pos, 6);
        EXPECT_NE(std::string(E.what()), "");
    }
}
