/*
 * Connects incoming MIDI to the main window: the engine's MIDI path asks this object about focus
 * and settings and sends it commands, tempo taps and activity. It keeps no state beyond its two
 * references, so each answer reflects the moment of the call. The engine part must outlive it,
 * since the destructor still calls it to withdraw.
 */
#include "engine/mainwindow/MainMIDIProcessLinks.h"

#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/host/engine/PluginForm.h"
#include "engine/app/EngineMIDIProcessLinks.h"
#include "engine/mainwindow/GUIRefresh.h"
#include "engine/mainwindow/GlobalCommandLinks.h"
#include "engine/mainwindow/GlobalCommands.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/TapTempoForm.h"
#include "engine/mixer/DSP_Plugins.h"

TMainMIDIProcessLinks::TMainMIDIProcessLinks(TTamborelMainForm& SetForm, TEngineMIDIProcessLinks& SetEngine)
    : Form(SetForm), Engine(SetEngine)
{
    Engine.InstallWindowPart(this);
}

TMainMIDIProcessLinks::~TMainMIDIProcessLinks() { Engine.InstallWindowPart(nullptr); }

bool TMainMIDIProcessLinks::OfferMIDIToFocusedPlugin(uint32_t Msg)
{
    auto* Window = dynamic_cast<TPluginForm*>(GetFocusedForm());
    TDSPPlugin* Plugin = Window ? Window->Plugin : nullptr;
    // The message is offered only when the focused form is a plugin window holding a native
    // plugin; a reply other than 0 means the plugin took it.
    return Plugin && Plugin->BrivoPlug && Plugin->BrivoPlug->Dispatcher(PlugMsg_MIDIIn, 0, intptr_t(Msg)) != 0;
}

bool TMainMIDIProcessLinks::HoldOption() { return Form.SettingsOptionOn(u"KbHoldSupportBox"); }

bool TMainMIDIProcessLinks::AutomationRecording() { return Form.SettingsOptionOn(u"RecAutoBox"); }

// The window is tested first, because two null pointers would compare equal when there is neither
// a tap window nor a focused form.
bool TMainMIDIProcessLinks::TapTempoFocused() { return TapTempoForm && GetFocusedForm() == TapTempoForm; }

void TMainMIDIProcessLinks::TapTempo()
{
    if (TapTempoForm)
        TapTempoForm->TapAsItsButton();
}

void TMainMIDIProcessLinks::ExecuteGlobalCommand(int32_t Command, int32_t Value, TPMEFlags Flags, int32_t Source)
{
    ::ExecuteGlobalCommand(Command, Value, Flags, Source);
}

void TMainMIDIProcessLinks::MoveSongPosByBars(int32_t Bars) { GlobalCommandLinks().MoveSongPosByBars(Bars); }

void TMainMIDIProcessLinks::ClickRecordButton()
{
    if (Form.RecBtn)
        Form.RecBtn->UpdateState(false, true);
}

void TMainMIDIProcessLinks::ShowMIDIActivity(int32_t State)
{
    if (Form.Refresh)
        Form.Refresh->LightMIDIInput(State);
}
