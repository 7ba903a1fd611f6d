/*
 * Compiles mapping formulas, shares them by reference count and evaluates them under one lock.
 * CompileLinkFormula looks in the cache first and parses only when no entry matches. Each pointer
 * obtained from compiling or sharing needs one ReleaseLinkFormula. Two locks are involved: the
 * cache's mutex for the list and the counts, and LinkFormulaLock for evaluation, so a compile does
 * not hold up evaluation.
 */
#include "engine/midi/LinkFormulas.h"

#include "Units/base/SysTools.h"
#include "engine/midi/LinkFormulaFunctions.h"
#include "platform/win/CodePage.h"
#include "platform/win/PICriticalSection.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace {

struct TFormulaCache {
    std::mutex Lock; // compiling and releasing happen off the audio thread
    std::vector<TFormulaEval*> Formulas;
};

TFormulaCache& Cache()
{
    static TFormulaCache C;
    return C;
}

std::atomic<TLinkFormulaErrorHint*> ErrorHint{nullptr};

// Folds ASCII letters only, which is enough for formula names; other characters must match
// exactly.
std::u16string UpperCase(std::u16string Text)
{
    for (char16_t& C : Text)
        if (C >= u'a' && C <= u'z')
            C = char16_t(C - u'a' + u'A');
    return Text;
}

} // namespace

TFormulaEval::TFormulaEval(const std::u16string& Text) : FText(Text)
{
    FParser.SetIgnoreCase(true);
    FParser.SetArgumentSeparator(u',');
    // The parser reads its input through FInput, which EvaluateLinkFormula writes before each run.
    FParser.DefineVariable(u"Input", FInput);
    DefineLinkFormulaFunctions(FParser);
    FParser.Parse(Text);
}

double TFormulaEval::ApplyFormula(double X) { return EvaluateLinkFormula(this, float(X)); }

// A parser's working stack is its own: one evaluation at a time, on any thread.
TPICriticalSection& LinkFormulaLock()
{
    static TPICriticalSection Lock;
    return Lock;
}

void SetLinkFormulaErrorHint(TLinkFormulaErrorHint* Hint) { ErrorHint.store(Hint); }

// The exchange happens only while Hint is still installed, in one atomic step, so a newer hint is
// not cleared.
void RemoveLinkFormulaErrorHint(TLinkFormulaErrorHint* Hint) { ErrorHint.compare_exchange_strong(Hint, nullptr); }

// The comparison is exact apart from case: Input with a space beside it counts as custom.
bool IsCustomLinkFormula(const std::u16string& Text) { return !Text.empty() && UpperCase(Text) != u"INPUT"; }

TFormulaEval* CompileLinkFormula(const std::u16string& Text, std::u16string& Message, int32_t& ErrorPos)
{
    if (!IsCustomLinkFormula(Text))
        return nullptr;
    Message = u"Compiled ok.";
    ErrorPos = -1;
    TFormulaCache& C = Cache();
    const std::u16string Key = UpperCase(Text);
    {
        std::lock_guard Guard(C.Lock);
        for (TFormulaEval* F : C.Formulas)
            if (UpperCase(F->Text()) == Key) {
                // RefCount starts at 0 for the first user, so the second makes it 1.
                ++F->RefCount;
                // A formula that failed earlier gets another chance, for all links that share it.
                F->Valid = true;
                return F;
            }
    }
    TFormulaEval* Formula = nullptr;
    try {
        Formula = new TFormulaEval(Text);
    } catch (const EParseExprError& E) {
        Message = Utf8ToUtf16(E.what());
        // Keeps the position inside the text, its end included, whatever the parser reports.
        ErrorPos = std::clamp(E.Pos, 0, int32_t(Text.size()));
        return nullptr;
    } catch (const std::exception&) {
        Message = u"Error compiling expression";
        ErrorPos = 0;
        return nullptr;
    }
    Formula->Valid = true;
    std::lock_guard Guard(C.Lock);
    C.Formulas.push_back(Formula);
    return Formula;
}

TFormulaEval* CompileLinkFormula(const std::u16string& Text)
{
    std::u16string Message;
    int32_t ErrorPos = 0;
    return CompileLinkFormula(Text, Message, ErrorPos);
}

TFormulaEval* ShareLinkFormula(TFormulaEval* Formula)
{
    if (Formula) {
        std::lock_guard Guard(Cache().Lock);
        ++Formula->RefCount;
    }
    return Formula;
}

void ReleaseLinkFormula(TFormulaEval*& Formula)
{
    if (!Formula)
        return;
    TFormulaCache& C = Cache();
    std::unique_lock Guard(C.Lock);
    if (Formula->RefCount > 0)
        --Formula->RefCount;
    else {
        // It leaves the list while the lock is still held, so no compile can pick up a formula
        // about to be deleted.
        std::erase(C.Formulas, Formula);
        Guard.unlock();
        delete Formula;
    }
    Formula = nullptr;
}

float EvaluateLinkFormula(TFormulaEval* Formula, float X)
{
    if (!Formula || !Formula->Valid)
        return X;
    TPICriticalSectionLock Guard(LinkFormulaLock());
    Formula->FInput = X;
    ResetFPU();
    double Y = 0;
    try {
        Y = Formula->FParser.Evaluate();
    } catch (const EParseExprError&) {
        // A parser exception joins the non-finite path below instead of leaving this function.
        Y = NAN;
    }
    // Floating-point exceptions are masked: a failure shows as a value that is not finite (in
    // single precision, so that an overflow counts too).
    if (std::isfinite(float(Y)))
        return float(Y);
    // Later calls return X at the top, so the hint comes once per failure and not once per event.
    Formula->Valid = false;
    ResetFPU();
    if (TLinkFormulaErrorHint* Hint = ErrorHint.load())
        Hint->LinkFormulaFailed();
    return X;
}
