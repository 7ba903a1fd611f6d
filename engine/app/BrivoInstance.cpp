/*
 * Lets a host drive the program through two objects with the same calls, one taking UTF-16 text
 * and one taking narrow text. The narrow one converts strings and results and passes nearly all
 * its work to the wide one, which checks whether the program may act and then turns to the engine
 * objects, the installed project commands or the host rendering functions. Both are reached
 * through globals and are made and destroyed as a pair. Most calls use the engine objects without
 * a null test, so the engine must exist before a host calls in.
 */
#include "engine/app/BrivoInstance.h"

#include <algorithm>
#include <cstring>

#include "engine/app/AppReady.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineShutdown.h"
#include "engine/app/EngineStart.h"
#include "engine/app/HostBlockRender.h"
#include "engine/app/HostMIDIInput.h"
#include "engine/app/HostProjectCommands.h"
#include "engine/app/HostSongTime.h"
#include "engine/app/MainForms.h"
#include "engine/app/ProjectState.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/SongState.h"
#include "engine/files/IStreamToStream.h"
#include "engine/files/StateReader.h"
#include "engine/files/StateWriter.h"
#include "engine/files/frame/ProjectFormat.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginDevice.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"

TBrivoInstanceW* BrivoInstanceW = nullptr;
TBrivoInstanceA* BrivoInstanceA = nullptr;

namespace {

void NumberChannels(uint8_t (&Map)[16])
{
    for (uint8_t I = 0; I < 16; ++I)
        Map[I] = I;
}

// True is -1, all bits set; the narrow object therefore tests its results against 0, not against
// 1.
int32_t AsLongBool(bool Value) { return Value ? -1 : 0; }

constexpr int32_t Refresh_ReopenAudioOutput = 6;
constexpr int32_t Refresh_HostPlayRequest = 9;
constexpr int32_t VisMsg_SampleRate = 2;
// The host's room for a name, less the terminator.
constexpr size_t HostNameLength = 255;
// SetEventValue's flags for an outside control change.
constexpr int32_t OutsideControlChange = 981;

// The kinds a host may open, in their order.
constexpr const char16_t* HostOpenKinds[] = {u".DQG", u".RBS", u".MID", u".BST", u".BSC", u".VNM", u".ZIP", u".VNP"};

bool IsHostOpenKind(const std::u16string& Ext)
{
    for (const char16_t* Kind : HostOpenKinds)
        if (Ext == Kind)
            return true;
    return false;
}

// Sample banks join the project rather than replace it: no save question.
bool ReplacesProject(const std::u16string& Ext) { return Ext != u".BST" && Ext != u".BSC"; }

// A null name yields an empty extension, which the open and save checks refuse. Upper case lets
// "Song.vnp" match ".VNP".
std::u16string UpperExt(const char16_t* FileName) { return UpperCase(ExtractFileExt(FileName ? FileName : u"")); }

// CheckIfSaved's answer that keeps the project open.
constexpr int32_t SaveQuestionCancelled = 2;

} // namespace

// The narrow object forwards through BrivoInstanceW without a test, so the two have to exist
// together.
void CreateBrivoInstances()
{
    BrivoInstanceW = new TBrivoInstanceW();
    BrivoInstanceA = new TBrivoInstanceA();
}

TBrivoInstanceW::TBrivoInstanceW() { NumberChannels(MIDIChanMap); }

// Ends both objects and the engine, whichever object the host calls. The globals are cleared
// before the shutdown, so nothing running during it can reach an object about to be deleted.
// Called from the narrow object, it finds BrivoInstanceA already null and leaves that deletion to
// its caller.
void TBrivoInstanceW::DestroyObject()
{
    BrivoInstanceW = nullptr;
    if (TBrivoInstanceA* A = BrivoInstanceA) {
        BrivoInstanceA = nullptr;
        delete A;
    }
    ShutdownEngine();
    delete this;
}

// Numbered requests from the host. Values for the device are stored whatever the program is doing,
// while the follow-up work of requests 1 and 2 is left out unless the program is ready.
int32_t TBrivoInstanceW::Dispatcher(int32_t ID, int32_t, int32_t Value)
{
    TEngineObjects& E = *EngineObjects;
    TPluginDevice& Device = E.PluginDevice();
    switch (ID) {
    // A Value of 512 is stored as a latency of 1024.
    case 0: Device.OutputLatency = 2 * Value; return 0;
    case 1:
        // Stored first, so that the reopening posted below finds the new length.
        Device.HostBlockLength = Value;
        if (IsAppReady())
            E.VisualUpdates().PostVisualUpdate(Refresh_ReopenAudioOutput);
        return 0;
    case 2:
        if (IsAppReady())
            E.VisualUpdates().PushMsg(VisMsg_SampleRate, 0, Value);
        return 0;
    case 4: return E.Rack().ChanList.Count();
    case 5:
        Device.HostOutputCount = Value;
        // Given back and taken again after the count is set, so that the device is acquired with
        // the new number of outputs.
        E.Output().ReleaseAudioDevice();
        E.Output().ReacquireAudioDevice();
        return 1;
    case 6: Device.HostInterleaved = Value == 1; return 0;
    default: return 0;  // 3: the keyboard hooks are not built
    }
}

// Our windows cannot be dispatched by a host's own loop: everything pending on this thread
// (messages, due timers and animation frames, paints, calls handed over) is handled first,
// without waiting.
void TBrivoInstanceW::Idle()
{
    if (!Application)
        return;
    Application->ProcessMessages();
    CheckSynchronize();
    // While a control holds the mouse, as in a drag, the hint stays as it was.
    if (GetCaptureControl())
        return;
    TPoint At;
    if (!GetCursorPos(At))
        return;
    if (TControl* Under = FindDragTarget(At, true))
        Application->SetHint(GetLongHint(Under->Hint));
}

int32_t TBrivoInstanceW::ShowMainWindow(int32_t Value)
{
    TCustomForm* Main = AppForm(TAppForm::MainForm);
    if (!Main)
        return 0;
    // 1 shows the window, 2 switches it over, and any other value hides it. The result tells
    // whether it is visible afterwards.
    const bool Show = Value == 2 ? !Main->Visible() : Value == 1;
    if (Show)
        Main->Show();
    else
        Main->Hide();
    return AsLongBool(Main->Visible());
}

// Refused requests return 0. A result of -1 means that the file was passed to the open command,
// not that it loaded well.
int32_t TBrivoInstanceW::OpenProject(const char16_t* FileName, int32_t Flags)
{
    const std::u16string Ext = UpperExt(FileName);
    if (!IsHostOpenKind(Ext) || !IsAppReady())
        return 0;
    // Bit 0 of Flags asks for the save question. It comes after the checks of kind and readiness,
    // so the user is not asked about a file that would be refused anyway.
    if ((Flags & 1) && ReplacesProject(Ext) && CheckIfSaved() == SaveQuestionCancelled)
        return 0;
    const THostProjectCommands& Commands = HostProjectCommands();
    if (!Commands.OpenProject)
        return 0;
    Commands.OpenProject(FileName);
    return AsLongBool(true);
}

// A nonzero Save writes the project to the host's stream; 0 replaces the project with the stream's
// content. Nothing happens while the program is not ready.
void TBrivoInstanceW::SaveRestoreState(IStream*& Stream, int32_t Save)
{
    if (!Stream || !IsAppReady())
        return;
    TEngineObjects& E = *EngineObjects;
    TIStreamToStream Wrapped(*Stream);
    if (Save) {
        SaveStateToStream(Wrapped, sfProject, TStateTarget{}, E.Model());
        return;
    }
    // The output is stopped while the project is exchanged and resumed whether or not the load
    // succeeded.
    E.Output().SuspendAudioOutput();
    const int32_t Result = LoadStateFromStream(Wrapped, sfProject, TStateTarget{}, E.Model());
    // A project from a stream has no file, so it gets the untitled name. After a failed load the
    // current name stays.
    if (Result == 0) {
        const std::u16string Untitled = TProjectState::UntitledFileName();
        if (HostProjectCommands().SetCurrentFileName)
            HostProjectCommands().SetCurrentFileName(Untitled, Untitled);
    }
    E.Output().ResumeAudioOutput();
}

int32_t TBrivoInstanceW::RenderAs(const char16_t* FileName, int32_t Flags)
{
    const THostProjectCommands& Commands = HostProjectCommands();
    if (!IsAppReady() || !Commands.RenderProjectAs)
        return 0;
    return AsLongBool(Commands.RenderProjectAs(FileName ? FileName : u"", Flags));
}

// Reads or sets a control by its number; bit 0 of Flags means read. It asks for less than opening
// a project does: an open modal window does not stop it. Example: ID -1 with Flags 1 returns 1
// while the song plays, and ID -1 with Flags 0 and value 1 requests play state 1.
int32_t TBrivoInstanceW::RemoteControl(int32_t ControlID, int32_t ControlValue, int32_t Flags)
{
    if (!IsAppNotBusy())
        return 0;
    TEngineObjects& E = *EngineObjects;
    if (ControlID == -1) {
        if (Flags & 1)
            return E.Song().PlayState == PlayState_Playing ? 1 : 0;
        SetPlaying(ControlValue);
        return 0;
    }
    if (ControlID == -3)
        return E.Song().SongPlaylist.TotalLength();
    // The special numbers are dealt with above; other negative ones must not reach SetEventValue.
    if (ControlID < 0)
        return 0;
    if (Flags & 1)
        return SetEventValue(ControlID, 0, EV_Read);
    SetEventValue(ControlID, ControlValue, OutsideControlChange);
    return 0;
}

// Name must have room for 256 characters, the terminator included. It is left untouched for a
// section other than 0 or an index outside the channel list.
void TBrivoInstanceW::GetName(int32_t Section, int32_t Index, int32_t, char16_t* Name)
{
    if (Section != 0 || !Name)
        return;
    const TChanList& Channels = EngineObjects->Rack().ChanList;
    if (Index < 0 || Index >= Channels.Count())
        return;
    const std::u16string Text = Channels.GetChannel(Index)->GetValidName(0).substr(0, HostNameLength);
    std::copy(Text.begin(), Text.end(), Name);
    Name[Text.size()] = 0;
}

// What the host sends out is input on our side.
void TBrivoInstanceW::MIDIOut(int32_t Msg) { HostMIDIIn(uint32_t(Msg)); }

void TBrivoInstanceW::SetPlaying(int32_t Playing)
{
    if (!IsAppNotBusy())
        return;
    TVisualUpdates& Updates = EngineObjects->VisualUpdates();
    // Both values are stored before the GUI thread is asked to act, so its handler finds the
    // complete request. An earlier pause position is overwritten with -1.
    Updates.RequestedPausePos.store(-1);
    Updates.RequestedPlayState.store(Playing);
    Updates.RunOnGUIThread(Refresh_HostPlayRequest);
}

void TBrivoInstanceW::SetSongMixingTime_A(double Time, int32_t Playing, int32_t Flags)
{
    FollowHostSongTime(*EngineObjects, Time, Playing, Flags);
}

void TBrivoInstanceW::SetTempo(float Value) { FollowHostTempo(*EngineObjects, Value); }
void TBrivoInstanceW::VSTi_Render(int32_t Length) { RenderHostBlock(*EngineObjects, Length); }

void TBrivoInstanceW::VSTi_Render_Start(void* DestBuffers, double SysTime, int32_t Length, int32_t Flags)
{
    // DestBuffers has to point to an array of float buffer pointers.
    StartHostBlock(*EngineObjects, static_cast<float* const*>(DestBuffers), SysTime, Length, Flags);
}

void TBrivoInstanceW::VSTi_Render_End() { EndHostBlock(*EngineObjects); }
// Must be paired with UnlockMix on the same thread; until then whoever else wants the mix lock
// waits.
void TBrivoInstanceW::LockMix() { EngineObjects->Mix().MixLock.Enter(); }
void TBrivoInstanceW::UnlockMix() { EngineObjects->Mix().MixLock.Leave(); }
int32_t TBrivoInstanceW::SaveProject(const char16_t* FileName, int32_t)
{
    const std::u16string Ext = UpperExt(FileName);
    const THostProjectCommands& Commands = HostProjectCommands();
    // Fewer kinds than for opening: a project is saved as .VNP or .ZIP. As there, -1 says that the
    // command was called, not that the file was written.
    if ((Ext != u".VNP" && Ext != u".ZIP") || !IsAppReady() || !Commands.SaveProject)
        return 0;
    Commands.SaveProject(FileName);
    return AsLongBool(true);
}

TBrivoInstanceA::TBrivoInstanceA() { NumberChannels(MIDIChanMap); }

void TBrivoInstanceA::DestroyObject()
{
    // Cleared first, so that the wide object's DestroyObject does not delete this one as well;
    // that happens once, below.
    BrivoInstanceA = nullptr;
    if (BrivoInstanceW)
        BrivoInstanceW->DestroyObject();
    delete this;
}

int32_t TBrivoInstanceA::Dispatcher(int32_t ID, int32_t Index, int32_t Value)
{
    return BrivoInstanceW->Dispatcher(ID, Index, Value);
}

void TBrivoInstanceA::Idle() { BrivoInstanceW->Idle(); }
bool TBrivoInstanceA::ShowMainWindow(int32_t Value) { return BrivoInstanceW->ShowMainWindow(Value) != 0; }

bool TBrivoInstanceA::OpenProject(const char* FileName, int32_t Flags)
{
    // The converted text is a temporary that lives until the call returns, so its pointer must not
    // be kept beyond that.
    return BrivoInstanceW->OpenProject(AnsiToUnicode(FileName).c_str(), Flags) != 0;
}

void TBrivoInstanceA::SaveRestoreState(IStream*& Stream, int32_t Save) { BrivoInstanceW->SaveRestoreState(Stream, Save); }

bool TBrivoInstanceA::RenderAs(const char* FileName, int32_t Flags)
{
    return BrivoInstanceW->RenderAs(AnsiToUnicode(FileName).c_str(), Flags) != 0;
}

int32_t TBrivoInstanceA::RemoteControl(int32_t ControlID, int32_t ControlValue, int32_t Flags)
{
    return BrivoInstanceW->RemoteControl(ControlID, ControlValue, Flags);
}

void TBrivoInstanceA::GetName(int32_t Section, int32_t Index, int32_t Value, char* Name)
{
    // Zeroed because the wide call writes nothing when it has no name to give; the host then gets
    // an empty string.
    char16_t Buffer[260] = {};
    BrivoInstanceW->GetName(Section, Index, Value, Buffer);
    // 255 UTF-16 characters can take three times as many bytes: cut where a character ends.
    const std::string Text = UnicodeToAnsi(Buffer);
    const std::string_view Head = Utf8Head(Text, HostNameLength);
    std::memcpy(Name, Head.data(), Head.size());
    // At most 255 bytes were copied, so Name needs 256.
    Name[Head.size()] = 0;
}

void TBrivoInstanceA::MIDIOut(int32_t Msg) { BrivoInstanceW->MIDIOut(Msg); }
void TBrivoInstanceA::SetPlaying(int32_t Playing) { BrivoInstanceW->SetPlaying(Playing); }

void TBrivoInstanceA::SetSongMixingTime_A(double Time, int32_t Playing, int32_t Flags)
{
    BrivoInstanceW->SetSongMixingTime_A(Time, Playing, Flags);
}

void TBrivoInstanceA::SetTempo(float Value) { BrivoInstanceW->SetTempo(Value); }
void TBrivoInstanceA::VSTi_Render(int32_t Length) { BrivoInstanceW->VSTi_Render(Length); }

void TBrivoInstanceA::VSTi_Render_Start(void* DestBuffers, double SysTime, int32_t Length, int32_t Flags)
{
    BrivoInstanceW->VSTi_Render_Start(DestBuffers, SysTime, Length, Flags);
}

void TBrivoInstanceA::VSTi_Render_End() { BrivoInstanceW->VSTi_Render_End(); }
// Takes the same lock as the wide object's LockMix, so the two exclude each other.
void TBrivoInstanceA::LockMix() { EngineObjects->Mix().MixLock.Enter(); }
void TBrivoInstanceA::UnlockMix() { EngineObjects->Mix().MixLock.Leave(); }

bool TBrivoInstanceA::SaveProject(const char* FileName, int32_t Flags)
{
    return BrivoInstanceW->SaveProject(AnsiToUnicode(FileName).c_str(), Flags) != 0;
}
