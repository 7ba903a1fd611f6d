/*
 * Edits the controller links of one or more target events in turn. LoadEvent gathers an event's
 * links as entries and has the originals marked in the lists, where they stay in force during
 * editing. The panels, formula and smoothing fields hold the shown entry, and WriteEntry must
 * carry them into it before entries are compared or accepted. AcceptClick replaces the marked
 * originals with the entries, and SkipClick then moves to the next event or closes. Incoming MIDI
 * reaches LearnControl through LinkDialogHook and can fill the panel and accept by itself.
 */
#include "engine/midi/RemoteControlDialog.h"

#include "engine/commands/HintMessages.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/midi/LinkLearnHint.h"
#include "engine/midi/LinkSmoothingText.h"
#include "engine/midi/MIDIEngineLinks.h"
#include "engine/midi/MIDIProcessLinks.h"
#include "engine/midi/MIDIProcessParams.h"
#include "engine/midi/RemoteControlLists.h"
#include "platform/win/CodePage.h"
#include "platform/win/PICriticalSection.h"

#include <algorithm>

namespace {

// An entry with neither flag is no link, and AcceptClick deletes it.
constexpr int32_t LinkKindFlags = RC_MIDILink | RC_InternalLink;
constexpr int32_t NoteModeShift = 8;
constexpr int32_t TrackItemMask = 0x3FFFFF;

std::u16string DialogNumber(int64_t Value) { return Utf8ToUtf16(std::to_string(Value)); }

bool IsOmniUsable(int32_t ID)
{
    return ID <= LastChannelEventID ||
           (ID >= FirstMixerEventID && ID <= LastMixerEventID && (ID & 0xFFFF) > LastTrackItem);
}

} // namespace

std::u16string NumberedEventText(int32_t K, int32_t Count, const std::u16string& Name)
{
    const std::u16string Total = DialogNumber(Count);
    // Event 3 of 12 gets four zeros, then 3/12 and the name. The number of zeros depends on Count
    // alone, so it is equal for every row.
    return u"\uE5A0\u0002\uE500" + std::u16string(Total.size() * 2, u'0') + u"\u2001" + DialogNumber(K) + u"/" + Total +
           u"\uE5FF" + Name;
}

TRemoteControlDialog::TRemoteControlDialog(TRemoteControlLists& Lists, TRemoteControlDialogLinks& Links)
    : FLists(Lists), FLinks(Links)
{
    // The global hook holds this object's address, so it must be cleared before the dialog is
    // destroyed; Close does that.
    LinkDialogHook = [this](TMIDIInDevice&, TMIDIProcessParams& Params) { return LearnControl(Params); };
    ResetClick();
}

TRemoteControlDialog::~TRemoteControlDialog()
{
    Close();
    ReleaseLinkFormula(FTempFormulaEval);
}

bool TRemoteControlDialog::Open(const std::vector<int32_t>& IDs)
{
    std::vector<std::pair<int32_t, std::u16string>> Named;
    std::vector<std::u16string> Owners;
    for (int32_t ID : IDs) {
        std::u16string Name, Owner;
        // Events without a name are left out of a multiple selection, but a lone one is kept so
        // that it can still be edited.
        if (FLinks.EventIDName(ID, Name, Owner) || IDs.size() == 1) {
            Named.emplace_back(ID, Name);
            Owners.push_back(Owner);
        }
    }
    // Numbered after the filtering: three ids of which one was left out read 1/2 and 2/2.
    for (size_t I = 0; I < Named.size(); ++I) {
        FEventIDs.push_back(Named[I].first);
        FEventTexts.push_back(NumberedEventText(int32_t(I) + 1, int32_t(Named.size()), Named[I].second));
    }
    FEventOwners = Owners;

    FIntCtrlItems = {u"(нет)", u"-Controller plugins"};
    // The list lacks the leading "none" row, so item N has its control id at N - 1. Headings hold
    // -1; the first one's is this entry.
    FIntCtrlList = {-1};
    auto AddControllers = [this](const std::vector<TInternalController>& Items) {
        for (const TInternalController& Item : Items) {
            FIntCtrlItems.push_back(Item.Caption);
            FIntCtrlList.push_back(Item.ControlID);
        }
    };
    AddControllers(FLinks.PluginControllers());
    FIntCtrlItems.push_back(u"-Automation clips");
    FIntCtrlList.push_back(-1);
    AddControllers(FLinks.AutomationClips());

    if (FEventIDs.empty()) {
        // Takes the hook down again, as there is nothing to learn for.
        Close();
        return false;
    }
    SelectEvent(0);
    return true;
}

void TRemoteControlDialog::SelectEvent(int32_t Index)
{
    FEventIndex = Index;
    LoadEvent(FEventIDs[size_t(Index)]);
}

void TRemoteControlDialog::DiscardEntries()
{
    TLinkListLock Guard(FLists.Links());
    for (int32_t L = 0; L < RemoteControlListCount; ++L) {
        TRemoteControlList& List = FLists.List(L);
        for (int32_t I = 0; I < List.Count(); ++I)
            List[I].Flags &= ~RC_Marked;
    }
    FEntries.Clear();
    // Tells ShowEntry that no entry is shown, so it does not write the panels into one that is
    // gone.
    FEntryNum = -1;
}

void TRemoteControlDialog::LoadEvent(int32_t ID)
{
    DiscardEntries();
    FEventID = ID;
    if (ID <= LastChannelEventID) {
        const int32_t Last = FLinks.ChannelCount() - 1;
        // Id 0x00050003 belongs to channel 5; with only four channels, the last one, 3, is
        // selected instead.
        if (Last >= 0)
            FLinks.SelectOnlyChannel(std::min(ID / 65536, Last));
    }
    FOmniUsable = IsOmniUsable(ID);
    {
        // The marks are flag bits the audio thread reads beside the others.
        TLinkListLock Guard(FLists.Links());
        for (int32_t L = 0; L < RemoteControlListCount; ++L)
            FLists.List(L).GetRemoteControls(ID, FEntries, true);
    }
    // The blank entry behind "New link". Its flags are 0, so it vanishes on accepting unless a
    // control is given to it.
    FEntries.Add(NewRemoteControl(0));
    ShowEntry(0);
    CheckConflicts(false);
    // Lets the last learned control be learned again for this event, except when LearnControl
    // itself led here: it sets the flag again on its way out.
    FLearned = false;
}

std::vector<std::u16string> TRemoteControlDialog::EntryTexts() const
{
    std::vector<std::u16string> Texts;
    // Leaves out the blank last entry: three entries read Link 1, Link 2 and New link.
    for (int32_t I = 0; I + 1 < FEntries.Count(); ++I)
        Texts.push_back(u"Link " + DialogNumber(I + 1));
    Texts.push_back(u"New link");
    return Texts;
}

void TRemoteControlDialog::ShowEntry(int32_t Index)
{
    // Saves the edits of the entry being left, before the panels are overwritten.
    if (FEntryNum >= 0)
        WriteEntry();
    FEntryNum = Index;
    const TRemoteControl& E = FEntries[Index];
    ResetMIDIPanel();
    ResetIntPanel();
    FMIDI.NoteMode = (E.Flags >> NoteModeShift) & 0xFF;
    if (E.Flags & RC_MIDILink) {
        int32_t Port = 0, Chan = 0, Ctrl = 0;
        SplitControlID(E.ControlID, Port, Chan, Ctrl);
        FMIDI.Port = Port;
        FMIDI.Chan = Chan + 1;
        FMIDI.Ctrl = Ctrl;
        FMIDI.Omni = E.HasOmniTarget() && FOmniUsable;
    }
    if (E.Flags & RC_InternalLink) {
        const auto Found = std::find(FIntCtrlList.begin(), FIntCtrlList.end(), E.ControlID);
        // One is added because the list starts one row later than the items; 0 selects the "none"
        // row.
        FInt.IntCtrl = Found == FIntCtrlList.end() ? 0 : int32_t(Found - FIntCtrlList.begin()) + 1;
        FInt.CanAutomate = E.Flags & RC_CanAutomate;
    }
    FFormulaText = E.MapFormulaEval ? E.MapFormulaEval->Text() : u"Input";
    CompileDisplayFormula();
    FUseSmoothing = E.Flags & RC_Smoothing;
    FSmoothSpeed = E.SmoothSpeed;
    Changed();
}

void TRemoteControlDialog::WriteEntry()
{
    TRemoteControl& E = FEntries[FEntryNum];
    E.EventID = FEventID;
    // Flags are rebuilt from the panels, so a bit not set again below is lost.
    E.Flags = FMIDI.NoteMode << NoteModeShift;
    if (FMIDI.Ctrl >= 0) {
        E.Flags |= RC_MIDILink;
        // The panel counts channels from 1, the id from 0.
        E.ControlID = MakeControlID(FMIDI.Port, FMIDI.Chan - 1, FMIDI.Ctrl);
        // Swaps the channel or track for its omni value and keeps the item: mixer id 0x21001F00
        // becomes 0x3FC01F00. GetCurrentEventID resolves it later.
        if (FOmniUsable && FMIDI.Omni)
            E.EventID = FEventID <= LastChannelEventID ? (FEventID & 0xFFFF) | (OmniChannel << 16)
                                                       : (FEventID & TrackItemMask) + FirstOmniTrackID;
    }
    // A heading's -1 counts as no controller. A real one replaces the flags instead of adding to
    // them, so it overrides a MIDI control and drops the note mode.
    if (FInt.IntCtrl > 0 && FIntCtrlList[size_t(FInt.IntCtrl - 1)] >= 0) {
        E.Flags = RC_InternalLink | (FInt.CanAutomate ? RC_CanAutomate : 0);
        E.ControlID = FIntCtrlList[size_t(FInt.IntCtrl - 1)];
    }
    if (FUseSmoothing)
        E.Flags |= RC_Smoothing;
    E.SmoothSpeed = FSmoothSpeed;
    // The entry's old formula must be released before the pointer is overwritten, or its reference
    // would be lost.
    E.ReleaseFormula();
    E.MapFormulaEval = CompileLinkFormula(FFormulaText);
}

void TRemoteControlDialog::ResetMIDIPanel() { FMIDI = TLinkMIDIPanel{}; }

void TRemoteControlDialog::ResetIntPanel() { FInt = TLinkIntPanel{}; }

void TRemoteControlDialog::SetMIDIPanel(const TLinkMIDIPanel& Panel)
{
    FMIDI = Panel;
    // A link has one source, so setting either panel empties the other.
    ResetIntPanel();
    CheckConflicts(false);
}

void TRemoteControlDialog::SetIntPanel(const TLinkIntPanel& Panel)
{
    FInt = Panel;
    ResetMIDIPanel();
    CheckConflicts(false);
}

void TRemoteControlDialog::SetFormulaText(const std::u16string& Text)
{
    FFormulaText = Text;
    CompileDisplayFormula();
}

void TRemoteControlDialog::CompileDisplayFormula()
{
    // Compiled into a formula of the dialog's own; the entry gets a separate one in WriteEntry.
    FFormulaDisplay = ::CompileDisplayFormula(FFormulaText, FTempFormulaEval);
}

void TRemoteControlDialog::SetUseSmoothing(bool On) { FUseSmoothing = On; }

void TRemoteControlDialog::SetSmoothSpeed(int32_t Speed)
{
    FSmoothSpeed = Speed;
    // Only 0 switches smoothing off; negative speeds keep it on.
    FUseSmoothing = Speed != 0;
}

std::u16string TRemoteControlDialog::SmoothingText() const { return LinkSmoothingText(FUseSmoothing, FSmoothSpeed); }

void TRemoteControlDialog::CheckConflicts(bool Remove)
{
    // With no entry shown there is nowhere to write the panels.
    if (FEntryNum < 0)
        return;
    WriteEntry();
    MarkConflicts(Remove);
}

void TRemoteControlDialog::MarkConflicts(bool Remove)
{
    FHasConflict = false;
    // A conflict is another link of the same kind with the same control id. Removal only zeroes
    // its flags, so indexes hold during the loops, and AcceptClick deletes it later.
    auto Conflict = [&](TRemoteControl& Other) {
        FHasConflict = true;
        if (Remove)
            Other.Flags = 0;
    };
    for (int32_t I = 0; I < FEntries.Count(); ++I) {
        TRemoteControl& E = FEntries[I];
        const int32_t Kind = E.Flags & LinkKindFlags;
        // Also passes over entries zeroed earlier in this loop, so of two entries on one control
        // the first survives.
        if (Kind == 0)
            continue;
        TRemoteControlList& List = FLists.List(E.ListIndex());
        // Marked links are the originals of the entries being edited, so they do not count as
        // conflicts.
        for (int32_t J = 0; J < List.Count(); ++J)
            if (!(List[J].Flags & RC_Marked) && List[J].ControlID == E.ControlID)
                Conflict(List[J]);
        for (int32_t J = 0; J < FEntries.Count(); ++J)
            if (J != I && (FEntries[J].Flags & LinkKindFlags) == Kind && FEntries[J].ControlID == E.ControlID)
                Conflict(FEntries[J]);
    }
}

void TRemoteControlDialog::ResetClick()
{
    ResetMIDIPanel();
    ResetIntPanel();
    SetFormulaText(u"Input");
    FUseSmoothing = false;
    FSmoothSpeed = DefaultSmoothSpeed;
    CheckConflicts(false);
    Changed();
}

void TRemoteControlDialog::AcceptClick()
{
    // The entry is written, and its formula compiled, before the audio thread is held up.
    WriteEntry();
    {
        TLinkListLock Mix(FLists.Links());
        // Taken inside the list lock; code that needs both must keep this order, or the two could
        // deadlock.
        TPICriticalSectionLock Formulas(LinkFormulaLock());
        if (ConflictRemoval)
            MarkConflicts(true);
        // Retires the originals before the entries join the lists, otherwise old and edited links
        // would both remain.
        for (int32_t L = 0; L < RemoteControlListCount; ++L) {
            TRemoteControlList& List = FLists.List(L);
            for (int32_t I = 0; I < List.Count(); ++I)
                if (List[I].Flags & RC_Marked)
                    List[I].Flags = 0;
        }
        while (FEntries.Count() > 0) {
            // Read before Take hands the entry over. Internal links (flag 8) go to list 1; MIDI
            // links and the blank entry go to list 0.
            const int32_t L = FEntries[0].ListIndex();
            FLists.List(L).Add(FEntries.Take(0));
        }
        FEntryNum = -1;
        for (int32_t L = 0; L < RemoteControlListCount; ++L) {
            TRemoteControlList& List = FLists.List(L);
            // Runs backwards so that a deletion does not shift links still to be visited.
            for (int32_t I = List.Count() - 1; I >= 0; --I)
                if (!(List[I].Flags & LinkKindFlags))
                    List.Delete(I);
            // The added entries may have broken the list's order.
            List.Sort();
        }
        FLinks.UntouchEvent(FEventID);
    }
    // From here on both locks are released, so the browser and the next event's loading do not
    // hold up the audio thread.
    MIDIEngineLinks().RefreshProjectBrowser();
    FLists.Links().MappingsChanged();
    SkipClick();
}

void TRemoteControlDialog::SkipClick()
{
    // Entries not accepted are dropped when the next event loads, and their originals stay as they
    // were.
    if (FEventIndex + 1 < int32_t(FEventIDs.size())) {
        SelectEvent(FEventIndex + 1);
        FLinks.ShowHint(HintValueGaugeText(u"Multilink...", FEventIndex, int32_t(FEventIDs.size())));
        return;
    }
    Close();
    if (OnClose)
        OnClose();
}

void TRemoteControlDialog::Close()
{
    // Keeps the destructor of a dialog already closed from clearing a hook that a later dialog has
    // set.
    if (FClosed)
        return;
    FClosed = true;
    LinkDialogHook = nullptr;
    DiscardEntries();
}

int32_t TRemoteControlDialog::LearnControl(const TMIDIProcessParams& P)
{
    // Returns 0 to leave the message unhandled for the rest of the path.
    if (P.PMEFlags & PME_FromHost)
        return 0;
    FLinks.ShowHint(LinkLearnHintText(P));
    const int32_t ID = P.ControlID();
    // A moving knob sends many messages; after the first, repeats of the same control change
    // nothing.
    if (AutoUpdate && !(FLearned && ID == FLastLearnedID)) {
        TLinkMIDIPanel Panel = FMIDI;
        // An extended channel of 67 gives port 0 and channel 4; a bare 3 gives port -1 and channel
        // 4.
        Panel.Port = P.MIDIChanEx / 64 - 1;
        Panel.Chan = (P.MIDIChanEx & 15) + 1;
        Panel.Ctrl = P.Data1;
        SetMIDIPanel(Panel);
        Changed();
        // Accepting may load the next event or call OnClose. Members are still written afterwards,
        // so OnClose must not destroy the dialog.
        if (FLinks.AutoDetectController())
            AcceptClick();
    }
    // After accepting: the next parameter learns only another control.
    FLearned = true;
    FLastLearnedID = ID;
    return 1;
}

void TRemoteControlDialog::Changed()
{
    if (OnChange)
        OnChange();
}
