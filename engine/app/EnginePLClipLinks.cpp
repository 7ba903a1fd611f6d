/*
 * Lets one event ID drive another by building an internal controller link with its compiled
 * formula and adding it to the engine's lists, which are sorted again afterwards.
 */
#include "engine/app/EnginePLClipLinks.h"

#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/midi/RemoteControlLists.h"

namespace {
constexpr int32_t InternalLinks = 1;
}

void TEnginePLClipLinks::AddControllerLink(int32_t FromID, int32_t ToID, const std::u16string& Formula)
{
    auto Link = NewRemoteControl(RC_InternalLink);
    Link->ControlID = FromID;
    Link->EventID = ToID;
    Link->MapFormulaEval = CompileLinkFormula(Formula);
    TRemoteControlLists& Lists = E.MIDI().RemoteControlLists();
    // Link is given up here, so its fields are set before.
    Lists.Add(InternalLinks, std::move(Link));
    Lists.Sort();
}
