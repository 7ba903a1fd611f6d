/*
 * Releases the link's current formula before storing the evaluator compiled from the new text.
 */
#include "engine/files/StateControllerLinks.h"

#include "engine/midi/LinkFormulas.h"

void TStateControllerLinks::CompileLinkFormula(TRemoteControl& Link, const std::u16string& Text)
{
    Link.ReleaseFormula();
    Link.MapFormulaEval = ::CompileLinkFormula(Text);
}
