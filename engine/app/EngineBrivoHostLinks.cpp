/*
 * Answers the plugin host object by forwarding to the engine objects behind E, to the host record
 * and to the GUI's shared globals. The class keeps no state of its own beyond the reference E.
 * Pieces that can be absent, such as the host record, the animation clock and the application's
 * idle handler, are tested at each call; without them the call does nothing or returns a neutral
 * value.
 */
#include "engine/app/EngineBrivoHostLinks.h"

#include "engine/app/EngineMIDIClock.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineStart.h"
#include "engine/app/PluginDatabaseBrowser.h"
#include "engine/files/StateModel.h"
#include "engine/midi/MIDIOutList.h"
#include "Units/base/VistaUtil.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/host/engine/PlugListForm.h"
#include "platform/fontcache/FontCache.h"
#include "platform/vcl/Application.h"

namespace {
constexpr int32_t DefaultHostMIDIPort = 10;
}

TMixResources& TEngineBrivoHostLinks::Mix() { return E.Mix(); }
TPluginHosting& TEngineBrivoHostLinks::Hosting() { return E.Hosting(); }
TSongState& TEngineBrivoHostLinks::Song() { return E.Song(); }
TMixRoutine& TEngineBrivoHostLinks::Routine() { return E.Routine(); }
TAudioOutput& TEngineBrivoHostLinks::Output() { return E.Output(); }
TOfflineRender& TEngineBrivoHostLinks::Render() { return E.Render(); }
TSampleWork& TEngineBrivoHostLinks::SampleWork() { return E.SampleWork(); }
TVoiceEngine& TEngineBrivoHostLinks::Voices() { return E.Voices(); }
TChannelRack& TEngineBrivoHostLinks::Rack() { return E.Rack(); }
TSongPatterns& TEngineBrivoHostLinks::Patterns() { return E.Patterns(); }
TChannelSteps& TEngineBrivoHostLinks::Steps() { return E.Steps(); }

bool TEngineBrivoHostLinks::QueueMIDIOut(int32_t Tick, uint32_t Msg) noexcept
{
    return E.MIDIClock().Clock().QueueMIDIOut(Tick, Msg);
}

// Gives -1 when there is no host record; HostMIDIOut drops its messages under the same condition.
int32_t TEngineBrivoHostLinks::HostMIDIPort() noexcept { return EngineHost ? DefaultHostMIDIPort : -1; }

void TEngineBrivoHostLinks::HostMIDIOut(int32_t Msg, int32_t Offset) noexcept
{
    if (EngineHost)
        EngineHost->HostMIDIOut(Msg, Offset);
}

void TEngineBrivoHostLinks::SendSysEx(int32_t Port, const uint8_t* Bytes, int32_t Length)
{
    // Stops negative lengths before the cast to size_t, where -1 would become a huge count.
    if (Length <= 0)
        return;
    // The read lock spans the whole send, so a thread that wants this lock for writing waits until
    // SendSysExToPort has returned.
    LockBeginRead(E.MIDIOutLock());
    SendSysExToPort(E.MIDI().Outputs(), Port, Bytes, size_t(Length));
    LockEndRead(E.MIDIOutLock());
}

int32_t TEngineBrivoHostLinks::AnimOverflowCount()
{
    TSharedAnimTimer* Clock = SharedAnimTimer();
    return Clock ? Clock->OverflowCount() : 0;
}

std::u16string TEngineBrivoHostLinks::ProjectInfoText(int32_t Which)
{
    const TProjectInfoTexts& Info = E.Model().Settings.Info;
    // 0 and any number outside 1 to 3 give the title.
    switch (Which) {
    case 1: return Info.Author;
    case 2: return Info.Comments;
    case 3: return Info.URL;
    default: return Info.Title;
    }
}

void TEngineBrivoHostLinks::RunApplicationIdle()
{
    // The handler's signature asks for Done; what it leaves there is not read.
    bool Done = true;
    if (Application && Application->OnIdle)
        Application->OnIdle(*Application, Done);
}

void TEngineBrivoHostLinks::ControllerChanged(int32_t EventID, int32_t Value) noexcept
{
    E.MIDI().RemoteControlLists().ApplyValueToLinks(EventID, Value);
}

// The leading :: picks the free function; without it the method would call itself without end.
void TEngineBrivoHostLinks::ShowPluginDatabaseInBrowser(int32_t Flags) { ::ShowPluginDatabaseInBrowser(Flags); }

void TEngineBrivoHostLinks::OpenPluginPicker(int32_t Mode, intptr_t Arg, int32_t Target)
{
    // Arg is narrowed to 32 bits here, so it has to be a number that fits, not a pointer.
    ShowPluginPicker(Mode, int32_t(Arg), Target);
}
