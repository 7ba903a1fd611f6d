#pragma once
// Formulas of the user and of data files: named variables bound to doubles, a text parsed once
// and evaluated as often as wanted. Bad text or a failed evaluation raises EParseExprError
// with the reason in the parser's words.
#include <memory>
#include <stdexcept>
#include <string>

class EParseExprError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TParseExpr {
public:
    TParseExpr();
    ~TParseExpr();
    TParseExpr(const TParseExpr&) = delete;
    TParseExpr& operator=(const TParseExpr&) = delete;

    // The variable stays bound to Value's storage: later changes of Value count.
    void DefineVariable(const std::u16string& Name, double& Value);
    void SetArgumentSeparator(char16_t Separator);
    void Parse(const std::u16string& Text);
    double Evaluate();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
