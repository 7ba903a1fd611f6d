/*
 * Answers the commands a host sends over the bridge by running them on the one plugin loaded here.
 * Control messages go through Receive, mostly to a handler that takes its parameters from the
 * message, bulk data from a share, and often answers in parameter 0. Audio blocks arrive on a
 * share of their own and are computed in place by Process. Process, SetActive and the swaps of the
 * plugin pointer take the same lock, so a block finds either a whole plugin or none. The
 * constructor wires the callbacks, and Start sets the bridge going.
 */
#include "Units/host/qvbridge/BridgedPluginServer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

#include "Units/base/SysTools.h"
#include "Units/host/BridgeProgramInput.h"
#include "Units/host/VST3Plugin.h"
#include "Units/host/VSTPlug.h"
#include "Units/host/qvbridge/BridgePluginInfo.h"
#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"

namespace {

// Plugin classes of the load information.
constexpr int32_t KindVSTEffect = 0;
constexpr int32_t KindVSTGenerator = 4;
constexpr int32_t KindVST3Effect = 7;
constexpr int32_t KindVST3Generator = 8;
// The sub-plugin of a shell is wanted: the load information's VSTPluginID names it.
constexpr int32_t LoadFlagShellSubPlugin = 2;
// Ceiling on input and output channels together. Process sizes its array of buffer pointers with
// it, so a larger value also takes more stack.
constexpr int32_t MaxBridgedChannels = 256;

} // namespace

TBridgedPluginServer::TBridgedPluginServer(const std::string& Address) : Bridge(Address), Host(Bridge)
{
    Bridge.FOnReceiveMessage = [this](TBridge&, int ShareIndex, TBridgeMessage& Msg) { Receive(ShareIndex, Msg); };
    // OnEnd is looked up when the bridge goes, not here, so the owner can set it after
    // construction and before Start.
    Bridge.FOnDisconnected = [this](TBridge&, int) {
        if (OnEnd)
            OnEnd();
    };
    // The program has no screen: what is meant for the file log goes to the standard error.
    Bridge.FOnLog = [](TBridge&, const std::string& Text, bool, bool AddToFileLog, bool) {
        if (AddToFileLog)
            std::fprintf(stderr, "qvbridge: %s\n", Text.c_str());
    };
    // While a plugin is still being constructed the pointer is null, so a change it announces then
    // writes nothing. LoadPlugin writes the information itself once the plugin is in place.
    Host.OnInfoChanged = [this] {
        if (Plugin)
            WriteBridgePluginInfo(Bridge, *Plugin);
    };
}

TBridgedPluginServer::~TBridgedPluginServer()
{
    // The plugin goes while the bridge still stands, because what it tells its host on the way out
    // is sent through that bridge.
    UnloadPlugin();
    Bridge.Disconnect(2);
}

void TBridgedPluginServer::Start() { Bridge.Start(); }

void TBridgedPluginServer::Log(const std::string& Text) { Bridge.DoLog(Text, true, true, false); }

// Splits messages by share first: the process-call share carries audio blocks and ignores every
// other command. The remaining commands do nothing when there is no plugin or editor to act on,
// and unknown ones are skipped.
void TBridgedPluginServer::Receive(int ShareIndex, TBridgeMessage& Msg)
{
    if (ShareIndex == BridgeShareProcessCall) {
        if (Msg.Command() == bcProcess)
            Process();
        return;
    }
    switch (Msg.Command()) {
    case bcLoadPlugin: LoadPlugin(Msg); break;
    case bcUnloadPlugin: UnloadPlugin(); break;
    case bcSaveState: SaveState(Msg); break;
    case bcLoadState: LoadState(Msg); break;
    case bcSetActive: SetActive(Msg); break;
    case bcVendorSpecific: VendorSpecific(Msg); break;
    case bcUpdateInfo:
        if (Plugin)
            WriteBridgePluginInfo(Bridge, *Plugin);
        break;
    case bcFlush:
        if (Plugin)
            Plugin->Flush();
        break;
    case bcSetPreset:
        if (Plugin)
            Plugin->SetPreset(int32_t(Msg.Param(0)), false);
        break;
    case bcSetPresetName:
        if (Plugin) {
            std::u16string Name = Msg.AsString();
            Plugin->SetPresetName(int32_t(Msg.Param(0)), Name, true);
        }
        break;
    case bcSetParamValue:
        // Parameter 1 carries the bits of a float, so 0x3F000000 arrives as 0.5. In parameter 2,
        // bit 0 asks for the editors to be updated and bit 1 for automation, the same two switches
        // a parameter event passes in Process; a value of 3 sets both.
        if (Plugin)
            Plugin->SetParamValue(int32_t(Msg.Param(0)), BitsToFloat(uint32_t(Msg.Param(1))), Msg.Param(2) & 1,
                                  Msg.Param(2) & 2);
        break;
    // Parameter 0 brings the wheel movement in and takes the answer out: 1 when the plugin used
    // it, 0 otherwise or without a plugin.
    case bcMouseWheel: Msg.SetParam(0, Plugin && Plugin->SendMousewheel(int32_t(Msg.Param(0))) ? 1 : 0); break;
    case bcOpenEditor: OpenEditor(Msg); break;
    case bcCloseEditor:
        if (Editor)
            Editor->Close();
        break;
    case bcShowEditor:
        if (Editor)
            Editor->Show(Msg.Param(0));
        break;
    case bcInvalidate:
        if (Editor)
            Editor->Invalidate();
        break;
    default: break;
    }
}

// Replaces the current plugin with the one described in the load share. The old plugin is gone
// even when the new one then fails to load.
void TBridgedPluginServer::LoadPlugin(TBridgeMessage& Msg)
{
    // The answer starts as failure, so each early return below reports 0 without further work.
    Msg.SetParam(0, 0);
    UnloadPlugin();
    TAudioPluginInfo Info;
    TAudioProps Props;
    std::string Error;
    if (!ReadBridgeLoadInfo(Bridge.GetData(BridgeShareLoad), Bridge.GetShareBlockSize(BridgeShareLoad), Info, Props,
                            HostShellList, Error)) {
        Bridge.LogProtocolError(Error);
        return;
    }
    const bool IsVST3 = Info.Kind == KindVST3Effect || Info.Kind == KindVST3Generator;
    if (Info.Kind != KindVSTEffect && Info.Kind != KindVSTGenerator && !IsVST3) {
        Log("Cannot load plugins of class " + std::to_string(Info.Kind) + " here");
        return;
    }
    // The ID counts only when the flag says a shell's sub-plugin is wanted; otherwise 0 is passed,
    // whatever the field holds.
    const int32_t Magic = (Info.Flags & LoadFlagShellSubPlugin) ? int32_t(Info.VSTPluginID) : 0;
    // Built in a local, outside the lock, so that a slow load does not hold up Process, which
    // meanwhile finds no plugin and answers with no events.
    std::unique_ptr<TBaseAudioPlugin> Made;
    try {
        if (IsVST3)
            Made = std::make_unique<TVST3Plugin>(&Host, &Info, Props);
        else
            Made = std::make_unique<TVSTPlugin>(&Host, Info, Props, Magic);
    } catch (const std::exception& E) {
        Log(std::string("Plugin failed to load: ") + E.what());
        return;
    } catch (...) {
        Log("Plugin failed to load");
        return;
    }
    // A constructor that returns normally is not enough: the plugin reports by this flag whether
    // it came up. On failure the local frees it and the member stays empty.
    if (!Made->IsValid) {
        Log("Plugin failed to load: " + std::string(Info.Filename));
        return;
    }
    {
        TPICriticalSectionLock Held(PluginLock);
        Plugin = std::move(Made);
    }
    // The editor goes before the plugin, which may still ask for a size while it closes.
    if (auto Kind = MakeBridgedEditorKind(
            *Plugin, [this](int32_t Width, int32_t Height) { return Editor && Editor->Resize(Width, Height); }))
        Editor = std::make_unique<TBridgeEditorView>(Bridge, *Plugin, std::move(Kind), [this] { Host.OnEditorResized(); });
    // The answer becomes 1 only after both the plugin's information and its list of shell plugins
    // are written. The second write is not tried when the first fails.
    if (WriteBridgePluginInfo(Bridge, *Plugin) && WriteBridgeShellPlugins(Bridge, Plugin->ShellPlugins()))
        Msg.SetParam(0, 1);
}

void TBridgedPluginServer::OpenEditor(TBridgeMessage& Msg)
{
    // The position to open at is read from the information share, not from the message. The casts
    // to a signed type keep positions left of or above the origin: 0xFFFFFFFB becomes -5.
    const uint8_t* Info = Bridge.GetData(BridgeShareInfo);
    if (!Editor || !Info)
        return;
    using namespace BridgePluginInfo;
    Editor->Open(uint64_t(Msg.Param(0)), Msg.Param(1), int32_t(GetLE32(Info + EditorPosLeftAt)),
                 int32_t(GetLE32(Info + EditorPosTopAt)));
}

void TBridgedPluginServer::UnloadPlugin()
{
    // The editor refers to the plugin, so it has to go first.
    Editor.reset();
    // Declared outside the locked block, so the plugin is destroyed after the lock is released.
    // Process waits only for the pointer to be moved, not for the plugin's shutdown.
    std::unique_ptr<TBaseAudioPlugin> Going;
    {
        TPICriticalSectionLock Held(PluginLock);
        Going = std::move(Plugin);
    }
}

void TBridgedPluginServer::SaveState(TBridgeMessage& Msg)
{
    // Read before the next line overwrites it, as parameter 0 is both the requested kind and the
    // answered size.
    const int64_t Kind = Msg.Param(0);
    Msg.SetParam(0, 0);
    std::vector<uint8_t> State;
    if (Kind != BridgeStateComplete || !SavePluginState(State)) {
        Log("State kind " + std::to_string(Kind) + " cannot be saved here");
        return;
    }
    // The pointer is fetched after the resize, since one from before it might no longer be valid.
    // The size is then checked again, in case the share did not grow; the answer is 0 in that
    // case.
    Bridge.ResizeShareIfNecessary(BridgeShareLoad, int64_t(State.size()), false);
    uint8_t* To = Bridge.GetData(BridgeShareLoad);
    if (!To || Bridge.GetShareBlockSize(BridgeShareLoad) < int64_t(State.size()))
        return;
    std::memcpy(To, State.data(), State.size());
    Msg.SetParam(0, int64_t(State.size()));
}

// Restores a state the host has put in the load share, with its kind in parameter 0 and its length
// in parameter 1. Nothing is answered in the message; failures are only logged.
void TBridgedPluginServer::LoadState(TBridgeMessage& Msg)
{
    const int64_t Kind = Msg.Param(0), Size = Msg.Param(1);
    // Both casts give null when no plugin is loaded, so that case ends as not loadable below.
    auto* VST = dynamic_cast<TVSTPlugin*>(Plugin.get());
    auto* VST3 = dynamic_cast<TVST3Plugin*>(Plugin.get());
    // A complete state suits either format, a preset only VST3.
    const bool Loadable = Kind == BridgeStateComplete ? VST || VST3 : Kind == BridgeStateLoadVST3Preset && VST3;
    if (!Loadable) {
        Log("State kind " + std::to_string(Kind) + " cannot be loaded here");
        return;
    }
    const uint8_t* From = Bridge.GetData(BridgeShareLoad);
    // The length comes from the message, so it is held against the real size of the share before
    // anything is read.
    if (!From || Size < 0 || Size > Bridge.GetShareBlockSize(BridgeShareLoad)) {
        Bridge.LogProtocolError("state of " + std::to_string(Size) + " bytes, share 6 holds " +
                                std::to_string(Bridge.GetShareBlockSize(BridgeShareLoad)));
        return;
    }
    if (VST3) {
        TReadMemoryStream Stream(From, Size);
        if (Kind == BridgeStateComplete)
            VST3->SaveRestore(Stream, false);
        else
            VST3->LoadVstPreset(Stream);
        return;
    }
    // VST cannot be null here: the kind was loadable and the VST3 case has returned.
    if (!VST->LoadCompleteState(From, size_t(Size)))
        Log("The plugin refused a state of " + std::to_string(Size) + " bytes");
}

// The counterpart of LoadState for complete states: a VST2 plugin hands over its bytes directly, a
// VST3 one writes to a stream that is then copied out.
bool TBridgedPluginServer::SavePluginState(std::vector<uint8_t>& State)
{
    if (auto* VST = dynamic_cast<TVSTPlugin*>(Plugin.get())) {
        State = VST->SaveCompleteState();
        return true;
    }
    auto* VST3 = dynamic_cast<TVST3Plugin*>(Plugin.get());
    if (!VST3)
        return false;
    TMemoryStream Stream;
    VST3->SaveRestore(Stream, true);
    const auto* Bytes = static_cast<const uint8_t*>(Stream.Memory());
    State.assign(Bytes, Bytes + Stream.GetSize());
    return true;
}

// Switches the plugin off, or on with the settings that come in the message. The lock is held
// throughout, so no block is processed with half of them applied.
void TBridgedPluginServer::SetActive(TBridgeMessage& Msg)
{
    TPICriticalSectionLock Held(PluginLock);
    if (!Plugin)
        return;
    // Any value but 1 switches off, and the settings are then not read.
    if (Msg.Param(0) != 1) {
        Plugin->SetActive(false);
        return;
    }
    const TBridgeProcessProps P = ReadBridgeProcessProps(Msg.FDataPtr);
    // The plugin is switched off before its rate, block size and buses change, and on again once
    // all of them are set.
    if (Plugin->IsActive)
        Plugin->SetActive(false);
    Plugin->SetSampleRate(int32_t(P.SampleRate));
    Plugin->SetBlockSize(int32_t(P.BlockSize));
    if (P.Tempo > 0)
        Plugin->SetTempo(P.Tempo);
    Plugin->SetTimeSignature({int32_t(P.StepsPerBar), int32_t(P.StepsPerBeat), int32_t(P.PPQ)});
    Plugin->SetIOLatency(int32_t(P.InputLatency), int32_t(P.OutputLatency));
    Plugin->SetProcessingMode(P.ProcessingMode);
    // One bit a bus, 32 to a word: bus 37 is bit 5 of word 1. Buses beyond BridgeMaxBuses have no
    // bit and keep their setting.
    for (int32_t Bus = 0; Bus < int32_t(Plugin->InputSettings.size()) && Bus < BridgeMaxBuses; ++Bus)
        Plugin->ActivateIO(true, Bus, P.InputsActive[Bus / 32] & (1u << (Bus % 32)));
    for (int32_t Bus = 0; Bus < int32_t(Plugin->OutputSettings.size()) && Bus < BridgeMaxBuses; ++Bus)
        Plugin->ActivateIO(false, Bus, P.OutputsActive[Bus / 32] & (1u << (Bus % 32)));
    Plugin->SetActive(true);
}

void TBridgedPluginServer::VendorSpecific(TBridgeMessage& Msg)
{
    // Both are read first, because parameter 0 is reused for the answer, which stays 0 for
    // anything but a VST2 plugin.
    const int64_t P1 = Msg.Param(0), P2 = Msg.Param(1);
    Msg.SetParam(0, 0);
    auto* VST = dynamic_cast<TVSTPlugin*>(Plugin.get());
    if (!VST)
        return;
    void* Ptr = nullptr;
    // Only the calls that move values point into this process: the others' addresses are the
    // host's.
    if (P1 == BridgeVendorReadValues || P1 == BridgeVendorWriteValues) {
        if (P2 < 0 || P2 * 4 > Bridge.GetShareBlockSize(BridgeShareVarious)) {
            Bridge.LogProtocolError(std::to_string(P2) + " values do not fit share 7");
            return;
        }
        Ptr = Bridge.GetData(BridgeShareVarious);
    }
    Msg.SetParam(0, VST->VendorSpecific(int32_t(P1), intptr_t(P2), Ptr, 0));
}

// Computes one block in place in the process share. The order matters: the block's properties and
// time are set first, then the input events are delivered, then the audio is rendered. Output
// events are written last because they start at the same offset as the input events and overwrite
// them.
void TBridgedPluginServer::Process()
{
    using namespace BridgeProcessData;
    // The engine's floating-point state, so that a bridged block computes as one in process.
    ResetFPU();
    ResetMXCSR();
    uint8_t* D = Bridge.GetData(BridgeShareProcess);
    const int64_t Size = Bridge.GetShareBlockSize(BridgeShareProcess);
    if (!D || Size < HeaderSize)
        return;
    TPICriticalSectionLock Held(PluginLock);
    if (!Plugin) {
        // The count field serves both directions. Zeroing it keeps the incoming count from being
        // read back as output.
        PutLE32(D + EventCountAt, 0);
        return;
    }
    int64_t InChannels = 0, OutChannels = 0;
    for (const TAudioChannelProperties& B : Plugin->InputProps)
        InChannels += B.NumChannels;
    for (const TAudioChannelProperties& B : Plugin->OutputProps)
        OutChannels += B.NumChannels;
    TBridgeBlockLayout Block;
    // The channel total comes from the plugin's own bus properties, not from the block, so the
    // layout is checked against what the plugin will really touch.
    if (InChannels + OutChannels > MaxBridgedChannels ||
        !ReadBridgeBlockLayout(D, Size, InChannels + OutChannels, Block)) {
        Bridge.LogProtocolError("an audio block that does not fit share 5");
        PutLE32(D + EventCountAt, 0);
        return;
    }
    const uint32_t Length = Block.Length, InCount = Block.EventCount;
    const int64_t EventOffset = Block.EventOffset;

    const TBridgeProcessProps P = ReadBridgeProcessProps(D + PropsAt);
    // Setting the tempo is skipped when it has not changed; zero or less means none was given.
    if (P.Tempo > 0 && P.Tempo != Plugin->Tempo)
        Plugin->SetTempo(P.Tempo);
    Plugin->SetIsPlaying(P.Flags & BridgeProcessFlagPlaying);
    Plugin->SetSongPosition(P.SongPosition, P.Flags & BridgeProcessFlagPositionJumped, false);
    // Before the events, so that a plugin asking for the time while it handles one gets this
    // block's.
    Host.BeginBlock(ReadBridgeTimeInfo(D + TimeInfoAt));
    for (uint32_t I = 0; I < InCount; ++I) {
        const TBridgeProcessEvent E = ReadBridgeProcessEvent(D + EventOffset + I * BridgeProcessEventSize);
        const int32_t Bus = int32_t(E.BusIndex), At = int32_t(E.SampleOffset);
        switch (E.Kind) {
        case bekMIDI: Plugin->ProcessMidiEvent(Bus, int32_t(E.MIDIMsg), At); break;
        case bekNoteOn:
            // The one frequency in the event serves as both note and pitch, and only the lowest
            // flag bit is passed on.
            Plugin->ProcessNoteOn(Bus, E.NoteID, E.NoteFreq, E.NoteFreq, E.NoteVelocity, E.NoteChannel,
                                  int32_t(E.NoteLength), TNoteFlags(E.NoteFlags & 1), At, nullptr);
            break;
        case bekNoteOff:
            Plugin->ProcessNoteOff(Bus, E.NoteID, E.NoteFreq, E.NoteVelocity, E.NoteChannel, TNoteFlags(E.NoteFlags & 1),
                                   At);
            break;
        case bekParamChange:
            // No sample offset goes with a parameter change, so it applies before the whole block
            // is rendered.
            Plugin->SetParamValue(int32_t(E.ParamIndex), E.ParamValue, E.ParamUpdateEditors, E.ParamAutomate);
            break;
        case bekPitchBend: Plugin->SetPitchBend(Bus, E.PitchBendChannel, E.PitchBend, At); break;
        case bekPitchBendRange: Plugin->SetPitchBendRange(E.PitchBendRange); break;
        default: break;
        }
    }

    float* Buffers[MaxBridgedChannels];
    auto* Audio = reinterpret_cast<float*>(D + BuffersAt);
    if (GetLE32(D + FlagsAt) == 1) {
        // Interleaved: one buffer a bus.
        int64_t Channel = 0, Bus = 0;
        for (const auto* Props : {&Plugin->InputProps, &Plugin->OutputProps})
            for (const TAudioChannelProperties& B : *Props) {
                // Channel counts the channels already passed. With 512 samples, a stereo input bus
                // starts at 0 and a mono output bus after it at float 1024.
                Buffers[Bus++] = Audio + Channel * Length;
                Channel += B.NumChannels;
            }
        // Inputs were filled in first, so the output pointers start right after the last input
        // bus.
        Plugin->ProcessInterlaced(Buffers, Buffers + Plugin->InputProps.size(), int32_t(Length));
    } else {
        for (int64_t C = 0; C < InChannels + OutChannels; ++C)
            Buffers[C] = Audio + C * Length;
        Plugin->ProcessSeparated(Buffers, Buffers + InChannels, int32_t(Length));
    }

    // The plugin's MIDI output, as much as the host left room for.
    const int64_t Room = EventOffset >= HeaderSize && EventOffset <= Size ? (Size - EventOffset) / BridgeProcessEventSize : 0;
    // Events beyond the room are neither written nor counted. With 300 bytes left and events of,
    // say, 64 bytes, 4 would fit.
    const uint32_t OutCount = uint32_t(std::min<int64_t>(Host.OutputEventCount(), Room));
    for (uint32_t I = 0; I < OutCount; ++I)
        WriteBridgeProcessEvent(D + EventOffset + I * BridgeProcessEventSize, Host.OutputEvent(int32_t(I)));
    PutLE32(D + EventCountAt, OutCount);
}
