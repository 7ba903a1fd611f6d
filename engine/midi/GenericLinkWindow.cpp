/*
 * Edits the controller links of a list of parameters one by one and writes the differences into
 * the mapping at the end. Open copies each parameter's link into an entry, ShowEntry unpacks the
 * entry into Controls, and OkClick packs Controls back and moves on. Incoming controller messages
 * reach LearnControl, which fills Controls and may accept the entry by itself. The mapping's links
 * stay untouched by these edits until Finish, which stops learning, applies the changes under the
 * mixer lock, saves and reloads.
 */
#include "engine/midi/GenericLinkWindow.h"

#include "engine/commands/HintMessages.h"
#include "engine/midi/GenericLinkWindowLinks.h"
#include "engine/midi/GenericMappingTargets.h"
#include "engine/midi/GenericMappings.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/midi/LinkLearnHint.h"
#include "engine/midi/MIDIEngineLinks.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIProcessParams.h"
#include "platform/win/CodePage.h"

namespace {

// Stands for no controller inside a link ID; Controls.Ctrl holds -1 for the same state, and
// ShowEntry and OkClick convert between them.
constexpr int32_t NoControl = 0xFFFF;
constexpr int32_t MessageBoxError = 16;

std::u16string WindowNumber(size_t Value) { return Utf8ToUtf16(std::to_string(Value)); }

// A missing link gives the defaults, no controller and the formula "Input"; a link without a
// compiled formula also reads as "Input".
TLinkInfo LinkInfoOf(const TGenericMidiLink* Link)
{
    TLinkInfo Info;
    if (!Link)
        return Info;
    Info.Value = Link->ID;
    if (Link->MapFormulaEval)
        Info.Formula = Link->MapFormulaEval->Text();
    Info.Flags = Link->UseSmoothing ? LinkSmoothingFlag : 0;
    Info.SmoothSpeed = Link->SmoothSpeed;
    return Info;
}

} // namespace

// The reset compiles the default formula, so there is a display state before the first entry is
// shown.
TGenericLinkWindow::TGenericLinkWindow(TGenericLinkWindowLinks& Links) : FLinks(Links) { ResetClick(); }

TGenericLinkWindow::~TGenericLinkWindow()
{
    // The learner captures this object, so it has to go even when Finish never ran.
    StopLearning();
    ReleaseLinkFormula(FTempFormulaEval);
}

bool TGenericLinkWindow::Open(const std::vector<int32_t>& EventIDs)
{
    for (int32_t ID : EventIDs) {
        std::u16string Name, Owner;
        // Among several ids an unknown one is dropped, but a single id is kept even without a
        // name.
        if (!FLinks.EventIDName(ID, Name, Owner) && EventIDs.size() != 1)
            continue;
        TEventInfo Info;
        Info.EventID = ID;
        EventList.push_back(Info);
        EventTexts.push_back(Name);
        EventOwners.push_back(Owner);
    }
    // Numbered in a second pass because the total is known only after dropping: three ids with one
    // unknown become 1/2 and 2/2.
    for (size_t I = 0; I < EventTexts.size(); ++I)
        EventTexts[I] = WindowNumber(I + 1) + u"/" + WindowNumber(EventTexts.size()) + u" - " + EventTexts[I];
    if (EventList.empty())
        return false;

    // An entry's link may belong to a port that is not open, so every port is loaded before the
    // lookup.
    FLinks.LoadGenericMappings(true);
    TGenericMappingLinks& MappingLinks = FLinks.MappingLinks();
    TGenericMidiMapping* Mapping = FLinks.Mappings().Mapping();
    MappingLinks.EnterMixLock();
    for (TEventInfo& Info : EventList) {
        const TWindowTarget Target = EventIDToWindowTarget(Info.EventID, MappingLinks);
        Info.Identifier = Target.Identifier;
        Info.WindowParam = Target.Parameter;
        Info.WindowName = Target.WindowName;
        if (Mapping && !Target.WindowName.empty())
            Info.LinkValue = LinkInfoOf(Mapping->FindLinkForWindow(Target.WindowName, Target.Parameter));
        // LinkOriginal stays as loaded: it later shows whether the entry changed and which link to
        // delete.
        Info.LinkOriginal = Info.LinkTemporary = Info.LinkValue;
    }
    MappingLinks.LeaveMixLock();

    FLastLearnedKey = 0x7FFFFFFF;
    // The first entry is current before the learner is installed, since a learned message may
    // accept the current entry at once.
    ShowEntry(0);
    FLinks.Mappings().Learner = [this](const TMIDIInDevice& Device, const TMIDIProcessParams& Params) {
        LearnControl(Device, Params);
    };
    FLearning = true;
    return true;
}

void TGenericLinkWindow::ShowEntry(int32_t Index)
{
    CurrentEventIdx = Index;
    const TLinkInfo& Link = EventList[size_t(Index)].LinkValue;
    Controls.Chan = GenericLinkChannel(Link.Value) + 1;
    Controls.Port = GenericLinkPort(Link.Value);
    const int32_t Control = GenericLinkControl(Link.Value);
    // The link ID counts channels from 0 and the controls from 1, so channel 0 without a
    // controller shows as Chan 1, Ctrl -1.
    Controls.Ctrl = Control == NoControl ? -1 : Control;
    Controls.UseSmoothing = Link.Flags & LinkSmoothingFlag;
    Controls.SmoothSpeed = Link.SmoothSpeed;
    SetFormula(Link.Formula);
    Changed();
}

void TGenericLinkWindow::SetFormula(const std::u16string& Text)
{
    Controls.Formula = Text;
    FFormulaDisplay = CompileDisplayFormula(Text, FTempFormulaEval);
}

void TGenericLinkWindow::OkClick()
{
    TLinkInfo& Link = EventList[size_t(CurrentEventIdx)].LinkValue;
    // The reverse of ShowEntry: Chan 10 and Ctrl 7 are packed as channel 9 and control 7.
    Link.Value = MakeGenericLinkID(Controls.Port, Controls.Chan - 1, Controls.Ctrl < 0 ? NoControl : Controls.Ctrl);
    Link.Formula = Controls.Formula;
    Link.Flags = Controls.UseSmoothing ? LinkSmoothingFlag : 0;
    Link.SmoothSpeed = Controls.SmoothSpeed;
    SkipClick();
}

void TGenericLinkWindow::SkipClick()
{
    TEventInfo& Current = EventList[size_t(CurrentEventIdx)];
    Current.LinkTemporary = Current.LinkValue;
    // With three entries, indexes 0 and 1 advance; at index 2 the test 3 < 3 fails and editing
    // ends.
    if (CurrentEventIdx + 1 < int32_t(EventList.size())) {
        ShowEntry(CurrentEventIdx + 1);
        FLinks.ShowHint(HintValueGaugeText(u"Multilink...", CurrentEventIdx, int32_t(EventList.size())));
        return;
    }
    // Learning ends before the close callback, so a later message cannot change the last entry.
    StopLearning();
    if (OnClose)
        OnClose();
}

void TGenericLinkWindow::EventSelectChange(int32_t Index)
{
    TEventInfo& Current = EventList[size_t(CurrentEventIdx)];
    Current.LinkTemporary = Current.LinkValue;
    // Reloads Controls from the chosen entry, so edits not accepted with OK are dropped.
    ShowEntry(Index);
}

void TGenericLinkWindow::ResetClick()
{
    Controls = TGenericLinkControls{};
    SetFormula(Controls.Formula);
    Changed();
}

void TGenericLinkWindow::LearnControl(const TMIDIInDevice& Device, const TMIDIProcessParams& Params)
{
    FLinks.ShowHint(LinkLearnHintText(Params));
    // Channel and controller number form one key: channel 2 and controller 7 give 2 * 65536 + 7 =
    // 131079. One movement sends many messages with the same key, and only the first is learned;
    // otherwise auto-detection would run through all the entries on a single movement.
    const int32_t Key = Params.MIDIChanEx * 65536 + Params.Data1;
    if (AutoUpdate && Key != FLastLearnedKey) {
        // Only the low four bits name the channel: 18 & 15 is 2, shown as 3. The port comes from
        // the device.
        Controls.Chan = (Params.MIDIChanEx & 15) + 1;
        Controls.Port = Device.PortNum;
        Controls.Ctrl = Params.Data1;
        Changed();
        if (FLinks.AutoDetectController())
            OkClick();
    }
    // Remembered even with AutoUpdate off, so after switching it on, the controller moved last is
    // learned only once another has been moved.
    FLastLearnedKey = Key;
}

void TGenericLinkWindow::Finish()
{
    if (FFinished)
        return;
    FFinished = true;
    StopLearning();
    ReleaseLinkFormula(FTempFormulaEval);
    ApplyChanges();
    TGenericMidiMapping* Mapping = FLinks.Mappings().Mapping();
    const std::u16string Folder = FLinks.MappingFolder();
    std::string Reason;
    if (Mapping && !Folder.empty() && !Mapping->SaveToPath(Folder, Reason)) {
        // The files on disk are older than the links in use: reloading them would lose these.
        MIDIEngineLinks().ShowMsgBox("Error|Your generic controller links could not be saved: " + Reason +
                                         ". They are kept until the program closes.",
                                     MessageBoxError);
        return;
    }
    // Returns from every port's links, loaded by Open, to those of the open inputs.
    FLinks.LoadGenericMappings(false);
}

void TGenericLinkWindow::ApplyChanges()
{
    TGenericMidiMapping* Mapping = FLinks.Mappings().Mapping();
    if (!Mapping)
        return;
    bool AnyChanged = false;
    TGenericMappingLinks& MappingLinks = FLinks.MappingLinks();
    MappingLinks.EnterMixLock();
    for (const TEventInfo& Info : EventList) {
        if (Info.WindowName.empty() || Info.LinkValue == Info.LinkOriginal)
            continue;
        AnyChanged = true;
        // Looked up by the original ID, because the new one may name another controller.
        if (TGenericMidiLink* Old = Mapping->FindLink(Info.WindowName, Info.LinkOriginal.Value))
            Mapping->DeleteLink(Old);
        // An entry reset to no controller ends here, with its old link removed and none added.
        if (GenericLinkControl(Info.LinkValue.Value) == NoControl)
            continue;
        TGenericMidiLink* Link =
            Mapping->AddLink(gmlPort, Info.WindowName, Info.WindowParam, Info.Identifier, Info.LinkValue.Value, -1);
        ReleaseLinkFormula(Link->MapFormulaEval);
        // Only a custom formula is compiled; without one the link reads back as "Input".
        if (IsCustomLinkFormula(Info.LinkValue.Formula))
            Link->MapFormulaEval = CompileLinkFormula(Info.LinkValue.Formula);
        Link->UseSmoothing = Info.LinkValue.Flags & LinkSmoothingFlag;
        Link->SmoothSpeed = Info.LinkValue.SmoothSpeed;
    }
    MappingLinks.LeaveMixLock();
    // Sent once for all entries, after the mixer lock is released.
    if (AnyChanged)
        FLinks.NotifyControllersMappingChanged();
}

void TGenericLinkWindow::StopLearning()
{
    // The flag makes repeated calls harmless and leaves alone a learner this window did not
    // install.
    if (!FLearning)
        return;
    FLearning = false;
    FLinks.Mappings().Learner = nullptr;
}

void TGenericLinkWindow::Changed()
{
    if (OnChange)
        OnChange();
}
