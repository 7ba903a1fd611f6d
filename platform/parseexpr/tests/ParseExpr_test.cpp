#include "platform/parseexpr/ParseExpr.h"

#include <gtest/gtest.h>

TEST(ParseExpr, EvaluatesWithTheBoundVariable)
{
    double Value = 0.25;
    TParseExpr P;
    P.DefineVariable(u"value", Value);
    P.SetArgumentSeparator(u',');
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
    for (const char16_t* Bad : {u"value*", u"(value", u"other+1", u"", u"value**2"})
        EXPECT_THROW(P.Parse(Bad), EParseExprError) << std::string(Bad, Bad + std::char_traits<char16_t>::length(Bad));
}
