/*
 * Runs the life of a plugin slot: resolving and opening a plugin, wrapping foreign formats,
 * telling it about song and device changes, and closing it. TExPlugin holds the common part,
 * TChanPlugin adds rendering of generators, and TPluginRack ties a slot to a mixer track. Opening
 * and enabling end in AddToPlugLists, which publishes the slot to the mixing code through shared
 * lists changed under the mixer lock. The free functions reach the opened slots through the global
 * list.
 */
#include "engine/mixer/PluginRacks.h"

#include "Units/base/AllTools_Color.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/base/NetTools.h"
#include "Units/base/ProgramPaths.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixResources.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t MB_ICONWARNING = 0x30;
// Added to a slot's first event ID it gives the last one, so a range covers 32768 IDs.
constexpr int32_t ParamIDRange = 0x7FFF;
constexpr int32_t RefreshKind_Latency = 18;
// About -120 dB relative to a full scale of 1.0.
constexpr float SilenceLevel = 1e-6f;

const char16_t* const NotFoundText =
    u"Error|Sorry but this plugin couldn't be found or opened.\r\r"
    u"If this plugin has to be registered, please check that you registered it correctly.";
const char16_t* const InsertTracksOnlyText = u"Warning|This plugin can be dropped only into insert tracks.";

#pragma pack(push, 1)
// Packed because the layout is shared with the wrapper: with 8-byte pointers it takes 28 bytes,
// where normal alignment would pad it to 32. The assertion below stops the build when the sizes
// part.
struct TWrapRecord {
    int32_t PlugClass;
    const char* Name;
    const char* FileName;
    int64_t ID;
};
#pragma pack(pop)
static_assert(sizeof(TWrapRecord) == WrapperRecordSize);

// True for the VST and DX classes, which open through the wrapper. Native classes and unlisted
// values such as 6 or 255 go the direct way.
bool IsWrappedPlugClass(int32_t PlugClass)
{
    switch (PlugClass) {
    case PlugClass_VSTEffect:
    case PlugClass_DXEffect:
    case PlugClass_VSTGenerator:
    case PlugClass_DXGenerator:
    case PlugClass_VST3Effect:
    case PlugClass_VST3Generator:
        return true;
    default:
        return false;
    }
}

// Carries a float through an integer message argument by its bit pattern: 140.0 becomes
// 0x430C0000. The unsigned step avoids sign extension on 64 bits.
intptr_t FloatBits(double Value) { return intptr_t(std::bit_cast<uint32_t>(float(Value))); }

std::u16string FileNameOnly(const std::u16string& Path)
{
    const size_t Slash = Path.find_last_of(u"/\\");
    return Slash == std::u16string::npos ? Path : Path.substr(Slash + 1);
}

// The list stores TDSPPlugin pointers, so an entry is cast back to that type before the downcast.
// Count is read again at each step; Do must not open or close slots, or entries shift and may be
// skipped.
template <class F>
void ForEachSlot(TPluginHosting& Hosting, F&& Do)
{
    for (int32_t I = 0; I < Hosting.GlobalPluginList.Count(); ++I)
        Do(*static_cast<TExPlugin*>(static_cast<TDSPPlugin*>(Hosting.GlobalPluginList.Get(I))));
}

} // namespace

// ---------------------------------------------------------------- TExPlugin

TExPlugin::TExPlugin(TPluginHosting& SetHosting) : TDSPPlugin(SetHosting), Renderer(&SetHosting.Mix.MainRenderer) {}

TExPlugin::~TExPlugin()
{
    // Named with its class because a destructor no longer reaches overrides of derived classes. If
    // a derived destructor has closed the slot already, the early return in ClosePlugin ends this
    // call.
    TExPlugin::ClosePlugin();
    Spare_Destroy();
}

// Completes an identity in place. A generator slot turns the native effect class into the
// generator class first, since the class picks the folder below; this also sends the wrapper,
// requested as an effect, to the Generators folder.
void TExPlugin::ValidatePluginPath(TPluginID& ID) const
{
    if (!IsEffect() && ID.PlugClass == PlugClass_NativeEffect)
        ID.PlugClass = PlugClass_NativeGenerator;
    // A given file name wins over the search.
    if (!ID.FileName.empty())
        return;
    switch (ID.PlugClass) {
    case PlugClass_NativeEffect:
    case PlugClass_NativeGenerator:
        ID.FileName = Utf16ToUtf8(ProgramFolder) + "Plugins/Brivo/" +
                      (ID.PlugClass == PlugClass_NativeEffect ? "Effects" : "Generators") + "/" + ID.Name + "/" +
                      ID.Name + ".dll";
        break;
    case PlugClass_VSTEffect:
    case PlugClass_VSTGenerator:
        ID.FileName = Hosting.Links.LocatePluginFile(ID.Name + ".dll", ID.Flags & 0x10, ID.PlugClass);
        break;
    case PlugClass_VST3Effect:
    case PlugClass_VST3Generator:
        ID.FileName = Hosting.Links.LocatePluginFile(ID.Name + ".vst3", ID.Flags & 0x10, ID.PlugClass);
        break;
    // Other classes, DX among them, keep the empty file name.
    default:
        break;
    }
}

// Opens a plugin unless the slot already holds the same one, which SamePlugin reports to the
// derived classes. The result is LastPluginError, 0 when no error was recorded.
int32_t TExPlugin::OpenPlugin(const TPluginID& PluginID)
{
    LastPluginError = 0;
    // Keeps the identity as asked for, before the path is filled in.
    Hosting.LastPluginID = PluginID;
    TPluginID ID = PluginID;
    ValidatePluginPath(ID);
    SamePlugin = CheckIfSame(ID);
    if (SamePlugin)
        return 0;
    Hosting.Links.SetBusyCursor(true);
    Hosting.Links.ShowHint(u"Opening: " + AnsiToUnicode(ID.Name));
    // An exception from loading or from the first calls into the plugin closes the slot again and
    // does not reach the caller, so the lines after the block still restore the cursor.
    try {
        if (IsWrappedPlugClass(ID.PlugClass))
            WrapPlugin(ID, true);
        else
            TDSPPlugin::OpenPlugin(ID);
        BasePluginInit();
    } catch (...) {
        ClosePlugin();
    }
    // Applies the stored wish again, because whether it can be met depends on the validity and
    // flags of the plugin now loaded.
    SetWantSD(WantSD);
    Hosting.Links.SetBusyCursor(false);
    return LastPluginError;
}

// Loads the wrapper as a native plugin in this slot if asked, then tells it which foreign plugin
// to host. With OpenWrapper false the wrapper must already be loaded.
void TExPlugin::WrapPlugin(const TPluginID& PluginID, bool OpenWrapper)
{
    if (OpenWrapper) {
        TPluginID Wrapper;
        Wrapper.Name = WrapperPluginName;
        Wrapper.PlugClass = PlugClass_NativeEffect;
        // The raised depth keeps BasePluginInit of the inner open from showing its own error box.
        ++FWrapDepth;
        OpenPlugin(Wrapper);
        --FWrapDepth;
    }
    // The wrapper did not load, so there is nothing to send the record to.
    if (!IsNative())
        return;
    // The record points into PluginID's strings and lives on the stack, so it is valid only during
    // the call.
    TWrapRecord Record{PluginID.PlugClass, PluginID.Name.c_str(), PluginID.FileName.c_str(), PluginID.ID};
    BrivoPlug->Dispatcher(PlugMsg_Wrap, 0, reinterpret_cast<intptr_t>(&Record));
}

void TExPlugin::BasePluginInit()
{
    ResetFloatControlWords();
    if (IsValid()) {
        UpdateIdleTime();
        UpdateLatency();
        // A wrapped open comes through here twice, once for the wrapper and once for the whole, so
        // the slot must be added only once.
        Hosting.GlobalPluginList.AddUnique(static_cast<TDSPPlugin*>(this));
        Hosting.Links.RebuildViewMenuPluginList();
        if (IsNative())
            BrivoPlug->Dispatcher(PlugMsg_SetWorkArea, 0, Hosting.Song.WorkAreaHandle);
        return;
    }
    // The wrapper's own open is inside a wrapped one: the outer open reports.
    if (LastPluginError == PluginError_NotLoaded && !Hosting.Song.Loading && FWrapDepth == 0)
        HintMessageBox(NotFoundText, MB_ICONERROR);
}

// Takes the slot out of use before unloading: threading goes first, then voices and stored events,
// while the plugin is still there. Calling it on an empty slot does nothing.
void TExPlugin::ClosePlugin()
{
    // A library can be loaded without a valid plugin after a failed open, and it still has to be
    // released.
    if (!IsValid() && DLLHandle == 0)
        return;
    SetCanTP(false);
    if (auto* Channel = dynamic_cast<TChanPlugin*>(this)) {
        Hosting.Links.KillPluginVoices(Channel);
        Channel->SetIsMIDIOut(false);
    }
    const int32_t FirstID = GetRECEventID_Plugin();
    Hosting.Links.DeleteEventIDsEverywhere(FirstID, FirstID + ParamIDRange);
    // While a project loads, the controller links are left in place.
    if (!Hosting.Song.Loading)
        Hosting.Links.RemoveControllerLinks(FirstID, FirstID + ParamIDRange);
    TDSPPlugin::ClosePlugin();
    Hosting.GlobalPluginList.Remove(static_cast<TDSPPlugin*>(this));
    Hosting.Links.RebuildViewMenuPluginList();
    CurrentPresetNum = -1;
    CurrentPresetFileName.clear();
    FreeThumbnail();
    // Only a plugin that had added latency calls for a refresh.
    if (Latency != 0) {
        Hosting.Posts.PostVisualUpdate(RefreshKind_Latency);
        Latency = 0;
    }
    // With the wishes gone, the next AddToPlugLists removes the slot from the matching lists.
    WantGenRender = WantNewTick = WantMIDIIn = WantMIDITick = false;
}

// Brings the plugin and the processing lists in line with the Enabled flag. The flag must be
// stored beforehand; only an empty slot is forced off here.
void TExPlugin::UpdateEnabled()
{
    if (PluginType == PluginType_None)
        Enabled.store(false, std::memory_order_relaxed);
    if (IsNative()) {
        const bool On = IsEnabled();
        BrivoPlug->Dispatcher(PlugMsg_SetEnabled, 0, On ? 1 : 0);
        // Enabling also resets the plugin, after it has been told that it is on.
        if (On)
            BrivoPlug->Dispatcher(PlugMsg_Reset, 0, 0);
        WantNewTick = PluginInfoFlags() & PlugFlag_WantNewTick;
    }
    // Comes after WantNewTick is read from the plugin's flags, as the tick list depends on it.
    AddToPlugLists();
    ResetFloatControlWords();
}

void TExPlugin::UpdateNumSends()
{
    if (IsNative())
        BrivoPlug->Dispatcher(PlugMsg_NumSendsChanged, 0, 0);
}

void TExPlugin::UpdateTimeSig()
{
    if (!IsNative())
        return;
    // Lives on the stack, so the plugin may use the pointer only during the call.
    TTimeSigInfo TimeSig{Hosting.Song.StepsPerBar, Hosting.Song.StepsPerBeat, Hosting.Song.PPQ};
    BrivoPlug->Dispatcher(PlugMsg_SetTimeSig, 0, reinterpret_cast<intptr_t>(&TimeSig));
    BrivoPlug->Dispatcher(PlugMsg_SamplesPerTick, 0, FloatBits(Hosting.SamplesPerTick()));
}

void TExPlugin::UpdateTempo()
{
    if (!IsNative())
        return;
    const double SamplesPerTick = Hosting.SamplesPerTick();
    // The event carries whole samples per tick, so 196.875 arrives as 197; the message after it
    // passes the exact value.
    BrivoPlug->ProcessEvent(0, int32_t(FloatBits(Hosting.Song.Tempo)), int32_t(std::lround(SamplesPerTick)));
    BrivoPlug->Dispatcher(PlugMsg_SamplesPerTick, 0, FloatBits(SamplesPerTick));
}

void TExPlugin::UpdateBlockSize()
{
    if (!IsNative())
        return;
    BrivoPlug->Dispatcher(PlugMsg_SetBlockSize, 0, Hosting.Mix.MixBufferLength);
    ResetFloatControlWords();
}

void TExPlugin::UpdatePlaying()
{
    if (IsNative())
        BrivoPlug->Dispatcher(PlugMsg_SetPlaying, 0, Hosting.Song.Playing ? 1 : 0);
}

void TExPlugin::UpdateRelocated()
{
    if (IsNative())
        BrivoPlug->Dispatcher(PlugMsg_SongPosChanged, 0, 0);
}

// ASIO reports its input and output latency, DirectSound the mix buffer length as output latency,
// and no output gives 0 for both.
void TExPlugin::UpdateLatency()
{
    if (!IsNative())
        return;
    const TPluginSongState& S = Hosting.Song;
    intptr_t Index = 0, Value = 0;
    if (S.OutputKind == 2) {
        Index = S.ASIOInputLatency;
        Value = S.ASIOOutputLatency;
    } else if (S.OutputKind == 1)
        Value = Hosting.Mix.MixBufferLength;
    BrivoPlug->Dispatcher(PlugMsg_SetLatency, Index, Value);
}

void TExPlugin::UpdateIdleTime()
{
    if (IsNative())
        BrivoPlug->Dispatcher(PlugMsg_SetIdleTime, 0, Hosting.Settings.GUIRefreshMS);
}

void TExPlugin::SetName(const std::u16string& NewName)
{
    TDSPPlugin::SetName(NewName);
    Hosting.Links.RefreshBrowserProjectBranch();
    Hosting.Links.RebuildViewMenuPluginList();
}

void TExPlugin::SetUID(const std::u16string& Value)
{
    // Compared before the base class stores the new value; a thumbnail kept across a change would
    // show the former plugin.
    if (Value != PluginUID)
        FreeThumbnail();
    TDSPPlugin::SetUID(Value);
    Hosting.Links.RefreshBrowserProjectBranch();
}

// WantSD keeps the wish while IsSD holds the effective state, so the wish survives times when it
// can't be met.
void TExPlugin::SetWantSD(bool Value)
{
    TDSPPlugin::SetWantSD(Value);
    IsSD.store(Value && CanSDNow(), std::memory_order_relaxed);
}

void TExPlugin::ShowEditor(int32_t Value)
{
    TDSPPlugin::ShowEditor(Value);
    if (EditorForm)
        CheckNumPresets();
}

void TExPlugin::UpdateLastTweakedParamNum()
{
    // A negative number means that no parameter has been tweaked yet.
    if (LastTweakedParamNum >= 0)
        Hosting.Links.FocusPluginParamInBrowser(IsEffect(), GetRECEventID_Plugin(),
                                                GetRECEventID_Plugin() + LastTweakedParamNum);
}

// Smart disable needs a valid plugin that forbids it by no flag, and the setting switched on. It
// is off in offline rendering, and a generator qualifies only if it renders its own audio.
bool TExPlugin::CanSDNow() const
{
    if (Hosting.Song.OfflineRendering || !Hosting.Settings.SmartDisable || !IsValid())
        return false;
    if (!IsEffect() && !WantGenRender)
        return false;
    return !(PluginInfoFlags() & (int32_t(PlugFlag_NoMixerOutput) | PlugFlag_NoSmartDisable));
}

void TExPlugin::ApplyTP(bool NewState)
{
    if (NewState == IsTPNow())
        return;
    {
        // The flag and the lists change under one lock, so the mixer never finds a generator
        // marked threaded but still listed as unthreaded. AddToPlugLists takes the same lock
        // again, so it must be re-entrant.
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        IsTP.store(NewState, std::memory_order_relaxed);
        Renderer = &Hosting.Mix.MainRenderer;
        AddToPlugLists();
    }
    Hosting.Posts.AppendDebugLogLine("Threaded generator(s): " + std::to_string(Hosting.ThreadedGenList.Count()));
}

// Stores the wish and applies it as far as CanTPNow allows; SetCanTP comes back here so that a
// changed ability takes effect at once.
void TExPlugin::SetWantTP(bool Value)
{
    WantTP = Value;
    ApplyTP(Value && CanTPNow());
}

void TExPlugin::SetCanTP(bool Value)
{
    CanTP = Value;
    SetWantTP(WantTP);
}

// Makes the shared lists match the slot's current wishes, adding or removing it as needed, so
// repeated calls do no harm. Call it after changing one of the Want flags, the enabled state or
// the threading state.
void TExPlugin::AddToPlugLists()
{
    TDSPPlugin* Self = this;
    {
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        // This list holds the native instance rather than the slot, so a slot without one has
        // nothing to add.
        if (BrivoPlug)
            Hosting.NewTickList.AddRemoveUnique(BrivoPlug, IsEnabled() && WantNewTick);
        if (!IsEffect()) {
            // A generator is in at most one of the two rendering lists; being in both would render
            // it twice.
            const bool Threaded = IsTPNow();
            Hosting.GenRenderList.AddRemoveUnique(Self, WantGenRender && !Threaded);
            Hosting.ThreadedGenList.AddRemoveUnique(Self, Threaded);
            Hosting.Links.RebuildThreadedGenIndex();
        }
        Hosting.MIDIInPluginList.AddRemoveUnique(Self, WantMIDIIn);
    }
    // Coming from ApplyTP the mixer lock is still held here, so the order is mixer lock, then
    // clock lock. Taking them the other way round elsewhere could deadlock.
    TPICriticalSectionLock ClockLock(Hosting.MIDIClockLock);
    Hosting.MIDITickPluginList.AddRemoveUnique(Self, WantMIDITick);
}

void TExPlugin::PromptName(int32_t X, int32_t Y, int32_t Options)
{
    std::u16string Name = GetValidName(0);
    int32_t NewColor = Color, NewIcon = IconIndex;
    const std::u16string Presets = ProgramFolder + u"System/Config/NamePresets_MixerSlot.txt";
    // The dialog edits copies, so cancelling leaves the slot unchanged.
    if (!Hosting.Links.RenameDialog(X, Y, u"Plugin name", Name, NewColor, NewIcon, Presets, Options | 4))
        return;
    // Stored first, so the refreshes that SetName starts already find the new icon.
    IconIndex = NewIcon;
    SetColor(NewColor);
    SetName(Name);
}

// ---------------------------------------------------------------- TChanPlugin

TChanPlugin::TChanPlugin(TPluginHosting& SetHosting) : TExPlugin(SetHosting)
{
    // A channel's window starts on its settings pages.
    EditorFlags = Hosting.DefaultEditorFlags();
}

TChanPlugin::~TChanPlugin() { TChanPlugin::ClosePlugin(); }

// Adds the channel's setup after the common open: a failed open resets the channel's type, while a
// native plugin's flags decide generator type, MIDI output and own rendering. Reopening the same
// plugin skips all this.
int32_t TChanPlugin::OpenPlugin(const TPluginID& PluginID)
{
    TExPlugin::OpenPlugin(PluginID);
    if (!SamePlugin) {
        if (!IsValid())
            SetType(0);
        else if (IsNative()) {
            const int32_t Flags = PluginInfoFlags();
            SetGenType(Flags & PlugFlag_Generator ? 1 : 2);
            SetIsMIDIOut(Flags & PlugFlag_MIDIOut);
            // True only if the bits under 0x47 are exactly PlugFlag_GenRender; another masked bit
            // beside it rules out own rendering.
            WantGenRender = (Flags & 0x47) == PlugFlag_GenRender;
            SetCutByItself();
            SetMaxPoly(BrivoPlug->Info ? BrivoPlug->Info->DefPoly : 0);
            ApplyStretchTime();
            RefreshProcessedSample();
        }
    }
    // Runs after a failed open too, so the lists drop what the slot no longer wants.
    AddToPlugLists();
    return LastPluginError;
}

bool TChanPlugin::CanTPNow() const { return CanTP && Hosting.Settings.MultithreadedGenerators; }

// Renders one slice of the generator into its mixer track's buffer, directly or through a scratch
// buffer. Without voices and with smart disable on, it counts silent samples and stops calling the
// plugin once the threshold is reached.
void TChanPlugin::GenRender(bool DoLock, int32_t Length)
{
    const int32_t TrackNum = TargetFXTrack();
    TFXTrack& Track = Hosting.FXTracks[TrackNum];
    float* TrackBuffer = Track.Buffer();
    const int32_t Threshold = Hosting.SmartDisableSamples();
    const bool Sleepy = IsSDNow() && VoiceCount() <= 0;
    if (Sleepy && SDCounter.load(std::memory_order_relaxed) >= Threshold)
        return;  // asleep until a voice wakes it
    // On a worker (no DoLock) the generator renders into the worker's scratch buffer, which is
    // then added under the track lock: other threads add into the same track buffer.
    const bool ViaScratch = Sleepy || !DoLock;
    // Passed by reference: it goes in as the requested length and comes back as what the plugin
    // rendered, possibly 0.
    int32_t Rendered = Length;
    if (!ViaScratch) {
        TPICriticalSectionLock Lock(Track.BufferLock);
        BrivoPlug->Gen_Render(TrackBuffer, Rendered);
    } else {
        float* Scratch = Renderer->TempMixBuffer[4];
        // Stereo floats: a length of 256 clears 512 values or 2048 bytes. What the plugin adds
        // must start from silence, or the last user's sound would be mixed in.
        std::memset(Scratch, 0, size_t(Length) * 2 * sizeof(float));
        BrivoPlug->Gen_Render(Scratch, Rendered);
        if (Sleepy) {
            bool Silent = true;
            // The search ends at the first sample that reaches the level.
            for (int32_t I = 0; I < std::max(Rendered, 0) * 2 && Silent; ++I)
                Silent = std::fabs(Scratch[I]) < SilenceLevel;
            if (Rendered <= 0 || Silent) {
                // With a threshold of 44100 and slices of 256, the 173rd silent slice brings the
                // count to 44288, and the next call returns at the top.
                SDCounter.fetch_add(Length, std::memory_order_relaxed);
                return;
            }
        }
        if (Rendered > 0) {
            TPICriticalSectionLock Lock(Track.BufferLock);
            // Never adds more than the requested length, even if the plugin reports more.
            for (int32_t I = 0; I < std::min(Rendered, Length) * 2; ++I)
                TrackBuffer[I] += Scratch[I];
        }
    }
    // Marks the track as holding sound; UpdateFXTrackEnabledPlugins leaves this value alone.
    if (Rendered > 0)
        Track.Used.store(2, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- TPluginRack

TPluginRack::TPluginRack(TPluginHosting& SetHosting, int32_t SetTrack, int32_t SetIndex) : TExPlugin(SetHosting)
{
    IsFX = true;
    // Must precede the registration below, which uses the index it sets.
    SetTrackIndex(SetTrack, SetIndex);
    FXTrack().PluginsT[Index] = this;
}

TPluginRack::~TPluginRack()
{
    TPluginRack::ClosePlugin();
    // The place is cleared only if it is still this slot's; another slot may have been registered
    // there.
    if (FXTrack().PluginsT[Index] == this)
        FXTrack().PluginsT[Index] = nullptr;
}

// The ID packs track and slot above 16 bits of parameter number: track 2, slot 3 gives 0x20000000
// + 0x800000 + 0x30000 = 0x20830000. The slot has 6 bits, so an index of 64 would run into the
// track.
void TPluginRack::SetTrackIndex(int32_t SetTrack, int32_t SetIndex)
{
    Track = SetTrack;
    Index = SetIndex;
    RECEventID = 0x20000000 + (Track << 22) + (Index << 16);
}

int32_t TPluginRack::OpenPlugin(const TPluginID& PluginID)
{
    TExPlugin::OpenPlugin(PluginID);
    if (SamePlugin)
        return LastPluginError;
    // Tracks 1 to 103 count as insert tracks.
    const bool InsertTrack = Track >= 1 && Track <= 103;
    if (IsNative() && (PluginInfoFlags() & PlugFlag_InsertTracksOnly) && !InsertTrack) {
        // The restriction is a flag of the loaded plugin, so it can be checked only after opening.
        // ClosePlugin refreshes the track itself, which is why only the other branch calls
        // UpdateValid.
        ClosePlugin();
        HintMessageBox(InsertTracksOnlyText, MB_ICONWARNING);
    } else {
        UpdateValid();
        AddToPlugLists();
    }
    return LastPluginError;
}

void TPluginRack::ClosePlugin()
{
    if (!IsValid() && DLLHandle == 0)
        return;
    // Stays set through the whole close, so a SetEnabled that the base class triggers meanwhile
    // can't switch the slot on again.
    Hosting.SlotClosing = true;
    TExPlugin::ClosePlugin();
    IconIndex = 0;
    SetColor(DefaultPluginColor);
    Hosting.SlotClosing = false;
    UpdateValid();
}

void TPluginRack::UpdateEnabled()
{
    TExPlugin::UpdateEnabled();
    // Follows the base call, because the track's list is built from the final Enabled flag.
    UpdateFXTrackEnabledPlugins(Hosting, Track);
    Hosting.Links.RefreshMixer();
}

// The argument is ignored: the state follows from the slot's own switch, the track's plugin switch
// and whether the slot is closing.
void TPluginRack::SetEnabled(bool)
{
    Enabled.store(Enabled_Auto && FXTrack().EnablePlugins.load() && !Hosting.SlotClosing, std::memory_order_relaxed);
    UpdateEnabled();
}

std::u16string TPluginRack::GetDefaultName(int32_t Flags) const
{
    std::u16string Name = TExPlugin::GetDefaultName(Flags);
    // An unnamed slot is called by its number counted from 1, so index 2 gives "Слот 3".
    if (Name.empty()) {
        const std::string N = std::to_string(Index + 1);
        Name = u"Слот " + std::u16string(N.begin(), N.end());
    }
    if (Flags & 8)
        Name += u" (" + GetFXTrackName(Hosting, Track, false) + u")";
    return Name;
}

void TPluginRack::SetName(const std::u16string& NewName)
{
    TExPlugin::SetName(NewName);
    Hosting.Links.RefreshSlotButtons(Track, Index);
}

void TPluginRack::SetColor(int32_t Value)
{
    TExPlugin::SetColor(Value);
    float H, S, L;
    // The small colour keeps hue and saturation but gets a fixed lightness of 0.8, so dark colours
    // stay visible.
    ColorToHSL(ScaleColor(uint32_t(Value), 384), H, S, L);
    const uint32_t C = HSLToColor(H, S, 0.8f);  // 0x00BBGGRR
    // Swaps red and blue and makes the colour opaque: 0x00102030 becomes 0xFF302010.
    MiniColor = 0xFF000000u | ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}

void TPluginRack::SetUID(const std::u16string& Value)
{
    TExPlugin::SetUID(Value);
    Hosting.Links.RefreshMixer();
}

void TPluginRack::DestroyEditorForm(bool NotFully)
{
    TExPlugin::DestroyEditorForm(NotFully);
    Hosting.Links.RefreshSlotButtons(Track, Index);
}

void TPluginRack::ShowEditor(int32_t Value)
{
    TExPlugin::ShowEditor(Value);
    Hosting.Links.RefreshSlotButtons(Track, Index);
}

std::u16string TPluginRack::GetEditorCaption(int32_t Flags) const
{
    return TExPlugin::GetEditorCaption(Flags) + u"\uE5A0 (" + GetFXTrackName(Hosting, Track, false) + u")\uE5FF";
}

// Unlike a generator, an effect sits in no threaded list, so only the flag changes. With the
// multithreaded mixer switched off the flag is set whatever the wish.
void TPluginRack::SetWantTP(bool Value)
{
    WantTP = Value;
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    IsTP.store((WantTP && CanTP) || !Hosting.Settings.MultithreadedMixer, std::memory_order_relaxed);
}

bool TPluginRack::CanTPNow() const { return CanTP && Hosting.Settings.MultithreadedMixer; }

// Call it when the slot gains or loses its plugin. The threading map is not rebuilt for each slot
// while a project loads.
void TPluginRack::UpdateValid()
{
    UpdateFXTrackEnabledPlugins(Hosting, Track);
    Hosting.Links.MixerPluginsChanged();
    if (!Hosting.Song.Loading)
        Hosting.Links.RebuildMixerThreadingMap();
}

void TPluginRack::MenuBtnMouseDown(bool ShiftOrMiddle, int32_t ScreenX, int32_t ScreenY)
{
    if (!IsValid())
        return;
    if (ShiftOrMiddle)
        PromptName(ScreenX, ScreenY, 0);
    else
        ShowEditor(-1);
}

// ---------------------------------------------------------------- helpers

void UpdateFXTrackEnabledPlugins(TPluginHosting& Hosting, int32_t TrackNum)
{
    // Rebuilds the track's list of plugins to process, in slot order, which is thus the processing
    // order. It holds the mixer lock, as the mixer must not walk the list while it is refilled.
    TFXTrack& T = Hosting.FXTracks[TrackNum];
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    T.EnabledPluginsT.clear();
    for (TPluginRack* Slot : T.PluginsT)
        if (Slot && Slot->IsValid() && Slot->Enabled.load(std::memory_order_relaxed) && Slot->CanProcess())
            T.EnabledPluginsT.push_back(Slot);
    const bool Had = T.HasPlugins;
    // The master track counts as having plugins even when its list is empty.
    T.HasPlugins = TrackNum == MasterFXTrack || !T.EnabledPluginsT.empty();
    if (T.HasPlugins != Had)
        Hosting.Posts.PostVisualUpdate(RefreshKind_Latency);
    // Used returns to 1 on a track with plugins and to 0 on one without; a value of 2, set when a
    // generator has rendered, is kept.
    T.UsedReset = T.HasPlugins ? 1 : 0;
    if (T.Used < 2)
        T.Used = T.UsedReset;
}

TDSPPlugin* GetFocusedPlugin(TPluginHosting& Hosting) { return Hosting.Links.FocusedEditorPlugin(); }

intptr_t DispatchToFocusedPlugin(TPluginHosting& Hosting, intptr_t ID, intptr_t Index, intptr_t Value)
{
    TDSPPlugin* Plugin = GetFocusedPlugin(Hosting);
    return Plugin && Plugin->IsNative() ? Plugin->BrivoPlug->Dispatcher(ID, Index, Value) : 0;
}

// Finds the slot an event ID belongs to, or nullptr. Channels are tried first by the upper 16
// bits: 0x20830005 gives 8323, which is no channel unless there are that many, and then decodes to
// track 2, slot 3.
TExPlugin* GetPluginFromEventID(TPluginHosting& Hosting, int32_t ID)
{
    // The unsigned conversion turns a negative ID into a large number: -1 gives 65535 rather than
    // a negative index.
    const int32_t Channel = uint16_t(uint32_t(ID) >> 16);
    if (Channel < Hosting.Links.ChannelCount())
        return Hosting.Links.Channel(Channel);
    if (ID < 0x20000000 || ID > 0x3FFFFFFF)
        return nullptr;
    int32_t Track, Slot;
    DecodeFXSlotID(ID - 0x20000000, Track, Slot);
    // The bit fields can hold numbers beyond the arrays, so both are checked before indexing; an
    // empty slot gives nullptr.
    if (Track >= FXTrackCount || Slot >= FXSlotCount)
        return nullptr;
    return Hosting.FXTracks[Track].PluginsT[Slot];
}

void ResetAllPlugins(TPluginHosting& H) { ForEachSlot(H, [](TExPlugin& P) { P.Reset(); }); }
void UpdateTimeSigAllPlugins(TPluginHosting& H) { ForEachSlot(H, [](TExPlugin& P) { P.UpdateTimeSig(); }); }
void UpdateTempoAllPlugins(TPluginHosting& H) { ForEachSlot(H, [](TExPlugin& P) { P.UpdateTempo(); }); }
void UpdateBlockSizeAllPlugins(TPluginHosting& H) { ForEachSlot(H, [](TExPlugin& P) { P.UpdateBlockSize(); }); }
void UpdateLatencyAllPlugins(TPluginHosting& H) { ForEachSlot(H, [](TExPlugin& P) { P.UpdateLatency(); }); }
void UpdatePlayingAllPlugins(TPluginHosting& H) { ForEachSlot(H, [](TExPlugin& P) { P.UpdatePlaying(); }); }
void RelocateAllPlugins(TPluginHosting& H) { ForEachSlot(H, [](TExPlugin& P) { P.UpdateRelocated(); }); }

void DispatchToNativePlugins(TPluginHosting& H, intptr_t ID, intptr_t Index, intptr_t Value)
{
    ForEachSlot(H, [&](TExPlugin& P) {
        if (P.IsNative())
            P.BrivoPlug->Dispatcher(ID, Index, Value);
    });
}

std::vector<std::u16string> NativePluginFileNames(TPluginHosting& H)
{
    std::vector<std::u16string> Names;
    ForEachSlot(H, [&](TExPlugin& P) {
        if (!P.IsNative())
            return;
        // Asks by rising index until the plugin answers with a null pointer. An empty name is
        // skipped but does not end the list.
        for (intptr_t I = 0;; ++I) {
            const char* Name = reinterpret_cast<const char*>(P.BrivoPlug->Dispatcher(PlugMsg_GetFileName, I, 0));
            if (!Name)
                break;
            if (*Name)
                Names.push_back(AnsiToUnicode(Name));
        }
    });
    return Names;
}

// Sends the message only to plugins that are enabled, and leaves their Enabled flags untouched.
void SetEnabledStateAllPlugins(TPluginHosting& H, intptr_t Value)
{
    ForEachSlot(H, [&](TExPlugin& P) {
        if (P.IsNative() && P.Enabled.load(std::memory_order_relaxed))
            P.BrivoPlug->Dispatcher(PlugMsg_SetEnabled, 0, Value);
    });
}

// Warns once for each exact name, compared with case. The name is recorded before the box opens,
// and the box's own button leads nowhere further.
void ShowMissingPluginWarning(TPluginHosting& Hosting, const std::u16string& Name)
{
    TStringList& Warned = Hosting.MissingPluginWarnedList;
    for (int32_t I = 0; I < Warned.Count(); ++I)
        if (Warned.Strings(I) == Name)
            return;
    Warned.Add(Name);
    const std::u16string Text =
        u"Warning|The |" + Name + u"| plugin could not be found.\r\r" +
        u"This is not a serious error, the project will continue loading normally and the plugin will be ignored." +
        u"\r\rYou will not be notified about further missing instances of this plugin in this project.";
    const int32_t Choice = Hosting.Links.WarningWithButtons(Text, {u"Find it on &Google", u"Find it at &KVR"});
    if (Choice == 0)
        Hosting.Links.OpenWebPage(Hosting.Settings.WebSearchURL + URLEncode(u"vst plugin \"" + Name + u"\""));
    else if (Choice == 1)
        Hosting.Links.OpenWebPage(Hosting.Settings.CatalogueSearchURL + URLEncode(Name));
}

// Collects missing files during a project load only. Folders are dropped and case is ignored, so
// "C:\A\Foo.dll" and "D:\B\foo.DLL" make one entry, spelt as first met.
void AddMissingPluginName(TPluginHosting& Hosting, const std::u16string& FileName)
{
    if (!Hosting.Song.Loading)
        return;
    const std::u16string Name = FileNameOnly(FileName);
    TStringList& Missing = Hosting.MissingPluginFileList;
    for (int32_t I = 0; I < Missing.Count(); ++I)
        if (LowerCase(Missing.Strings(I)) == LowerCase(Name))
            return;
    Missing.Add(Name);
}
