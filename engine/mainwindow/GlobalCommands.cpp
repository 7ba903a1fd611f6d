/*
 * Carries a numbered command through a fixed chain: permission, posting, popup menu, focused
 * window, then the program's own action, stopping at the first stage that takes it. Value above 0
 * is a press for button-like commands and a signed amount for stepping ones. The last stage works
 * through the main form's controls, the transport and the installed GlobalCommandLinks, and then
 * tells the controllers that the state may have changed. The jog functions at the end serve that
 * stage and can be called directly.
 */
#include "engine/mainwindow/GlobalCommands.h"

#include "Units/base/GenericTransport.h"
#include "Units/base/WindowTools.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickDock_ControlBar.h"
#include "Units/gui/NewMenu.h"
#include "Units/gui/QuickControls.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/VectorForm.h"
#include "engine/app/AppReady.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainForms.h"
#include "engine/app/Transport.h"
#include "engine/app/TransportLinks.h"
#include "engine/mainwindow/GlobalCommandLinks.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/TempoTap.h"
#include "platform/vcl/Screen.h"
#include "platform/win/CodePage.h"
#include "platform/win/Keyboard.h"

namespace {

constexpr uint32_t KeyShift = 0x01, KeyCtrl = 0x04;

// Gives nullptr while no such form exists, so callers test it.
TTamborelMainForm* CommandMainForm() { return dynamic_cast<TTamborelMainForm*>(AppForm(TAppForm::MainForm)); }

// Without an engine the position counts as free.
bool CommandSongPosFree() { return !EngineObjects || EngineObjects->Transport().Links().SongPosFree(); }

// The command again in the window's own terms, when it did not take it as it was.
bool AskAgainAs(int32_t Command, int32_t Value, int32_t& NewCommand, int32_t& NewValue)
{
    // Rewrites a specific command as a more general one: 5 becomes 7 with -1, and 31 becomes 30
    // with 2. Pairs built from a press return false for Value 0 or less, so a release is not
    // turned into a second action.
    switch (Command) {
    case 0:
    case 3:
    case 35:
    case 36: NewCommand = 7; NewValue = Value; return true;
    case 5:
    case 6:
        if (Value <= 0)
            return false;
        NewCommand = 7;
        NewValue = Command == 5 ? -1 : 1;
        return true;
    case 21:
        if (Value <= 0)
            return false;
        // Matches the program's own action: 22 negates its value, so -1 there moves by 1, just as
        // 21 does.
        NewCommand = 22;
        NewValue = -1;
        return true;
    case 31:
    case 32:
        if (Value <= 0)
            return false;
        NewCommand = 30;
        NewValue = Command == 31 ? 2 : 0;
        return true;
    case 34: NewCommand = 33; NewValue = Value; return true;
    default: return false;
    }
}

int32_t OfferToFocusedWindow(int32_t Command, int32_t Value, int32_t Scope)
{
    TCustomForm* Focused = GetFocusedForm();
    // A null focus fails this cast too, so Focused can be dereferenced below.
    if (!dynamic_cast<TVectorForm*>(Focused))
        return GC_NotTaken;
    const bool Plugin = GlobalCommandLinks().IsPluginWindow(*Focused);
    // One scope bit is tested, chosen by the kind of window: with only GC_PluginWindow set, an
    // ordinary window is never asked.
    if (!(Scope & (Plugin ? GC_PluginWindow : GC_OtherWindow)))
        return GC_NotTaken;
    LRESULT Used = Focused->Perform(WM_GlobalCommand, WPARAM(Command), LPARAM(Value));
    int32_t AgainCommand = 0, AgainValue = 0;
    // Zero or a negative answer means unused, and only then is the translated command sent.
    if (Used <= 0 && AskAgainAs(Command, Value, AgainCommand, AgainValue))
        Used = Focused->Perform(WM_GlobalCommand, WPARAM(AgainCommand), LPARAM(AgainValue));
    if (Used <= 0)
        return GC_NotTaken;
    return Plugin ? GC_TakenByPlugin : GC_TakenByWindow;
}

void Toggle(TQuickBtn* Button)
{
    if (Button)
        Button->Switch();
}

void MoveSnapSelect(TQuickCombo& Snap, int32_t Steps)
{
    const int32_t Count = Snap.Items().Count();
    if (Count <= 0)
        return;
    // Wraps at both ends: with 8 items, index 0 and -1 step, (0 - 1 + 128) % 8 gives 7. The 64-bit
    // sum cannot overflow, and the line below repairs the negative remainder left by steps beyond
    // -16 x Count.
    const int64_t Index = (int64_t(Snap.ItemIndex()) + Steps + int64_t(16) * Count) % Count;
    Snap.SetItemIndex(int32_t(Index < 0 ? Index + Count : Index));
    if (Snap.OnChange)
        Snap.OnChange(Snap);
}

void OpenMainMenu(TTamborelMainForm& Main)
{
    // The command works as a toggle, so a repeat closes the open menu instead of opening another.
    if (IsPopupMenuOpen()) {
        CloseActivePopupMenu();
        return;
    }
    if (Main.TopDockSite && !Main.TopDockSite->Visible())
        Main.TopDockSite->Show();
    if (Main.NewMainMenu)
        Main.NewMainMenu->Execute();
}

void RunSaveCommand(bool NewVersion)
{
    const std::u16string Hint = GlobalCommandLinks().SaveProjectCommand(NewVersion);
    GlobalCommandLinks().SendControllerText(UnicodeToAnsi(Hint));
}

void StopCommand(TTamborelMainForm& Main, int32_t Value)
{
    // Value 1 stops the transport directly; others go through the button, 0 as (false, false) and
    // 2 as (true, true).
    if (Value == 1)
        EngineObjects->Transport().SetTransportPlaying(Transport_Stop, 0);
    else if (Main.StopBtn)
        Main.StopBtn->UpdateState(Value != 0, Value != 0);
}

void RunGlobalAction(TTamborelMainForm& Main, int32_t Command, int32_t Value, TPMEFlags Flags)
{
    TGlobalCommandLinks& Links = GlobalCommandLinks();
    const bool Press = Value > 0;
    // Undo, marker, menu and save commands need this flag, which GetCommandFlags gives only once
    // the program is ready.
    const bool Ready = Flags & PME_System_Safe;
    switch (Command) {
    case 0:
    case 1:
    case 3: Links.MoveSongPosByBars(Value); break;
    case 5:
    case 6:
        if (Press && CommandSongPosFree())
            Links.JumpToMarker(Command == 5 ? -1 : 1, false);
        break;
    case 35:
    case 36:
        if (CommandSongPosFree())
            Links.JumpToMarker(Value, Command == 36);
        break;
    case 10:
        if (Press)
            Toggle(Main.StartBtn);
        break;
    case 11: StopCommand(Main, Value); break;
    case 12:
    case 17:
        if (Press)
            Toggle(Main.RecBtn);
        break;
    case 13:
    case 14: JogSongPos(Command == 13 ? -1 : 1, Value); break;
    case 15:
        if (Press)
            Toggle(Main.PatBtn);
        break;
    case 20:
        if (Press && Ready)
            Links.UndoToggle();
        break;
    case 21:
        if (Press && Ready)
            Links.GoToUndoPosBy(1);
        break;
    case 22:
        if (Ready)
            Links.GoToUndoPosBy(-Value);
        break;
    case 30:
        // Value 1 is ignored here: 2 or more starts the selection, 0 or less ends it.
        if (Value != 1)
            Links.LiveTimeSelection(Value >= 2);
        break;
    case 31:
    case 32:
        if (Press)
            Links.LiveTimeSelection(Command == 31);
        break;
    case 33:
    case 34:
        if (Press && Ready)
            Links.AddAutoTimeMarker(Command == 33 ? u"Auto" : u"Alt");
        break;
    // The arrows skip the Press test, so a Value of 0 reaches SendKeyInput as well.
    case 40: SendKeyInput(VK_UP, 0, Value); break;
    case 41: SendKeyInput(VK_DOWN, 0, Value); break;
    case 42: SendKeyInput(VK_LEFT, 0, Value); break;
    case 43: SendKeyInput(VK_RIGHT, 0, Value); break;
    case 48:
        if (Press)
            Links.SwitchSnap();
        break;
    case 49:
        if (Main.SnapSelect)
            MoveSnapSelect(*Main.SnapSelect, Value);
        break;
    case 50:
    case 51:
    case 52:
        if (Press)
            SendKeyInput(Command == 50 ? 'X' : Command == 51 ? 'C' : 'V', KeyCtrl, Value);
        break;
    case 53:
    case 54:
        if (Press)
            SendKeyInput(Command == 53 ? VK_INSERT : VK_DELETE, 0, Value);
        break;
    case 58:
        if (Press)
            SendKeyInput(VK_TAB, 0, Value);
        break;
    // Only the sign counts: 3 sends Tab, -3 sends Shift+Tab, each with 1 as the value.
    case 59: SendKeyInput(VK_TAB, Value > 0 ? 0 : KeyShift, 1); break;
    case 80:
    case 81:
    case 82:
    case 83:
        if (Press) {
            // The table's order must follow commands 80 to 83: 82 picks 'Y'.
            const uint16_t Keys[] = {VK_RETURN, VK_ESCAPE, 'Y', 'N'};
            SendKeyInput(Keys[Command - 80], 0, Value);
        }
        break;
    case 90:
    case 91:
        if (Press && Ready)
            OpenMainMenu(Main);
        break;
    case 92:
    case 93:
        if (Press && Ready)
            RunSaveCommand(Command == 93);
        break;
    case 100:
        if (Main.PatSelect)
            Main.PatSelect->UpdateValue(Main.PatSelect->Value() + Value, true);
        break;
    case 101: Links.IncCurrentFXTrack(Value); break;
    case 102: Links.SelectNextChan(Value); break;
    case 105:
        if (Main.TempoSelect)
            Main.TempoSelect->UpdateValue(Main.TempoSelect->Value() + Value * 100, true);
        break;
    case 106:
        if (Press && Main.TempoTap)
            Main.TempoTap->RegisterTempoTap(GlobalTapFlags);
        break;
    case 107:
    case 108:
        // 0.98039... is 1 / 1.02, so the two nudges are exact opposites; Value 0 restores normal
        // tempo.
        EngineObjects->Transport().SetTempoNudge(Value == 0 ? 1.0 : Command == 107 ? 0.9803921568627451 : 1.02);
        break;
    case 110:
    case 111:
    case 112:
    case 113:
    case 114:
        if (Press) {
            // Ordered as commands 110 to 114, so 112 toggles BlendRecordBtn. Toggle skips a button
            // that is null.
            TQuickBtn* Buttons[] = {Main.MetronomeBtn, Main.StartOnInputBtn, Main.BlendRecordBtn, Main.LoopRecordBtn,
                                    Main.StepEditBtn};
            Toggle(Buttons[Command - 110]);
        }
        break;
    case 120:
        if (Press)
            Links.FocusNextEffect(1);
        break;
    case 121: Links.FocusNextEffect(Value); break;
    default:
        // Adding 52 maps 60..69 to key codes 112..121, F1 to F10.
        if (Command >= 60 && Command <= 69 && Press)
            SendKeyInput(uint16_t(Command + 52), 0, Value);
        break;
    }
}

} // namespace

int32_t ExecuteGlobalCommand(int32_t Command, int32_t Value, TPMEFlags Flags, int32_t Scope)
{
    if (!(Flags & PME_System))
        return GC_NotAllowed;
    // These open the menu or save, so from MIDI they wait for the message loop. This comes before
    // any Scope test, so Scope does not hold them back.
    if ((Flags & PME_FromMIDI) && Command >= 90 && Command <= 93) {
        PostTransportCommand(Command, Value);
        return GC_Posted;
    }
    if ((Scope & GC_PopupMenu) && SendPopupMenuCommand(Command, Value) != 0)
        return GC_TakenByMenu;
    // GC_NotTaken is 0, so any nonzero result ends the chain here.
    if (const int32_t Taken = OfferToFocusedWindow(Command, Value, Scope))
        return Taken;
    if (!(Scope & GC_GlobalAction))
        return GC_NotTaken;
    TTamborelMainForm* Main = CommandMainForm();
    if (Main && EngineObjects) {
        RunGlobalAction(*Main, Command, Value, Flags);
        EngineObjects->Transport().Links().NotifyControllersStateChanged();
    }
    // Returned even when the form or engine was absent and nothing ran: it tells which stage was
    // reached, not that something changed.
    return GC_Global;
}

int32_t ExecuteGlobalCommandLocal(int32_t Command, int32_t Value, TPMEFlags Flags)
{
    // Leaves out GC_GlobalAction, so a command nobody takes ends as GC_NotTaken instead of running
    // the program's action.
    return ExecuteGlobalCommand(Command, Value, Flags, GC_PluginWindow | GC_PopupMenu);
}

void PostTransportCommand(int32_t Command, int32_t Value)
{
    // Through uint32_t a Value of -1 travels as 0xFFFFFFFF without sign extension; narrowing it to
    // int32_t gives -1 back.
    if (TTamborelMainForm* Main = CommandMainForm())
        PostMessage(Main->Handle(), TransportMsg, WPARAM(uint32_t(Command)), LPARAM(uint32_t(Value)));
}

TPMEFlags GetCommandFlags() { return IsAppReady() ? PME_System | PME_System_Safe : PME_System; }

TCustomForm* GetFocusedForm()
{
    TCustomForm* Active = Screen->ActiveForm();
    TTamborelMainForm* Main = CommandMainForm();
    // Any other active form, or none, is the answer as it is; only the main window is searched for
    // a focused child form.
    if (!Main || Active != Main)
        return Active;
    TWinControl* Focused = Main->ActiveControl();
    TCustomFormBase* Inner = Focused ? GetParentForm(Focused) : nullptr;
    return Inner ? dynamic_cast<TCustomForm*>(Inner) : Main;
}

int32_t JogSongPos(int32_t Direction, int32_t Value)
{
    // In step-edit mode a press moves one step and a release does nothing; the slider is not
    // touched.
    if (EngineObjects && EngineObjects->Transport().Links().StepEditMode())
        return Value > 0 ? GlobalCommandLinks().MoveStepEditPos(Direction, 1) : Direction;
    // Value 1 changes nothing: 2 or more starts the continuous move and 0 ends it.
    if (Value == 1 || !CommandSongPosFree())
        return Direction;
    // The largest integer passes unscaled, since times 16 it would overflow; a Direction of -1
    // becomes speed -16.
    MoveSongPosContinuous(Direction == 0x7FFFFFFF ? Direction : Direction * 16, Value);
    return 0;
}

void MoveSongPosContinuous(int32_t Speed, int32_t State)
{
    TTamborelMainForm* Main = CommandMainForm();
    if (!Main || !Main->SongPosSlider)
        return;
    if (State < 2)
        Main->SongPosSlider->StopContinuousMove(Speed);
    else
        Main->SongPosSlider->StartContinuousMove(Speed);
}
