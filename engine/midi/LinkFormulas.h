#pragma once
// Mapping formulas of controller links: compiled once, shared by every link with the same text
// (letter case aside) through one process-wide cache, evaluated from any thread.
#include <atomic>
#include <cstdint>
#include <string>

#include "engine/channels/EventValueLinks.h"
#include "platform/parseexpr/ParseExpr.h"

class TFormulaEval final : public TControllerLink {
public:
    explicit TFormulaEval(const std::u16string& Text);

    int32_t RefCount = 0; // users beyond the first
    // False once an evaluation failed: values then pass unchanged. Compiling the text again,
    // on another thread than the evaluation, sets it.
    std::atomic<bool> Valid = false;
    const std::u16string& Text() const { return FText; }

    double ApplyFormula(double X) override;

private:
    friend float EvaluateLinkFormula(TFormulaEval* Formula, float X);
    std::u16string FText;
    double FInput = 0;
    TParseExpr FParser;
};

// Told once per formula that fails while evaluating (the GUI shows its hint); the engine
// installs it. Called on the thread that evaluated, which may be the audio thread.
class TLinkFormulaErrorHint {
public:
    virtual ~TLinkFormulaErrorHint() = default;
    virtual void LinkFormulaFailed() = 0;
};
void SetLinkFormulaErrorHint(TLinkFormulaErrorHint* Hint);
// Only when Hint is the one installed (another engine may have put its own).
void RemoveLinkFormulaErrorHint(TLinkFormulaErrorHint* Hint);

class TPICriticalSection;
// Every evaluation holds it; changing the link lists holds it too, inside the mixer lock.
TPICriticalSection& LinkFormulaLock();

bool IsCustomLinkFormula(const std::u16string& Text);
// Nullptr for no formula ("Input" or nothing; Message and ErrorPos untouched) and for text that
// does not compile (Message says why, ErrorPos where).
TFormulaEval* CompileLinkFormula(const std::u16string& Text, std::u16string& Message, int32_t& ErrorPos);
TFormulaEval* CompileLinkFormula(const std::u16string& Text);
// A user more of the same compiled formula.
TFormulaEval* ShareLinkFormula(TFormulaEval* Formula);
// The last user frees it and takes it out of the cache; Formula becomes nullptr.
void ReleaseLinkFormula(TFormulaEval*& Formula);
// X itself without a working formula.
float EvaluateLinkFormula(TFormulaEval* Formula, float X);
