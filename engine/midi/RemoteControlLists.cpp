/*
 * Keeps the two link lists and answers which target a control drives. A MIDI control is looked up
 * in list 0 and falls back to the generic mappings, while a value from an internal source is
 * mapped through each matching link of list 1 and sent on to its target. Methods that change the
 * lists hold the mixer lock while they do so. The look-ups search by control id, so Sort must
 * follow a series of Add calls.
 */
#include "engine/midi/RemoteControlLists.h"

#include "engine/channels/ControllerValues.h"
#include "engine/channels/EventScan.h"
#include "engine/midi/LinkFormulas.h"
#include "platform/win/PICriticalSection.h"


TLinkListLock::TLinkListLock(TRemoteControlLinks& Links) : FLock(Links.MixLock())
{
    // FLock is null when the engine has no mixer lock; the guard then does nothing at either end.
    if (FLock)
        FLock->Enter();
}

TLinkListLock::~TLinkListLock()
{
    if (FLock)
        FLock->Leave();
}

void TRemoteControlLists::Clear()
{
    TLinkListLock Guard(FLinks);
    for (TRemoteControlList& L : FLists)
        L.Clear();
}

void TRemoteControlLists::Sort()
{
    TLinkListLock Guard(FLinks);
    for (TRemoteControlList& L : FLists)
        L.Sort();
}

void TRemoteControlLists::Add(int32_t List, std::unique_ptr<TRemoteControl> Link)
{
    TLinkListLock Guard(FLinks);
    FLists[size_t(List)].Add(std::move(Link));
}

int32_t TRemoteControlLists::FindLinkedEventID(int32_t ControlID, bool SkipFormulaLinks)
{
    TRemoteControlList& Midi = FLists[0];
    const int32_t First = Midi.FindByControlID(ControlID);
    if (First != NoLinkTarget)
        for (int32_t I = First; I < Midi.Count() && Midi[I].ControlID == ControlID; ++I) {
            // A link with a formula is passed over, not treated as a miss: a later link of the
            // same control can still give the target.
            if (SkipFormulaLinks && Midi[I].MapFormulaEval)
                continue;
            const int32_t Target = Midi[I].GetCurrentEventID(FLinks);
            if (Target != NoLinkTarget)
                return Target;
        }
    // Reached when the control has no link, or when none of its links has a current target.
    return FLinks.FindGenericMappingID(ControlID);
}

double TRemoteControlLists::GetLinkedValue(int32_t ControlID, bool SkipFormulaLinks)
{
    const int32_t Target = FindLinkedEventID(ControlID, SkipFormulaLinks);
    return Target == NoLinkTarget ? -1 : FLinks.GetEventValue(Target);
}

void TRemoteControlLists::DeleteRemoteControlsInRange(int32_t First, int32_t Last)
{
    if (!FRemovalOnPluginClose)
        return;
    {
        TLinkListLock Guard(FLinks);
        TRemoteControlList& Internal = FLists[1];
        // Runs backwards because Delete shifts the later links down; going forwards would skip the
        // one after each deletion.
        for (int32_t I = Internal.Count() - 1; I >= 0; --I)
            if (Internal[I].ControlID >= First && Internal[I].ControlID <= Last)
                Internal.Delete(I);
    }
    // Called after the inner block has ended, so this function's guard has already released the
    // lock.
    FLinks.MappingsChanged();
}

void TRemoteControlLists::ApplyValueToLinks(int32_t ControlID, int32_t Value)
{
    TLinkListLock Guard(FLinks);
    TRemoteControlList& Internal = FLists[1];
    const int32_t First = Internal.FindByControlID(ControlID);
    if (First == NoLinkTarget)
        return;
    for (int32_t I = First; I < Internal.Count() && Internal[I].ControlID == ControlID; ++I) {
        const TRemoteControl& Link = Internal[I];
        const int32_t Target = Link.GetCurrentEventID(FLinks);
        // A target that is being set right now is left: a plugin answering with its own
        // output controller would otherwise go round in a loop.
        if (Target == NoLinkTarget || Target == FSettingTarget || FLinks.IsTargetTouched(Target))
            continue;
        const int32_t Mapped = MapLinkValue(Link.MapFormulaEval, Value);
        // Setting a target can lead back into this function for another source. The outer target
        // is kept in a local and put back, so the outer call's loop check still holds after the
        // nested one returns.
        const int32_t Outer = FSettingTarget;
        FSettingTarget = Target;
        if (Link.Flags & RC_Smoothing)
            FLinks.SmoothTarget(Target, Mapped, Link.SmoothSpeed);
        else
            FLinks.SetTargetValue(Target, Mapped);
        FSettingTarget = Outer;
    }
}

void TRemoteControlLists::FilterLinkIDs(TEventFilterProc FilterProc)
{
    TLinkListLock Guard(FLinks);
    for (int32_t L = 0; L < RemoteControlListCount; ++L)
        for (int32_t I = FLists[size_t(L)].Count() - 1; I >= 0; --I) {
            TRemoteControl& Link = FLists[size_t(L)][I];
            // An omni id is not passed to the filter, since it names no single channel or track.
            if (!Link.HasOmniTarget())
                Link.EventID = FilterStoredID(Link.EventID, FilterProc);
            // Only list 1 has event ids as sources; in list 0 ControlID is a MIDI control and must
            // not be filtered. A link whose target has just gone skips this, as it is deleted
            // below anyway.
            if (L == 1 && Link.EventID != -1)
                Link.ControlID = FilterStoredID(Link.ControlID, FilterProc);
            if (Link.EventID == -1 || (L == 1 && Link.ControlID == -1))
                FLists[size_t(L)].Delete(I);
        }
}

bool TRemoteControlLists::HasLinks(int32_t ID)
{
    // Collects copies only to count them; with MarkIt false the project's links keep their flags.
    TRemoteControlList Found;
    for (TRemoteControlList& L : FLists)
        L.GetRemoteControls(ID, Found, false);
    return Found.Count() > 0;
}
