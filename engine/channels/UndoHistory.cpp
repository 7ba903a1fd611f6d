/*
 * Stores undo steps in a ring of preallocated items and walks back and forth through them. Saving
 * a step drops the undone ones, fills the next slot and makes it index 0; higher indexes are
 * older. UndoPos counts how many steps are currently undone, and GoToUndoPos restores one step at
 * a time until it reaches the wanted position. Rapid repeats of the same tweak are merged into the
 * step they started. FilterSteps lets the song's event scan adjust the event IDs and times held in
 * stored steps.
 */
#include "engine/channels/UndoHistory.h"

#include <algorithm>

#include "engine/channels/OutputPosition.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/UndoLinks.h"
#include "platform/vcl/SysUtils.h"

namespace {

std::u16string UndoDecimal(int32_t Value)
{
    const std::string S = std::to_string(Value);
    return std::u16string(S.begin(), S.end());
}

// Wrapping system milliseconds: a tweak within the merge time of the last one.
bool WithinUndoMerge(uint32_t Now, uint32_t Last) { return Now - Last <= UndoMergeMS; }

} // namespace

TUndoHistory::TUndoHistory(TSongPatterns& Patterns, TChannelRack& Rack, TUndoLinks& Links, TMillisecondClock& Clock)
    : FContext{Patterns, Rack, Links}, FClock(Clock)
{
    TSongState& Song = Patterns.Song;
    Song.Undo = this;
    // The callback captures the song, not this object, and looks up Song.Undo on each run, so it
    // does nothing once the destructor has cleared that pointer.
    Song.Scan.Register(ssUndoHistory, "undo history", [&Song](TEventFilterProc Proc) {
        if (Song.Undo)
            Song.Undo->FilterSteps(Proc);
    });
    SetUndoCapacity(DefaultUndoCapacity);
}

TUndoHistory::~TUndoHistory()
{
    // Another history may have taken the song over in the meantime; its pointer must stay.
    if (FContext.Patterns.Song.Undo == this)
        FContext.Patterns.Song.Undo = nullptr;
}

TUndoItem* TUndoHistory::NewUndoItem()
{
    const int32_t Cap = Capacity();
    if (Cap == 0)
        return nullptr;
    // Steps that were undone are given up here. With capacity 10, UndoNewest 5, UndoPos 2 and 6
    // steps, the new step goes to slot 4 and the count becomes 5. In a full ring the count stays
    // at the capacity and the oldest slot is reused.
    UndoNewest = (Cap + UndoNewest - UndoPos + 1) % Cap;
    UndoCount = std::min(Cap, UndoCount - UndoPos + 1);
    UndoPos = 0;
    return FRing[size_t(UndoNewest)].get();
}

TUndoItem* TUndoHistory::SaveProjectUndo(const std::u16string& Name, uint32_t Flags)
{
    TUndoItem* Step = NewUndoItem();
    // Null when the capacity is 0, which is how undo is switched off; callers test the result
    // before adding data.
    if (Step)
        Step->Save(Name, Flags);
    return Step;
}

TUndoItem* TUndoHistory::GetUndoItem(int32_t Index) const
{
    if (Index < 0 || Index >= UndoCount)
        return nullptr;
    const int32_t Cap = Capacity();
    // The second modulo brings negative remainders back into the ring: with capacity 10 and
    // UndoNewest 1, index 3 gives -2 and then slot 8.
    return FRing[size_t(((UndoNewest - Index) % Cap + Cap) % Cap)].get();
}

TUndoItem* TUndoHistory::SaveAutoClipUndo(const std::u16string& Name, int32_t ChanNum)
{
    TUndoItem* Step = SaveProjectUndo(Name, UF_Playlist | UF_AutoClip);
    if (Step)
        Step->Save_AutoClip(ChanNum);
    return Step;
}

void TUndoHistory::AddAudioRecToUndo(const std::u16string& FileName)
{
    // The recorded file joins the newest step and does not open one of its own.
    if (TUndoItem* Step = GetUndoItem(0))
        Step->Save_AudioRec(FileName);
}

template <class F> TUndoItem* TUndoHistory::FindRecent(F Match) const
{
    // With an empty ring the start is -1, so the loop does not run and the result is null.
    for (int32_t I = std::min(UndoNewest, Capacity() - 1); I >= 0; --I)
        if (Match(*FRing[size_t(I)]))
            return FRing[size_t(I)].get();
    return nullptr;
}

void TUndoHistory::SaveKnobTweakUndo(int32_t KnobID)
{
    TUndoLinks& Links = FContext.Links;
    if (!UndoKnobTweaks || !Links.IsGUIThread())
        return;
    const uint32_t Now = FClock.NowMS();
    TUndoItem* Step = FindRecent([KnobID](const TUndoItem& I) { return I.UniqueKnobID == KnobID; });
    // Each merged tweak renews the time, so a long drag stays one step as long as its pauses keep
    // within UndoMergeMS. The value stored at the start of the drag is left untouched.
    if (Step && WithinUndoMerge(Now, Step->KnobLastTime)) {
        Step->KnobLastTime = Now;
        return;
    }
    Step = SaveProjectUndo(u"knob tweak", UF_Knob);
    if (!Step)
        return;
    Step->UniqueKnobID = Step->KnobID = KnobID;
    Step->KnobValue = Links.GetEventValue(KnobID);
    Step->KnobLastTime = Now;
}

void TUndoHistory::SaveChannelSettingsUndo(const std::u16string& Name, TChannel& Channel)
{
    const uint32_t Now = FClock.NowMS();
    // Steps are matched by name alone, so the name has to tell apart whatever should not be
    // merged.
    TUndoItem* Step = FindRecent([&Name](const TUndoItem& I) { return I.Name == Name; });
    if (Step && WithinUndoMerge(Now, Step->PluginLastTime)) {
        Step->PluginLastTime = Now;
        return;
    }
    Step = SaveProjectUndo(Name, UF_Plugin);
    if (!Step)
        return;
    Step->PluginLastTime = Now;
    Step->Save_Plugin(Channel);
}

void TUndoHistory::SaveTweakUndo(const std::u16string& ControlHint, TChannel& Channel)
{
    // Without a plugin name, quick tweaks of different controls share the text "tweak" and merge
    // into one step; with one, the control's hint keeps them separate.
    const std::u16string What = Channel.PluginName.empty() ? u"tweak" : Trim(FContext.Links.StripHintPrefix(ControlHint));
    SaveChannelSettingsUndo(Channel.GetValidName(0) + u" - " + What, Channel);
}

// From the present state this undoes one step; from a position further back it redoes one.
void TUndoHistory::UndoToggle() { GoToUndoPos(UndoPos > 0 ? UndoPos - 1 : 1); }

void TUndoHistory::GoToUndoPos(int32_t Pos)
{
    TUndoLinks& Links = FContext.Links;
    std::u16string Text = u"Nothing to undo";
    if (UndoCount > 0) {
        // The highest position is UndoCount - 1, so the oldest step is never restored here. After
        // a reset it is the only step, and the text stays "Nothing to undo".
        Pos = std::clamp(Pos, 0, UndoCount - 1);
        if (Pos != UndoPos) {
            Links.BeginLockWindowUpdate();
            if (Pos > UndoPos) {
                // Undoing restores from newer to older: going from 0 to 2 restores step 0 and then
                // step 1.
                while (UndoPos != Pos) {
                    TUndoItem* Step = GetUndoItem(UndoPos);
                    if (!Step)
                        break;
                    Step->Restore();
                    Text = u"Undone " + Step->Name;
                    ++UndoPos;
                }
            } else {
                // Redoing runs the other way, over the steps just below the position. Both ends
                // are shifted by one for the loop: from 2 to 0, UndoPos becomes 1 and Pos -1,
                // steps 1 and 0 are restored, and the increment afterwards ends at 0.
                --UndoPos;
                --Pos;
                while (UndoPos != Pos) {
                    TUndoItem* Step = GetUndoItem(UndoPos);
                    if (!Step)
                        break;
                    Step->Restore();
                    Text = u"Redone " + Step->Name;
                    --UndoPos;
                }
                ++UndoPos;
            }
            Text = u"^^Level " + GetUndoPosText() + u"^" + Text;
            Links.RefreshProjectBrowserHistory();
            Links.EndLockWindowUpdate();
            if (UndoPos > 1 && FollowHistoryInBrowser)
                Links.ShowBrowserHistory();
            Links.FlashUndoButton();
        }
    }
    Links.ShowHintMsg(Text);
    if (PopupUndoHint)
        Links.PopupUndoHint(Text);
}

std::u16string TUndoHistory::GetUndoPosText() const { return UndoDecimal(UndoPos + 1) + u"/" + UndoDecimal(UndoCount); }

std::u16string TUndoHistory::StepText(const TUndoItem& Step) const
{
    if (Step.Flags & UF_Reset)
        return {};
    // The prefix follows the step's own Redo flag, not the parameter the text is returned in.
    return (Step.Redo ? u"Redo " : u"Undo ") + Step.Name;
}

void TUndoHistory::GetUndoRedoNames(std::u16string& UndoText, std::u16string& RedoText) const
{
    UndoText.clear();
    RedoText.clear();
    // Once something is undone, this is the step undone last: at UndoPos 2 the first text comes
    // from step 1 and the second from step 2.
    const TUndoItem* First = GetUndoItem(std::max(UndoPos - 1, 0));
    if (!First)
        return;
    UndoText = StepText(*First);
    if ((UndoPos > 0 || First->Redo) && UndoPos < UndoCount - 1)
        if (const TUndoItem* Second = GetUndoItem(UndoPos))
            RedoText = StepText(*Second);
}

void TUndoHistory::ClearUndoHistory()
{
    // The counters must be zero before saving, so that the reset step becomes the only one and the
    // position reads "1/1".
    UndoCount = UndoNewest = UndoPos = 0;
    if (Capacity() != 0)
        SaveProjectUndo(u"Last reset", UF_Reset);
    FContext.Links.RefreshProjectBrowserHistory();
}

void TUndoHistory::SetUndoCapacity(int32_t N)
{
    // Items are created up front and reused by later saves; a zero or negative N leaves the ring
    // empty and undo off.
    FRing.clear();
    for (int32_t I = 0; I < std::max(N, 0); ++I)
        FRing.push_back(std::make_unique<TUndoItem>(FContext));
    ClearUndoHistory();
    FContext.Links.RefreshProjectBrowser();
}

void TUndoHistory::FreeUndoHistory()
{
    // Capacity is the ring's size, so saving returns null from here on until a capacity is set
    // again.
    FRing.clear();
    UndoCount = UndoNewest = UndoPos = 0;
}

void TUndoHistory::FilterSteps(TEventFilterProc FilterProc)
{
    bool Changed = false;
    // Goes over the slots themselves, including those outside the current count. The flags tell
    // which kinds of data a step holds, and only those are filtered.
    for (const std::unique_ptr<TUndoItem>& Step : FRing) {
        TUndoItem& S = *Step;
        if (S.Flags & UF_CtrlEvents)
            S.CtrlRecChan.FilterEvents(FilterProc);
        if (S.Flags & UF_Notes)
            S.NoteRecChan.FilterEvents(FilterProc);
        if (S.Flags & UF_Playlist)
            S.PLRecChan.FilterEvents(FilterProc);
        if (S.Flags & UF_PatMarkers)
            FilterMarkerTimes(S.PRTimeMarkerChan, FilterProc);
        if (S.Flags & UF_PLMarkers)
            FilterMarkerTimes(S.PLTimeMarkerChan, FilterProc);
        if (S.Flags & UF_Knob) {
            S.KnobID = FilterStoredID(S.KnobID, FilterProc);
            // Ends merging for this step: the next tweak of the knob no longer finds it and saves
            // a new one.
            S.UniqueKnobID = -1;
        }
        if (S.Flags & UF_AutoClip)
            for (TChannelACArticulator& A : S.ChannelACArticulatorT)
                A.ID = FilterStoredID(A.ID, FilterProc);
        if (S.Flags & UF_Plugin)
            for (TChannelSettingsSnapshot& P : S.PluginT)
                P.RECEventID = FilterStoredID(P.RECEventID, FilterProc);
        // Check runs for every step, because |= does not stop once Changed is true.
        Changed |= S.Check();
    }
    if (Changed)
        FContext.Links.RefreshProjectBrowserHistory();
}
