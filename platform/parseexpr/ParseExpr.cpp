#include "platform/parseexpr/ParseExpr.h"

#include <muParser.h>

#include "platform/win/CodePage.h"

struct TParseExpr::TImpl {
    mu::Parser Parser;
};

namespace {

template <class F> auto ParserGuarded(F Call)
{
    try {
        return Call();
    } catch (const mu::Parser::exception_type& E) {
        throw EParseExprError(E.GetMsg());
    }
}

} // namespace

TParseExpr::TParseExpr() : FImpl(std::make_unique<TImpl>()) {}
TParseExpr::~TParseExpr() = default;

void TParseExpr::DefineVariable(const std::u16string& Name, double& Value)
{
    ParserGuarded([&] {
        FImpl->Parser.DefineVar(Utf16ToUtf8(Name), &Value);
        return 0;
    });
}

void TParseExpr::SetArgumentSeparator(char16_t Separator)
{
    if (Separator > 0x7F)
        throw EParseExprError("The argument separator must be a plain character.");
    FImpl->Parser.SetArgSep(char(Separator));
}

void TParseExpr::Parse(const std::u16string& Text)
{
    // muparser checks the syntax lazily; evaluating once here reports bad text at parse time.
    ParserGuarded([&] {
        FImpl->Parser.SetExpr(Utf16ToUtf8(Text));
        return FImpl->Parser.Eval();
    });
}

double TParseExpr::Evaluate()
{
    return ParserGuarded([&] { return FImpl->Parser.Eval(); });
}
