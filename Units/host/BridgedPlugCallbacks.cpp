/*
 * Turns the messages the bridge program sends about its plugin into calls on the host or on the
 * callback target. HandleBridgeCallback takes the received message, and answers travel back in
 * that same message through SetParam and SetAsString. Parameter indexes pass IsParamIndex and
 * lengths in share 7 pass InVariousData before they are used. An editor change is only posted
 * here; HandleBridgePostedMessage completes it later by rereading the editor properties and then
 * telling the host.
 */
#include "Units/host/BridgedPlugCallbacks.h"

#include <cstring>
#include <string>
#include <vector>

#include "Units/host/BrivoPlugIntf.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {
constexpr int64_t StuffEditor = 0x20;
constexpr int64_t StuffIO = 0x01;
constexpr int64_t StuffKeyNames = 0x08;
constexpr int64_t StuffParameters = 0x02;
constexpr int64_t StuffPresets = 0x04;
constexpr int64_t StuffLatency = 0x10;

// An unmapped share 3 counts as having no parameters, so any index is then refused and logged.
// With a count of 8, indexes 0 to 7 pass.
bool IsParamIndex(TWrapperBridge& Bridge, int64_t Index)
{
    const int64_t Count = Bridge.PluginInfo ? GetLE32(Bridge.PluginInfo + BridgePluginInfo::NumParamsAt) : 0;
    if (Index >= 0 && Index < Count)
        return true;
    Bridge.LogProtocolError("parameter " + std::to_string(Index) + " of " + std::to_string(Count));
    return false;
}

// Count bytes of share 7, if it holds them.
bool InVariousData(TWrapperBridge& Bridge, int64_t Count, const char* What)
{
    const int64_t Size = Bridge.GetShareBlockSize(BridgeShareVarious);
    if (Bridge.VariousData && Count >= 0 && Count <= Size)
        return true;
    Bridge.LogProtocolError(std::string(What) + " of " + std::to_string(Count) + " bytes, share 7 holds " +
                            std::to_string(Size));
    return false;
}

// Changes is a bit set, so one message can report several changes: 0x12 covers parameters and then
// latency. Key names go out on their own, while parameters and presets are gathered into one
// notification.
void StuffChanged(TWrapperBridge& Bridge, int64_t Changes, int64_t Options, TAudioPluginHostIf& Host,
                  TBridgeCallbackTarget& Target)
{
    if (Changes & StuffEditor) {
        // Reread first, so that the new properties are there when the host is told.
        Target.RetrieveEditorProperties();
        Host.OnEditorChange((Options & 1) != 0);
    }
    if (Changes & StuffIO)
        Host.OnIOChanged();
    if (Changes & StuffKeyNames)
        Target.DoStuffChanged(scKeyNames, true);
    TStuffChangedSet Set = 0;
    if (Changes & StuffParameters)
        Set |= scParameters;
    if (Changes & StuffPresets)
        Set |= scPresets;
    Target.DoStuffChanged(Set, true);
    if ((Changes & StuffLatency) && Bridge.PluginInfo) {
        Target.SetPluginLatency(GetLE32(Bridge.PluginInfo + BridgePluginInfo::LatencyAt));
        Host.OnLatencyChanged(false);
    }
}

void AddNotes(TWrapperBridge& Bridge, TAudioPluginHostIf& Host)
{
    // The fixed head must be known to lie in the share before Count can be read from it.
    constexpr int64_t Header = int64_t(offsetof(TNotesParams, NoteParams));
    if (!InVariousData(Bridge, Header, "notes"))
        return;
    const int64_t Count = GetLEI32(Bridge.VariousData + offsetof(TNotesParams, Count));
    // Count has 32 bits and the product is taken in 64, so a huge count cannot wrap to a small
    // size that would pass the check below.
    const int64_t Bytes = Header + Count * int64_t(sizeof(TNoteParamsItem));
    if (Count < 0 || !InVariousData(Bridge, Bytes, "notes"))
        return;
    // A copy: the peer may write the share while the host reads the notes.
    std::vector<uint64_t> Copy(size_t(Bytes + 7) / 8);
    std::memcpy(Copy.data(), Bridge.VariousData, size_t(Bytes));
    // The peer may have changed Count between the read above and the copy. The copy was sized for
    // the checked value, so that one is put back.
    reinterpret_cast<PNotesParams>(Copy.data())->Count = int32_t(Count);
    Host.AddNotesToPianoroll(reinterpret_cast<PNotesParams>(Copy.data()));
}
} // namespace

bool HandleBridgeCallback(TWrapperBridge& Bridge, TBridgeMessage& Msg, TAudioPluginHostIf& Host,
                          TBridgeCallbackTarget& Target)
{
    const int64_t P0 = Msg.Param(0);
    const int64_t P1 = Msg.Param(1);
    const bool Valid = Target.IsPluginValid();
    switch (Msg.Command()) {
    case bcOnProgress:
        if (Valid)
            Host.OnProgress(int32_t(P0));
        break;
    case bcSysEx:
        if (Valid && InVariousData(Bridge, P1, "SysEx"))
            Host.SendSysEx(int32_t(P0), int32_t(P1), Bridge.VariousData);
        break;
    case bcShowMsgBox:
        Msg.SetParam(0, Host.ShowMsgBox(Msg.AsString(), int32_t(P0)));
        break;
    case bcGetParamMenuEntry: {
        TParamMenuEntry Entry{nullptr, 0};
        if (Valid && IsParamIndex(Bridge, P0) && Host.GetParamMenuEntry(int32_t(P0), int32_t(P1), Entry)) {
            Msg.SetParam(0, Entry.Flags);
            Msg.SetAsString(Entry.Name ? Utf8ToUtf16(Entry.Name) : std::u16string());
        } else {
            // A refused index, or an entry the host does not supply, is still answered, with an
            // empty name.
            Msg.SetAsString(u"");
        }
        break;
    }
    case bcExecuteParamMenuEntry:
        if (Valid && IsParamIndex(Bridge, P0))
            Host.ExecuteParamMenuEntry(int32_t(P0), int32_t(P1));
        break;
    case bcTicksToSamples:
        Msg.SetParam(0, Host.ConvertTime(true, int32_t(P0)));
        break;
    case bcSamplesToTicks:
        Msg.SetParam(0, Host.ConvertTime(false, int32_t(P0)));
        break;
    case bcStuffChanged:
        if (Valid)
            StuffChanged(Bridge, P0, P1, Host, Target);
        break;
    case bcOnHint:
        Host.OnHint(Msg.AsString(), P0 != 0);
        break;
    case bcOnParamChanged:
        // The value travels as the bit pattern of a float in the low 32 bits of P1.
        if (Valid && IsParamIndex(Bridge, P0))
            Target.PluginParamChanged(int32_t(P0), BitsToFloat(uint32_t(P1)));
        break;
    case bcOnEditorChange:
        Bridge.PostDelayedMessage(BridgePostedEditorChange, 0);
        break;
    case bcProcessingDisabled:
        Host.OnProcessingDisabled(int32_t(P0));
        break;
    case bcAddNotesToPR:
        AddNotes(Bridge, Host);
        break;
    default:
        // Tells the caller that the command is no callback.
        return false;
    }
    return true;
}

void HandleBridgePostedMessage(WPARAM Msg, TAudioPluginHostIf& Host, TBridgeCallbackTarget& Target)
{
    if (Msg != BridgePostedEditorChange)
        return;
    Target.RetrieveEditorProperties();
    Host.OnEditorChange(false);
}
