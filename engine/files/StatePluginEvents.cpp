/*
 * Writes one plugin as a run of events and reads such a run back, one event per call. The order of
 * the run carries the meaning: the opening name is remembered, the record then finds and opens the
 * plugin, and the name, icon, colour and state that follow go to whatever the record selected.
 * That selection lives in TStateReadContext, since the reader object itself lasts for a single
 * event. A state that does not suit its target is not restored; the load's result and
 * LastStateFormat then tell the caller where it belongs.
 */
#include "engine/files/StatePluginEvents.h"

#include <algorithm>
#include <string>

#include "Units/base/MessageBoxHook.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/files/frame/PluginRecord.h"
#include "engine/files/StateChannelEventIDs.h"
#include "engine/files/StateChannelRecords.h"
#include "engine/files/StatePayloadStream.h"
#include "engine/files/StateReadContext.h"
#include "engine/files/StateReader.h"
#include "engine/files/StateRecordMoves.h"
#include "engine/mixer/PluginRacks.h"
#include "platform/win/ByteOrder.h"

namespace {

constexpr int32_t RecordEditorFlags = EditorFlag_Visible | EditorFlag_Detached | EditorFlag_Maximized |
                                      EditorFlag_PluginEditor | EditorFlag_CaptionOnly;
constexpr int32_t LoadedEditorFlags = 0x30D;
constexpr int32_t OldReportMissingFlag = 1 << 16;
constexpr int32_t OldEditorSizeFlag = 1 << 17;
constexpr uint32_t PluginErrorBoxFlags = 16;
constexpr int32_t RestoreParamFlags = 17;
constexpr char16_t WrapperUID[] = u"Wirrow";

// Redirects: the state belongs elsewhere.
constexpr int32_t RedirectGeneratorState = 49;
constexpr int32_t RedirectEffectState = 50;
constexpr int32_t RedirectWrapperState = 80;

// Stored plugin types of the state event.
constexpr int32_t StateParamValues = 0, StateOldStream = 1, StateNativeStream = 2;
constexpr LongBool SaveStateValue = -1, RestoreOldStateValue = 2, RestoreStateValue = 0;

const char16_t PluginAdvice[] =
    u"\r\rIt is strongly advised to close the application and restart it, without trying to save your project.\r"
    u"You will find a backup history of your projects in the |Backup| folder in the browser.\r\r";
const char16_t PluginContact[] = u"Please contact your plugin's manufacturer about this problem.";

void ShowPluginError(const std::u16string& Name, const char16_t* What)
{
    HintMessageBox(u"Error|The |" + Name + What + PluginAdvice + PluginContact, PluginErrorBoxFlags);
}

// The editor flags are refreshed before they are masked, so the record holds the current ones.
// Only a mixer slot fills in Track and Index; anything else is marked prfGenerator, which the
// reader uses to choose between channel and slot.
TPluginRecord RecordOf(TExPlugin& Plugin)
{
    Plugin.UpdateEditorFlags();
    TPluginRecord R;
    int32_t Flags = Plugin.EditorFlags & RecordEditorFlags;
    if (const auto* Slot = dynamic_cast<const TPluginRack*>(&Plugin)) {
        R.Track = Slot->Track;
        R.Index = Slot->Index;
    } else {
        Flags |= prfGenerator;
    }
    if (Plugin.WantSD)
        Flags |= prfWantSD;
    if (Plugin.WantTP)
        Flags |= prfWantTP;
    R.PluginType = Plugin.PluginType;
    R.Flags = Flags;
    R.EditorSheetIndex = uint8_t(Plugin.EditorSheetIndex);
    R.EditorRect = {Plugin.EditorRect.Left, Plugin.EditorRect.Top, Plugin.EditorRect.Right, Plugin.EditorRect.Bottom};
    return R;
}

class TPluginEventReader {
public:
    TPluginEventReader(TStateReadContext& C, TStateEngineEvents& Engine)
        : C(C), Engine(Engine), R(C.Reader), Value(int32_t(R.ItemData)), Version(C.Version())
    {
    }

    TEventResult Read()
    {
        switch (R.ItemID) {
        case ID_PluginDefName: C.PluginDefName = R.ReadString(); break;
        case ID_PluginInfo:
            // Shorter records pass, as older streams may hold fewer fields; only a longer one is
            // refused.
            if (R.ItemSize > PluginRecordSize)
                return TEventResult::BadSize;
            SelectPlugin();
            break;
        case ID_Name:
        case ID_NameOld:
            if (C.NameTarget)
                C.NameTarget->SetName(R.ReadString());
            break;
        case ID_IconIndex:
            if (C.NameTarget)
                C.NameTarget->IconIndex = Value;
            break;
        case ID_Color: ReadColor(); break;
        case ID_PluginState:
            // CurPlugin is null unless the last record found and opened its plugin, so the state
            // of a missing or redirected plugin is skipped here.
            if (C.CurPlugin && R.ItemSize >= 1)
                RestoreState(*C.CurPlugin);
            break;
        }
        return TEventResult::Done;
    }

private:
    TPluginHosting& Hosting() { return C.Model.Rack.Hosting; }

    // Two values work together: the result reports the mismatch, and LastStateFormat is
    // overwritten with the format the state belongs to. Reading itself goes on.
    void Redirect(int32_t Format)
    {
        C.Result = StateFormatMismatch;
        LastStateFormat = Format;
    }

    void ReadColor()
    {
        if (!C.NameTarget)
            return;
        // The missing-sample colour wins over the stored one, and colours from version 3.5.3 or
        // older are not taken over.
        if (C.MissingSample)
            C.NameTarget->SetColor(MissingSampleColor);
        else if (Version > StateVersion(3, 5, 3))
            C.NameTarget->SetColor(Value);
    }

    // The slot an effect record addresses; nullptr when its numbers lie outside the mixer.
    TExPlugin* MixerSlot(const TPluginRecord& Rec)
    {
        // Old track numbers are moved in two steps, and the order matters because the second works
        // on the first one's result. Track 17 in a 3.5.0 stream becomes 65 and then 100, in a
        // 4.0.0 stream it stays 17, and 16 never moves. A mixer-track state ignores the stored
        // track and uses the target's.
        int32_t Track = Rec.Track;
        if (C.Format == sfFXTrack) {
            Track = C.Target.FXTrack;
        } else {
            if (Version < StateVersion(3, 6, 4) && Track > 16)
                Track = Wrapped(int64_t(Track) + 48);
            if (Version < StateVersion(8, 5, 0) && Track > 64)
                Track = Wrapped(int64_t(Track) + 35);
        }
        // The range is tested after the renumbering, since these numbers come from the file and
        // index the tables directly.
        if (Track < 0 || Track >= FXTrackCount || Rec.Index < 0 || Rec.Index >= FXSlotCount)
            return nullptr;
        return Hosting().FXTracks[Track].PluginsT[Rec.Index];
    }

    TExPlugin* AddressedPlugin(const TPluginRecord& Rec, bool Generator)
    {
        if (C.Format == sfPlugin)
            return C.Target.Plugin;
        if (C.Format == sfChannel) {
            if (!Generator) {
                Redirect(RedirectEffectState);
                return nullptr;
            }
            // The first choice is the channel being read, which may be a layer child; the target
            // serves when no channel event came before the record.
            TPublicChannel* Chan = C.CurChannel ? C.CurChannel : C.Target.Channel;
            if (Chan && !C.PluginDefName.empty()) {
                Chan->SetType(ChanType_Generator, false);
                Engine.LoadChannelSample(*Chan, u"");
            }
            return Chan;
        }
        if (Generator && C.CurChannel)
            return C.CurChannel;
        return MixerSlot(Rec);
    }

    // Whether Plugin may take the record's state; else the state is redirected.
    bool Fits(TExPlugin& Plugin, bool Generator)
    {
        // A stored wrapper state cannot go into a valid plugin with another UID. Project and
        // mixer-track loads skip this test.
        if ((C.Format == sfChannel || C.Format == sfPlugin) && Plugin.IsValid() && Plugin.PluginUID != WrapperUID &&
            C.PluginDefName == WrapperUID) {
            Redirect(RedirectWrapperState);
            return false;
        }
        // Equality means a mismatch: an effect (true) met a generator record (true), or a
        // generator (false) met an effect record (false).
        if (Plugin.IsEffect() == Generator) {
            Redirect(Generator ? RedirectGeneratorState : RedirectEffectState);
            return false;
        }
        return true;
    }

    // Resolves the record to a plugin, checks that it fits, opens it under the remembered name and
    // applies the record. CurPlugin is cleared first and set only after success, so each early
    // return leaves the following state event without a target. NameTarget is set sooner, so name,
    // icon and colour can still arrive when the plugin fails to open.
    void SelectPlugin()
    {
        const TPluginRecord Rec = DecodePluginRecord(R.ItemPtr(), R.ItemSize);
        const bool Generator = Rec.Flags & prfGenerator;
        C.PluginStoredType = Rec.PluginType;
        // From 2.5.2 on, a low type byte of 0xFF turns the warning off; older records turn it on
        // with a flag bit.
        const bool ReportMissing = Version >= StateVersion(2, 5, 2) ? (Rec.PluginType & 0xFF) != 0xFF
                                                                    : (Rec.Flags & OldReportMissingFlag) != 0;
        C.CurPlugin = nullptr;
        TExPlugin* Plugin = AddressedPlugin(Rec, Generator);
        // A channel the rack does not list takes nothing; mixer slots are not channels and pass
        // this test.
        if (auto* Chan = dynamic_cast<TPublicChannel*>(Plugin); Chan && C.Model.Rack.ChanList.IndexOf(Chan) < 0)
            Plugin = nullptr;
        C.NameTarget = Plugin;
        C.MissingSample = false;
        if (!Plugin || !Fits(*Plugin, Generator))
            return;
        // Audio stays suspended while the plugin is opened and set up, so a new return below this
        // line must resume it as the existing ones do.
        Engine.SuspendAudioOutput();
        if (!C.PluginDefName.empty()) {
            const int32_t Opened = Engine.OpenPlugin(*Plugin, C.PluginDefName);
            if (Opened >= 1 || Plugin->PluginType < 0) {
                if (ReportMissing)
                    ShowMissingPluginWarning(Hosting(), C.PluginDefName);
                if (C.Format == sfPlugin)
                    C.Result = StatePluginMissing;
                Engine.ResumeAudioOutput();
                return;
            }
        }
        // Also reached with no remembered name: the plugin is then left as it is and only the
        // record is applied.
        C.CurPlugin = Plugin;
        ApplyRecord(*Plugin, Rec, R.ItemPtr(), R.ItemSize);
        Engine.ResumeAudioOutput();
    }

    void ApplyRecord(TExPlugin& Plugin, const TPluginRecord& Rec, const uint8_t* Data, int64_t Size)
    {
        // Channel and plugin states leave the stored window position and flags unused and just
        // show the editor of a loaded plugin.
        if (C.Format == sfChannel || C.Format == sfPlugin) {
            if (Plugin.BrivoPlug)
                Engine.ShowPluginEditor(Plugin);
            return;
        }
        int32_t Flags = Rec.Flags;
        Plugin.SetWantSD(Flags & prfWantSD);
        // Streams before 6.1.6 get this flag whatever they stored, so it must be added before
        // SetWantTP reads it.
        if (Version < StateVersion(6, 1, 6))
            Flags |= prfWantTP;
        Plugin.SetWantTP(Flags & prfWantTP);
        if (Version < StateVersion(2, 5, 2)) {
            // The old layout keeps left and top at offsets 8 and 12, but right and bottom at 36
            // and 40, and those only with the size flag. Without it the plugin keeps its right and
            // bottom values.
            const auto B = PaddedCopy<PluginRecordSize>(Data, Size);
            Plugin.EditorRect.Left = GetLEI32(&B[8]);
            Plugin.EditorRect.Top = GetLEI32(&B[12]);
            if (Flags & OldEditorSizeFlag) {
                Plugin.EditorRect.Right = GetLEI32(&B[36]);
                Plugin.EditorRect.Bottom = GetLEI32(&B[40]);
            }
        } else {
            Plugin.EditorRect = {Rec.EditorRect.Left, Rec.EditorRect.Top, Rec.EditorRect.Right, Rec.EditorRect.Bottom};
        }
        Plugin.EditorFlags = Flags & LoadedEditorFlags;
        Plugin.EditorSheetIndex = Rec.EditorSheetIndex;
    }

    void RestoreState(TExPlugin& Plugin)
    {
        const uint8_t* Data = R.ItemPtr();
        const int64_t Size = R.ItemSize;
        // EndHybridize must follow on every path; catching everything in between ensures that a
        // throwing plugin cannot skip it.
        Plugin.StartHybridize();
        try {
            TBrivoPlug* Native = Plugin.BrivoPlug;
            if (C.PluginStoredType == StateParamValues && Native) {
                // The smaller count wins: 10 bytes hold two whole values, so a plugin with 8
                // parameters gets the first two and the last 2 bytes are ignored.
                const int64_t Count = std::min<int64_t>(Size / 4, Plugin.NumParams);
                for (int32_t I = 0; I < Count; ++I)
                    Native->ProcessParam(I, GetLEI32(Data + 4 * I), RestoreParamFlags);
            } else if ((C.PluginStoredType == StateOldStream || C.PluginStoredType == StateNativeStream) && Native) {
                // The stream reads the event's bytes in place and both objects end with this
                // block, so the plugin must not keep the pointer.
                TPayloadStream S(Data, Size);
                TPluginStreamFace Face(S);
                Native->SaveRestoreState(&Face, C.PluginStoredType == StateOldStream ? RestoreOldStateValue : RestoreStateValue);
            }
        } catch (...) {
            // Whatever a plugin throws ends at the host: the user is told and reading goes on.
            ShowPluginError(C.PluginDefName, u"| plugin has caused a critical error while loading its state.");
        }
        Plugin.EndHybridize();
        if (Version < StateVersion(11, 5, 12) && dynamic_cast<TPluginRack*>(&Plugin))
            Plugin.ResetNameIfDefault();
        Plugin.UpdateEditorCaption();
    }

    TStateReadContext& C;
    TStateEngineEvents& Engine;
    TStreamFrameReader& R;
    const int32_t Value;
    const int32_t Version;
};

} // namespace

// The opening name must precede the record, because the reader opens the plugin as soon as the
// record arrives. Name, icon, colour and state must follow it, because the record selects their
// target.
int32_t WriteStatePluginEvents(TStreamFrameWriter& W, TExPlugin& Plugin)
{
    W.StoreString(ID_PluginDefName, Plugin.OrigPluginName);
    const auto Record = EncodePluginRecord(RecordOf(Plugin));
    W.StoreBuffer(ID_PluginInfo, Record.data(), PluginRecordSize);
    if (!Plugin.PluginName.empty())
        W.StoreString(ID_Name, Plugin.PluginName);
    W.StoreInt(ID_IconIndex, Plugin.IconIndex);
    W.StoreInt(ID_Color, Plugin.Color);
    if (Plugin.PluginType != PluginType_Native || !Plugin.BrivoPlug)
        return 0;
    // The state is collected here first, so an exception halfway leaves no partial event in W.
    TMemoryStream State;
    try {
        TPluginStreamFace Face(State);
        Plugin.BrivoPlug->SaveRestoreState(&Face, SaveStateValue);
    } catch (...) {
        ShowPluginError(Plugin.OrigPluginName, u"| plugin has caused a critical error while saving its state.\r"
                                               u"There are chances that your project hasn't been saved correctly.");
        return 4;
    }
    W.StoreBuffer(ID_PluginState, State.Memory(), int32_t(State.GetSize()));
    return 0;
}

// Keep this list equal to the cases in TPluginEventReader::Read: an id listed only here would be
// taken as read and do nothing.
bool IsPluginEventID(int32_t ID)
{
    switch (ID) {
    case ID_PluginDefName: case ID_PluginInfo: case ID_Name: case ID_NameOld: case ID_IconIndex: case ID_Color:
    case ID_PluginState:
        return true;
    default:
        return false;
    }
}

TEventResult ReadPluginEvent(TStateReadContext& C, TStateEngineEvents& Engine)
{
    return TPluginEventReader(C, Engine).Read();
}
