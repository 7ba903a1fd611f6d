/*
 * Wraps a muparser parser: names and formula text come in as UTF-16, and the parser's exceptions
 * leave as EParseExprError. A definition and the text of a formula pass through the same NameKey
 * before the conversion to UTF-8, so both meet in one spelling. The case setting is read anew on
 * each call; changing it between a definition and Parse could leave a name unfound.
 */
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
        throw EParseExprError(E.GetMsg(), E.GetPos());
    }
}

// Names in lower case; numbers (with their exponent letters) as they stand.
std::u16string LowerCaseNames(std::u16string Text)
{
    auto IsDigit = [](char16_t C) { return C >= u'0' && C <= u'9'; };
    auto IsNameChar = [&](char16_t C) { return IsDigit(C) || C == u'_' || C == u'.' || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); };
    for (size_t I = 0; I < Text.size();) {
        if (!IsNameChar(Text[I])) {
            ++I;
            continue;
        }
        // The first character decides for the whole run: 1E1 and .5E3 stay as they are, while X2E
        // becomes x2e.
        const bool Number = IsDigit(Text[I]) || Text[I] == u'.';
        for (; I < Text.size() && IsNameChar(Text[I]); ++I)
            if (!Number && Text[I] >= u'A' && Text[I] <= u'Z')
                Text[I] = char16_t(Text[I] - u'A' + u'a');
    }
    return Text;
}

} // namespace

TParseExpr::TParseExpr() : FImpl(std::make_unique<TImpl>()) {}
TParseExpr::~TParseExpr() = default;

void TParseExpr::DefineVariable(const std::u16string& Name, double& Value)
{
    ParserGuarded([&] {
        // The parser keeps the address, so Value must outlive the evaluations that use it.
        FImpl->Parser.DefineVar(Utf16ToUtf8(NameKey(Name)), &Value);
        return 0;
    });
}

void TParseExpr::SetArgumentSeparator(char16_t Separator)
{
    // Keeps the cast to char below lossless; a larger code would be cut to a different byte.
    if (Separator > 0x7F)
        throw EParseExprError("The argument separator must be a plain character.");
    FImpl->Parser.SetArgSep(char(Separator));
}

void TParseExpr::DefineFunction(const std::u16string& Name, double (*Function)(), bool Constant)
{
    AddFunction(Name, Function, Constant);
}

void TParseExpr::DefineFunction(const std::u16string& Name, TFunction1 Function) { AddFunction(Name, Function, true); }
void TParseExpr::DefineFunction(const std::u16string& Name, TFunction2 Function) { AddFunction(Name, Function, true); }
void TParseExpr::DefineFunction(const std::u16string& Name, TFunction3 Function) { AddFunction(Name, Function, true); }

template <class F> void TParseExpr::AddFunction(const std::u16string& Name, F Function, bool Constant)
{
    ParserGuarded([&] {
        FImpl->Parser.DefineFun(Utf16ToUtf8(NameKey(Name)), Function, Constant);
        return 0;
    });
}

std::u16string TParseExpr::NameKey(const std::u16string& Name) const
{
    return FIgnoreCase ? LowerCaseNames(Name) : Name;
}

void TParseExpr::Parse(const std::u16string& Text)
{
    // muparser checks the syntax lazily; evaluating once here reports bad text at parse time.
    ParserGuarded([&] {
        FImpl->Parser.SetExpr(Utf16ToUtf8(NameKey(Text)));
        // This trial run reads the variables' current values and calls non-constant functions too,
        // so a counter or random source has already advanced once before the first Evaluate.
        return FImpl->Parser.Eval();
    });
}

double TParseExpr::Evaluate()
{
    return ParserGuarded([&] { return FImpl->Parser.Eval(); });
}
