#pragma once
// Formulas of the user and of data files: named variables bound to doubles, a text parsed once
// and evaluated as often as wanted. Bad text or a failed evaluation raises EParseExprError
// with the reason in the parser's words.
#include <memory>
#include <stdexcept>
#include <string>

class EParseExprError : public std::runtime_error {
public:
    explicit EParseExprError(const std::string& Message, int Pos = -1) : std::runtime_error(Message), Pos(Pos) {}
    int Pos; // where in the text the parser stopped, -1 when not known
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
    // Functions of one to three arguments. A non-constant one (a random source) is called on every
    // evaluation instead of being folded into a constant.
    using TFunction1 = double (*)(double);
    using TFunction2 = double (*)(double, double);
    using TFunction3 = double (*)(double, double, double);
    void DefineFunction(const std::u16string& Name, double (*Function)(), bool Constant);
    void DefineFunction(const std::u16string& Name, TFunction1 Function);
    void DefineFunction(const std::u16string& Name, TFunction2 Function);
    void DefineFunction(const std::u16string& Name, TFunction3 Function);
    // Letter case of names does not count (set before defining names).
    void SetIgnoreCase(bool Ignore) { FIgnoreCase = Ignore; }
    void Parse(const std::u16string& Text);
    double Evaluate();

private:
    struct TImpl;
    template <class F> void AddFunction(const std::u16string& Name, F Function, bool Constant);
    std::u16string NameKey(const std::u16string& Name) const;
    std::unique_ptr<TImpl> FImpl;
    bool FIgnoreCase = false;
};
