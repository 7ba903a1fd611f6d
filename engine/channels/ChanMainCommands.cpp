/*
 * Turns main-window clicks into changes of the snap, the recording switches, and the enabled state
 * of channels and effect slots. Whatever touches the window, the editors or the menus goes out
 * through Links, while channels and slots change by events. The object's own state is the current
 * snap and the last one that wasn't NoSnap, which lets the snap switch go back and forth.
 */
#include "engine/channels/ChanMainCommands.h"

#include "Units/base/AllTools_Progress.h"
#include "engine/channels/ChanListSelection.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ProgressGauge.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongRecording.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXTrack.h"
#include "platform/win/Clipboard.h"
#include "platform/win/CodePage.h"

namespace {

// Exclusive upper bound of the IDs that SoloMenuClick decodes as mixer events.
constexpr int32_t ChanCmdGlobalIDBase = 0x40000000;

bool ChanCmdSlotEnabled(int32_t Track, int32_t Slot)
{
    return SetEventValue(FXEventID(Track, Slot, FXItemSlotEnable), 0, EV_Read) >= 1;
}

// Only that slot stays on, or every slot comes on when it already was the only one.
void ChanCmdSoloFXSlot(int32_t Track, int32_t Slot)
{
    // Starts false when the slot itself is off; the loop then stops at the first other slot found
    // on.
    bool OnlyOne = ChanCmdSlotEnabled(Track, Slot);
    for (int32_t S = 0; S < FXSlotCount && OnlyOne; ++S)
        OnlyOne = S == Slot || !ChanCmdSlotEnabled(Track, S);
    // With slots 2 and 5 on, soloing 2 leaves only 2; soloing 2 again turns every slot on.
    for (int32_t S = 0; S < FXSlotCount; ++S)
        SetEventValue(FXEventID(Track, S, FXItemSlotEnable), OnlyOne || S == Slot ? 1 : 0, MuteButtonFlags);
}

} // namespace

void TChanMainCommands::SnapSelectChange(int32_t Index)
{
    Snap = Index;
    // NoSnap is not remembered, otherwise SwitchSnap would have nothing to return to. From snap 5
    // one switch gives 3 (NoSnap), the next gives 5 again.
    if (Index != NoSnap)
        RememberedSnap = Index;
    Links.RefreshEditors();
    Links.ShowSnapLabel(Index != NoSnap);
}

void TChanMainCommands::SwitchSnap() { SnapSelectChange(Snap == NoSnap ? RememberedSnap : NoSnap); }

void TChanMainCommands::SnapLabelMouseDown(bool LeftButton)
{
    if (LeftButton)
        SwitchSnap();
}

void TChanMainCommands::BlendRecordMenuClick(TSongRecording& Recording)
{
    Recording.Switches.BlendRecording = !Recording.Switches.BlendRecording;
    Links.ShowBlendRecordButton(Recording.Switches.BlendRecording);
}

void TChanMainCommands::SoloMenuClick(TChannelRack& Rack)
{
    int32_t Kind = 0, ID = 0;
    if (!Links.LastFocusedControl(Kind, ID))
        return;
    if (Kind == ChannelControlKind) {
        // The channel number sits above the low 16 bits of the event ID: 0x30005 means channel 3.
        // Negative IDs name no channel.
        if (ID >= 0)
            SoloChannelAt(Rack, ID >> 16);
    } else if (ID >= MixerEventIDBase && ID < ChanCmdGlobalIDBase) {
        const TFXEventItem Item = DecodeFXEventID(ID);
        if (Item.Track >= 0)
            ChanCmdSoloFXSlot(Item.Track, Item.Slot);
    }
}

void TChanMainCommands::ProgressCallBack(TProgressGauge& Gauge, void* Sender, int64_t Pos, int64_t Total)
{
    if (Total <= 0)
        Links.ShowHint(Utf8ToUtf16(ThreadProgressText));
    else
        Gauge.ShowProgressGauge(Sender, Pos, Total);
}

bool TChanMainCommands::EEPasteMIDIMenuClick()
{
    if (!Links.EditorTakesMIDI())
        return false;
    // Registering a name again returns the same format number, so this can run on each paste.
    const UINT Format = RegisterClipboardFormat(MIDIFileClipboardFormat);
    if (!OpenClipboard(nullptr))
        return false;
    std::vector<uint8_t> Data;
    const bool Got = IsClipboardFormatAvailable(Format) && GetClipboardData(Format, Data);
    // The bytes are already in Data, so the clipboard is released before the import and other
    // programs needn't wait for it.
    CloseClipboard();
    if (Got)
        Links.ImportMIDIIntoEditor(Data);
    return Got;
}

void TChanMainCommands::PatNextEmptyBtnClick(const TChanCommandButton& Button)
{
    // The anchor is the button's left edge at half its height: Top 100 and Height 20 give Y 110.
    Links.SelectNextEmptyPattern(0, Button.Left, Button.Top + Button.Height / 2);
}

void TChanMainCommands::PatNextEmptyBtnMouseUp(const TChanCommandButton& Button, bool RightButton)
{
    if (RightButton)
        Links.SelectNextEmptyPattern(1, Button.Left, Button.Top + Button.Height / 2);
}

void TChanMainCommands::PatMenuBtnBeforePopup(const TChanCommandButton& Button, int32_t ClickY)
{
    Links.ShowPatternMenu(Button.Left, ClickY);
}
