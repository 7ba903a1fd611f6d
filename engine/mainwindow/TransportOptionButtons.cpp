/*
 * Wires the record, metronome, step edit, scroll and keyboard option buttons, the record menu, the
 * song-position slider and the master controls to their handlers. Most option clicks invert a
 * transport flag, show it on the button and notify the controller devices. The record filter is a
 * set of bits that both the record question and the menu change, after which the button's hint is
 * refreshed. Dragging the song-position slider only shows the position; the transport moves on
 * release. Settings used by the mixer are changed under its lock.
 */
#include "engine/mainwindow/TransportOptionButtons.h"

#include "Units/base/WindowTools.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/gui/QuickPopup.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineProjectReset.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/Transport.h"
#include "engine/app/TransportLinks.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/commands/HintMessages.h"
#include "engine/midi/ControllerNotifications.h"
#include "engine/mainwindow/GeneralOptions.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/RenderSummary.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/Keyboard.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t MasterControlFlags = 973;
constexpr uint32_t RecordQuestionFlags = 38, DontAskAgainFlag = 0x20000;
// These are bits that combine: notes and automation together make 3. Filter_All also holds bit 8,
// which has no name of its own here.
enum : int32_t { Filter_Automation = 1, Filter_Notes = 2, Filter_Audio = 4, Filter_All = 15 };
// The values count up from 256 in the order of RecordAnswers, so the third answer is 258. Adding
// or moving an answer means changing both lists together.
enum : int32_t { Answer_EditorAudio = 256, Answer_PlaylistAudio, Answer_NotesAndAutomation, Answer_Everything, Answer_Help };
enum : int32_t { OneClick_Playlist = 1, OneClick_Editor = 2 };
constexpr int32_t RecordHelpContext = 69;

const std::u16string RecordQuestion =
    u"Запись|Что Вы хотите |записать|?\r\n\r\nПримечание: Смотрите справку для получения информации запись.\r\n"
    u"Правый-клик на кнопке записи выведет список |фильтр записи|. ";
const std::vector<std::string> RecordAnswers = {
    "Audio, into the Soreth audio editor/recorder", "Audio, into the playlist as an audio clip",
    "Notes and automation", "Everything", "Show me some more help"};

// The filter items must be the first four entries of the record menu, since the callers ask for
// indexes 0 to 3. Which bit an item stands for comes from its Tag, not from its index.
TMenuItem* RecFilterItem(TTamborelMainForm& Form, int32_t Index) { return Form.RecMenu->Items().Items(Index); }

} // namespace

TTransportOptionButtons::TTransportOptionButtons(TTamborelMainForm& SetForm, TTransport& SetTransport)
    : Form(SetForm), Transport(SetTransport)
{
    Form.LoopRecordBtn->OnClick = [this](TObject&) { LoopRecordBtnClick(); };
    Form.BlendRecordBtn->OnClick = [this](TObject&) { BlendRecordBtnClick(); };
    Form.PrecountBtn->OnClick = [this](TObject&) { PrecountMenuClick(); };
    Form.StartOnInputBtn->OnClick = [this](TObject&) { StartOnInputBtnClick(); };
    Form.MetronomeBtn->OnClick = [this](TObject&) { MetronomeMenuClick(); };
    Form.StepEditBtn->OnClick = [this](TObject&) { StepEditBtnClick(); };
    Form.AutoScrollBtn->OnClick = [this](TObject&) { AutoScrollBtnClick(); };
    Form.KbToMIDIBtn->OnClick = [this](TObject&) { KBToMIDIMenuClick(); };
    Form.RecBtn->OnClick = [this](TObject&) { RecBtnClick(); };
    Form.RecBtn->OnMouseUp = [this](TObject&, TMouseButton Button, TShiftState Shift, int32_t, int32_t) {
        RecBtnMouseUp(Button, Shift);
    };
    Form.RecMenu->OnPopup = [this](TObject&) { RecMenuPopup(); };
    for (int32_t I = 0; I < 4; ++I)
        RecFilterItem(Form, I)->OnClick = [this](TObject& Item) { RecfilterMenuClick(Item); };
    Form.RecMustPlayMenu->OnClick = [this](TObject&) { RecToSSMenuClick(); };
    Form.SongPosSlider->OnRelease = [this](TObject&) { SongPosSliderRelease(); };
    Form.SongPosSlider->OnChange = [this](TObject&) { SongPosSliderChange(); };
    Form.MainVolSlider->OnChange = [this](TObject& C) { MasterControlChange(C); };
    Form.MainPitchSlider->OnChange = [this](TObject& C) { MasterControlChange(C); };
    Form.TempoSelect->OnChange = [this](TObject& C) { MasterControlChange(C); };
    // Controls belong to the GUI thread: a project a host loads on a thread of its own leaves the
    // control as it was.
    EngineObjects->MainWindowLinks().ShowTempo = [this](int32_t Tempo) {
        if (IsMainThread())
            Form.TempoSelect->UpdateValue(Tempo, false);
    };
}

// Clears each handler the constructor set, because they all capture this. ShowTempo matters as
// much as the controls: it sits in the engine's links, which do not belong to this object.
TTransportOptionButtons::~TTransportOptionButtons()
{
    for (TQuickBtn* Btn : {Form.LoopRecordBtn, Form.BlendRecordBtn, Form.PrecountBtn, Form.StartOnInputBtn,
                           Form.MetronomeBtn, Form.StepEditBtn, Form.AutoScrollBtn, Form.KbToMIDIBtn, Form.RecBtn})
        Btn->OnClick = nullptr;
    Form.RecBtn->OnMouseUp = nullptr;
    Form.RecMenu->OnPopup = nullptr;
    for (int32_t I = 0; I < 4; ++I)
        RecFilterItem(Form, I)->OnClick = nullptr;
    Form.RecMustPlayMenu->OnClick = nullptr;
    Form.SongPosSlider->OnRelease = Form.SongPosSlider->OnChange = nullptr;
    Form.MainVolSlider->OnChange = Form.MainPitchSlider->OnChange = Form.TempoSelect->OnChange = nullptr;
    EngineObjects->MainWindowLinks().ShowTempo = nullptr;
}

// The keyboard and auto-scroll buttons do not come through here, so their handlers invert and show
// their own flags, without a notice to the controllers.
void TTransportOptionButtons::ToggleOption(bool& Option, TQuickBtn& Button)
{
    Option = !Option;
    Button.SetChecked(Option);
    Transport.Links().NotifyControllersStateChanged();
}

// The range follows the new setting: recording without a loop plays on past the range's end.
void TTransportOptionButtons::LoopRecordBtnClick()
{
    ToggleOption(Transport.LoopRecord, *Form.LoopRecordBtn);
    // Taken only after ToggleOption, so the button and the controllers are updated outside the
    // mixer lock, which then covers just the new range.
    TPICriticalSectionLock Lock(EngineObjects->Mix().MixLock);
    Transport.UpdatePlayRange();
}

void TTransportOptionButtons::BlendRecordBtnClick() { ToggleOption(Transport.BlendRecordOption, *Form.BlendRecordBtn); }
void TTransportOptionButtons::PrecountMenuClick() { ToggleOption(Transport.PrecountOption, *Form.PrecountBtn); }
void TTransportOptionButtons::StartOnInputBtnClick()
{
    ToggleOption(Transport.StartOnInputOption, *Form.StartOnInputBtn);
}

// The mix routine reads the metronome switch under the mixer lock.
void TTransportOptionButtons::MetronomeMenuClick()
{
    // Works on a copy, because ToggleOption writes through its reference without the lock. The
    // real switch is stored below, once the lock is held.
    bool On = EngineObjects->Routine().MetronomeOn;
    ToggleOption(On, *Form.MetronomeBtn);
    TPICriticalSectionLock Lock(EngineObjects->Mix().MixLock);
    EngineObjects->Routine().MetronomeOn = On;
}

void TTransportOptionButtons::StepEditBtnClick()
{
    TTransportLinks& L = Transport.Links();
    // Asks the links for the current mode instead of reading the button; SetStepEditMode then
    // brings the button into line.
    L.SetStepEditMode(!L.StepEditMode());
}

// Scroll Lock off means auto-scroll on. The key handler toggles auto-scroll on Scroll Lock
// unless the button's Tag says the press is the button's own.
void TTransportOptionButtons::AutoScrollBtnClick()
{
    TQuickBtn& Btn = *Form.AutoScrollBtn;
    Transport.AutoScrollOption = !Transport.AutoScrollOption;
    Btn.SetChecked(Transport.AutoScrollOption);
    // A nonzero Tag means a Scroll Lock press is already being dealt with. The option and button
    // have changed by now, but no further key press is sent.
    if (Btn.Tag != 0)
        return;
    Btn.Tag = -1;
    // The low bit of GetKeyState is the key's toggle state, not whether it is held down.
    const bool ScrollLockOn = GetKeyState(VK_SCROLL) & 1;
    // Equal values mean that key and option disagree. With auto-scroll just turned on and Scroll
    // Lock lit, both are true and a press is sent to put the lock out; with the lock already off,
    // nothing is sent.
    if (ScrollLockOn == Transport.AutoScrollOption)
        SendKeyInput(VK_SCROLL, 0, 1);
    Btn.Tag = 0;
}

void TTransportOptionButtons::KBToMIDIMenuClick()
{
    Transport.TypingKeyboardToMIDI = !Transport.TypingKeyboardToMIDI;
    Form.KbToMIDIBtn->SetChecked(Transport.TypingKeyboardToMIDI);
}

void TTransportOptionButtons::RecBtnClick()
{
    const bool Down = Form.RecBtn->Down();
    // Armed before playback is started below, so the transport already knows about the recording
    // when it begins to play.
    Transport.SetRecordArmed(Down);
    // Starts playback through the start button, and only if that is not already down, since
    // another press would not be a start.
    if (Down && Transport.RecordWhenPlaying && !Form.StartBtn->Down())
        Form.StartBtn->UpdateState(true, true);
}

void TTransportOptionButtons::RecBtnMouseUp(TMouseButton Button, TShiftState Shift)
{
    // Asks only after a left or middle release that leaves the button down; switching recording
    // off raises no question, and the right button is left to the menu.
    if ((Button != TMouseButton::mbLeft && Button != TMouseButton::mbMiddle) || !Form.RecBtn->Down())
        return;
    DSTITFIdent = u"PopupRec";
    // Holding Alt leaves DontAskAgainFlag out of the flags.
    const uint32_t Flags = RecordQuestionFlags | ((Shift & ssAlt) ? 0 : DontAskAgainFlag);
    TSettingsWindowLinks& Settings = *MainWindowLinks().Settings;
    switch (ShowMsgBoxButtons(RecordQuestion, Flags, RecordAnswers)) {
    case Answer_EditorAudio:
        Transport.SetRecordFilter(Filter_All);
        // The one answer that disarms the transport: the recording is handed to OneClickRecord
        // with the editor as its target. The playlist answer leaves the arming as it is.
        Transport.SetRecordArmed(false);
        Settings.OneClickRecord(OneClick_Editor);
        break;
    case Answer_PlaylistAudio:
        Transport.SetRecordFilter(Filter_Audio);
        Settings.OneClickRecord(OneClick_Playlist);
        break;
    case Answer_NotesAndAutomation: Transport.SetRecordFilter(Filter_Automation | Filter_Notes); break;
    case Answer_Everything: Transport.SetRecordFilter(Filter_All); break;
    case Answer_Help: Settings.ShowHelpContext(RecordHelpContext); break;
    default: break;  // closed, or suppressed (512)
    }
    // Reached for every answer, including a closed box, which leaves the filter unchanged.
    UpdateRecordButtonHint(Form);
}

void TTransportOptionButtons::RecMenuPopup()
{
    // The checks are set afresh at each opening because the record question can change the filter
    // too. With filter 3, an item whose Tag is 2 is checked and one whose Tag is 4 is not.
    for (int32_t I = 0; I < 4; ++I) {
        TMenuItem& Item = *RecFilterItem(Form, I);
        Item.SetChecked(Transport.RecordFilter & int32_t(Item.Tag));
    }
    Form.RecMustPlayMenu->SetChecked(Transport.RecordWhenPlaying);
}

void TTransportOptionButtons::RecfilterMenuClick(TObject& Sender)
{
    const auto& Item = static_cast<TMenuItem&>(Sender);
    const int32_t Bit = int32_t(Item.Tag);
    // Checked() is taken as the state after the click. From filter 15, unchecking an item with Tag
    // 4 gives 11, and checking it again gives 15. The other bits stay as they were.
    Transport.SetRecordFilter(Item.Checked() ? Transport.RecordFilter | Bit : Transport.RecordFilter & ~Bit);
    UpdateRecordButtonHint(Form);
}

void TTransportOptionButtons::RecToSSMenuClick() { Transport.RecordWhenPlaying = Form.RecMustPlayMenu->Checked(); }

std::u16string SongPosHintText(const TSongState& Song, int32_t Ticks)
{
    return u"^^" + SongTimeText(Song.TicksToMS(Ticks)) + u"^" + GetHintValue_SongPos(Song, Ticks);
}

// The position the handle stands at, while it moves; the controllers' displays follow.
void TTransportOptionButtons::SongPosSliderChange()
{
    // A maximum of zero means an empty song, so there is no position to show. Nothing here moves
    // the transport; that waits for SongPosSliderRelease.
    if (Form.SongPosSlider->Max() <= 0)
        return;
    Form.ShowHintMsg(SongPosHintText(EngineObjects->Song(), Form.SongPosSlider->Value()));
    EngineObjects->MIDIDevices().Controllers().UpdateControllerSongPos();
}

// An empty song has nothing to move to.
void TTransportOptionButtons::SongPosSliderRelease()
{
    if (Form.SongPosSlider->Max() > 0)
        Transport.SetSongPos(Form.SongPosSlider->Value(), 0);
}

void TTransportOptionButtons::MasterControlChange(TObject& Control)
{
    // The cast is unchecked, so a control wired to this handler must be a TCustomSelector whose
    // Tag holds its event ID.
    auto& Selector = static_cast<TCustomSelector&>(Control);
    SetEventValue(int32_t(Selector.Tag), Selector.Value(), MasterControlFlags);
}
