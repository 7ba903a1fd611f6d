// The host's dispatcher: the general requests of a native plugin, switched on the low 32 bits
// of ID. Texts come back in buffers of the calling thread, valid until its next text request.
#include "Units/audio/AudioRenderer.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/MessageBoxHook.h"
#include "Units/base/ProgramPaths.h"
#include "Units/host/engine/BrivoHostLinks.h"
#include "Units/host/engine/BrivoHostNotes.h"
#include "Units/host/engine/EngineBrivoHost.h"
#include "Units/host/engine/PlugTextBuffer.h"
#include "engine/channels/Channel.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/DataFileLocating.h"
#include "engine/channels/KeyboardNotes.h"
#include "engine/channels/NoteTrigger.h"
#include "engine/channels/RecEvents.h"
#include "engine/channels/SampleLinks.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginPresetLinks.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/PluginID.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/MouseInput.h"
#include "platform/win/CodePage.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Request 50 answers this for a slot that is not a mixer one.
constexpr int32_t ChannelOutputCount = 103;
constexpr int32_t RefreshDelayCompensation = 18;
constexpr int32_t MissingPluginColor = 0x4040B0;
constexpr uint32_t AutomationScanScope = 23;
constexpr int32_t PluginReleaseVelocity = 64;
constexpr int32_t PickerByPlugin = 0x80;

// Parameter ranges end at 32767 at most.
int32_t ParamLimit(intptr_t Value) { return int32_t(std::min<intptr_t>(Value, 32767)); }

// A value set for the length of a scope.
template <class T>
class TScopeOverride {
public:
    // The initialiser list saves the old value before the body overwrites it. Target must outlive
    // the scope.
    TScopeOverride(T& Target, T Value) : FTarget(Target), FSaved(Target) { Target = Value; }
    // Runs on an early return or an exception too, so the override cannot outlast its block.
    ~TScopeOverride() { FTarget = FSaved; }
    // A copy would restore the value a second time.
    TScopeOverride(const TScopeOverride&) = delete;
    TScopeOverride& operator=(const TScopeOverride&) = delete;
private:
    T& FTarget;
    T FSaved;
};

// Stored automation of the IDs FloatFirstID..FloatLastID from integers to Singles: the
// integer times 2^-20 becomes the value's bits (GUI thread, inside the scan).
int32_t FloatFirstID = 0, FloatLastID = -1;
void ValuesToFloat(void* Event)
{
    auto& E = *static_cast<TRecEvent*>(Event);
    // The scan callback gets only the event, so the inclusive range comes through two globals that
    // request 54 sets. 1048576 becomes 1.0 and 524288 becomes 0.5. A second run over the same IDs
    // would take the float's bits for an integer.
    if (E.ID >= FloatFirstID && E.ID <= FloatLastID)
        E.SetFloatValue(float(E.Value) * 9.5367431640625e-7f);
}

// The extra element holds the terminating zero.
thread_local char AnsiText[FileNameTextCapacity + 1];
thread_local char16_t WideText[FileNameTextCapacity + 1];
// Name points into AnsiText, so the next text returned on this thread also replaces the entry's
// caption.
thread_local TParamMenuEntry MenuEntry{AnsiText, 0};
constexpr int32_t LastParamMenuEntry = 14;
// Value 0 thus reads the caption of item 5, and the last one, 14, that of item 19.
constexpr int32_t ParamMenuFirstItem = 5;  // the menu's first items belong to other controls

// The calling thread's waiting messages but its input: keys and mouse messages share the queue
// with posted ones here, so they stay queued for the main loop instead of being lost, and so
// does a quit.
void HandleWaitingNonInputMessages()
{
    struct TRange {
        UINT Min, Max;
    };
    // The gaps between the ranges are WM_QUIT, the non-client mouse messages, the keys and the
    // client mouse messages.
    static constexpr TRange NonInput[] = {{0, WM_QUIT - 1},
                                          {WM_QUIT + 1, WM_NCMOUSEMOVE - 1},
                                          {WM_NCXBUTTONDBLCLK + 1, WM_KEYDOWN - 1},
                                          {WM_KEYLAST + 1, WM_MOUSEFIRST - 1},
                                          {WM_MOUSELAST + 1, UINT(-1)}};
    // Handling a message may post one into a range already passed, so the passes repeat until one
    // finds nothing.
    for (bool Handled = true; Handled;) {
        Handled = false;
        for (const TRange& R : NonInput) {
            TMsg Msg;
            while (PeekMessage(Msg, nullptr, R.Min, R.Max, PM_REMOVE)) {
                // No TranslateMessage is needed, since key messages are not fetched here.
                DispatchMessage(Msg);
                Handled = true;
            }
        }
    }
}

intptr_t ReturnText(const std::u16string& Text)
{
    // The text goes out as UTF-8. The result is this thread's own buffer, which the plugin must
    // not free.
    CopyToPlugText(Utf16ToUtf8(Text), AnsiText, FileNameTextCapacity);
    return reinterpret_cast<intptr_t>(AnsiText);
}

intptr_t ReturnWideText(const std::u16string& Text)
{
    // Cut to the capacity, so the zero still fits in the last element.
    const size_t N = std::min(Text.size(), FileNameTextCapacity);
    std::copy_n(Text.data(), N, WideText);
    WideText[N] = 0;
    return reinterpret_cast<intptr_t>(WideText);
}

std::u16string PlugText(intptr_t Value)
{
    const char* Text = reinterpret_cast<const char*>(Value);
    // A null pointer becomes an empty text, so the requests need only test for empty.
    return Text ? AnsiToUnicode(Text) : std::u16string();
}

// The engine library's own handle, found as the library that holds this code (the program's
// own when the engine is linked into it).
intptr_t EngineModuleHandle()
{
    // The lookup runs once, on the first call, and later calls return the stored handle.
    static void* const Handle = [] {
        Dl_info Info;
        void* H = nullptr;
        // dladdr gives the path of the library holding this function. RTLD_NOLOAD yields a handle
        // only if that library is already loaded, so no second copy comes in.
        if (dladdr(reinterpret_cast<void*>(&EngineModuleHandle), &Info) && Info.dli_fname)
            H = dlopen(Info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        if (!H)
            H = dlopen(nullptr, RTLD_NOW);
        if (H)
            dlclose(H);  // only the handle is wanted; the module stays loaded
        return H;
    }();
    return reinterpret_cast<intptr_t>(Handle);
}

// A tick time as bar, step and tick; negative times count back from bar 0.
void SplitTicks(int32_t* Out, int64_t Time, int32_t TicksPerBar, int32_t TicksPerStep)
{
    // Rounds down for negative times, where plain division would round towards 0. With 384 ticks a
    // bar and 24 a step, -10 gives bar -1, and the remaining 374 ticks are step 15, tick 14; -384
    // is exactly the start of bar -1.
    const int64_t Bar = Time >= 0 ? Time / TicksPerBar : -((-Time + TicksPerBar - 1) / TicksPerBar);
    // Lies in 0..TicksPerBar - 1 for either sign, so step and tick are not negative.
    const int64_t InBar = Time - Bar * TicksPerBar;
    Out[0] = int32_t(Bar);
    Out[1] = int32_t(InBar / TicksPerStep);
    Out[2] = int32_t(InBar % TicksPerStep);
}

void FillTrackName(TPluginHosting& Hosting, int32_t Track, TTrackNameInfo& Info)
{
    const TFXTrack& T = Hosting.FXTracks[Track];
    // Name is the track's stored name, while DisplayName comes from GetFXTrackName. Both leave one
    // byte for the terminating zero.
    CopyToPlugText(Utf16ToUtf8(T.Name), Info.Name, sizeof(Info.Name) - 1);
    CopyToPlugText(Utf16ToUtf8(GetFXTrackName(Hosting, Track, false)), Info.DisplayName, sizeof(Info.DisplayName) - 1);
    Info.Color = T.Color;
    Info.Index = Track;
}

} // namespace

intptr_t TEngineBrivoHost::Dispatcher(intptr_t Sender, intptr_t ID, intptr_t Index, intptr_t Value)
{
    // Sender is the slot's address carried as an integer. The casts below give null for another
    // kind of slot, and the cases that need one test it first, so a request that does not fit the
    // slot is ignored.
    TDSPPlugin& Slot = *reinterpret_cast<TDSPPlugin*>(Sender);
    auto* Ex = dynamic_cast<TExPlugin*>(&Slot);
    auto* Rack = dynamic_cast<TPluginRack*>(&Slot);
    auto* Channel = dynamic_cast<TChannel*>(&Slot);
    TPluginHosting& Hosting = Links->Hosting();
    TSongState& Song = Links->Song();
    // The slot's first event ID plus a parameter number. It has meaning only for requests whose
    // Index is a parameter; others pass flags or a pointer there.
    const int32_t ParamEvent = Slot.GetRECEventID_Plugin() + int32_t(Index);
    switch (int32_t(ID)) {
    case 0: {
        int32_t Entry = int32_t(Value);
        // The change to 8 comes before the range test, so for such a plugin the GetName call below
        // is skipped.
        if (Entry == 3 && Slot.BrivoPlug && Slot.BrivoPlug->Info && Slot.BrivoPlug->Info->SDKVersion == 0)
            Entry = 8;
        if (Entry >= 1 && Entry <= 3 && Slot.BrivoPlug)
            Slot.BrivoPlug->GetName(0, int32_t(Index), 0, AnsiText);
        Links->ParamMenuAction(ParamEvent, Entry);
        return 0;
    }
    case 1: return Links->ParamMenuState(ParamEvent, Value == 3 ? 8 : int32_t(Value));
    case 2:
        Slot.EditorRect.Right = Slot.EditorRect.Bottom = 0;
        Slot.UpdateEditorSize();
        return 0;
    case 3:
        if (Value == 0)
            Hosting.Links.RefreshBrowserProjectBranch();
        else if (Value == 2 && Channel)
            Links->RefreshPianoRollKeyNames(*Channel);
        return 0;
    case 4: Links->SwitchMIDIOutOn(); return 0;
    case 5:
        if (Ex) {
            Ex->WantMIDIIn = Value == 1;
            // This list is changed under MixLock, but the tick list of request 6 under
            // MIDIClockLock.
            TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
            Hosting.MIDIInPluginList.AddRemoveUnique(&Slot, Ex->WantMIDIIn);
        }
        return 0;
    case 6:
        if (Ex) {
            Ex->WantMIDITick = Value == 1;
            TPICriticalSectionLock Lock(Hosting.MIDIClockLock);
            Hosting.MIDITickPluginList.AddRemoveUnique(&Slot, Ex->WantMIDITick);
        }
        return 0;
    case 7: {
        // A null reference becomes an empty one, since a std::string must not be built from null.
        const std::string Reference = reinterpret_cast<const char*>(Value) ? reinterpret_cast<const char*>(Value) : "";
        // Index is a set of bits: 16 is passed on to the search, and 1 asks for a warning when
        // nothing is found. 17 does both.
        const std::string Found = Hosting.Links.LocatePluginFile(Reference, (Index & 16) != 0, -1);
        if (Found.empty() && (Index & 1)) {
            ShowMissingPluginWarning(Hosting, AnsiToUnicode(Reference));
            if (!Rack)
                Slot.SetColor(MissingPluginColor);
        }
        // A file that was not found comes back as an empty text, not as a null pointer.
        CopyToPlugText(Found, AnsiText, FileNameTextCapacity);
        return reinterpret_cast<intptr_t>(AnsiText);
    }
    case 8: {
        const int32_t Base = Slot.GetRECEventID_Plugin();
        {
            TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
            // Declared after the lock, so ScanScope is put back while the lock is still held.
            TScopeOverride Scope(Song.Scan.ScanScope, AutomationScanScope);
            // Index and Value are the first and last parameter numbers. Index 2 with Value 40000
            // covers Base + 2 to Base + 32767.
            Song.Scan.DeleteEventIDsEverywhere(Base + int32_t(Index), Base + ParamLimit(Value));
        }
        // The slot must not go on naming a parameter whose events may just have been deleted.
        Slot.LastTweakedParamNum = -1;
        return 0;
    }
    case 9: Slot.ListBrivoPresets(int32_t(Value)); return 0;
    case 10:
        // A channel gets a unique form of the name; other slots take the text as it is.
        if (Channel)
            Channel->SetName(Channel->FindUniqueChanName(PlugText(Value)));
        else
            Slot.SetName(PlugText(Value));
        return 0;
    case 11: HandleWaitingNonInputMessages(); return 0;
    case 12:
        if (auto* Public = dynamic_cast<TPublicChannel*>(&Slot)) {
            // Set only while the dialog call runs, so code reached from inside it can tell.
            FLoadingSample = true;
            OpenSampleDialog(Links->SampleWork(), *Public);
            FLoadingSample = false;
        }
        return 0;
    case 13:
        // Out-of-range values go to the nearest end: -1 becomes 0 and 7 becomes 2.
        Slot.WantIdle = uint8_t(std::clamp<intptr_t>(Value, 0, 2));
        Slot.AddToIdle(true);
        return 0;
    case 14: {
        const std::u16string Name = PlugText(Value);
        const std::u16string Located = LocateExistingFile(Name);
        // Index 1 looks for the file without recording it as missing, and an empty name is not
        // recorded either.
        if (Located.empty() && !Name.empty() && Index != 1)
            AddMissingPluginName(Hosting, Name);
        return ReturnText(Located);
    }
    case 15: Links->ShowPluginDatabaseInBrowser(Index == 1 ? 2 : 1); return 0;
    case 16: {
        // Index is the address of three integers to fill. The lower bound of 1 keeps SplitTicks
        // from dividing by zero.
        SplitTicks(reinterpret_cast<int32_t*>(Index), Value, std::max(Song.TicksPerBar, 1),
                   std::max(Song.TicksPerStep, 1));
        return 0;
    }
    case 17:
        if (Value)
            AddPluginNotes(*Links, dynamic_cast<TPublicChannel*>(&Slot), *reinterpret_cast<const TNotesParams*>(Value));
        return 0;
    case 18:
        // Outside 0..14 the plugin gets a null pointer instead of an entry.
        if (Value < 0 || Value > LastParamMenuEntry)
            return 0;
        // Called for its side effect: it fills AnsiText, where the entry's Name points.
        ReturnText(Links->ParamMenuCaption(ParamEvent, int32_t(Value) + ParamMenuFirstItem));
        // Set anew each time, because the plugin receives a writable pointer to the entry.
        MenuEntry.Name = AnsiText;
        MenuEntry.Flags = Links->ParamMenuState(ParamEvent, Value == 3 ? 8 : int32_t(Value));
        return reinterpret_cast<intptr_t>(&MenuEntry);
    // Here Index carries the text and Value the box's flags.
    case 19: return HintMessageBox(PlugText(Index), uint32_t(Value));
    case 20:
        // The low 16 bits of Index are the note and the high 16 go in the last argument. The
        // velocity, cut to 7 bits, replaces the second byte of the default levels: 100 is put in
        // as 0x6400.
        if (Channel)
            NoteOn(Links->Voices(), *Channel, int32_t(Index & 0xFFFF),
                   (DefaultNoteLevels & ~0xFF00u) | (uint32_t(Value) & 0x7F) << 8, 0, int32_t((Index >> 16) & 0xFFFF));
        return 0;
    case 21:
        // The note must have the same low 16 bits as in request 20 to be found again.
        if (Channel)
            NoteOff_String(Links->Voices(), *Channel, int32_t(Index & 0xFFFF), PluginReleaseVelocity, 0);
        return 0;
    case 22: Hosting.Posts.ShowHintMsg(PlugText(Value)); return 0;
    case 23:
        if (Channel)
            Channel->SetColor(int32_t(Value));
        return 0;
    case 24: return EngineModuleHandle();
    case 25: {
        const int32_t Base = Slot.GetRECEventID_Plugin();
        Hosting.Links.RemoveControllerLinks(Base + int32_t(Index), Base + ParamLimit(Value));
        return 0;
    }
    case 27:
        Slot.NumParams = int32_t(Value);
        Hosting.Links.RefreshBrowserProjectBranch();
        return 0;
    case 28: return ReturnText(PackFilePath(PlugText(Value)));
    case 29: return ReturnText(ProgramFolder);
    case 30:
        // Repeating the same latency posts nothing, so a plugin may report it as often as it
        // likes.
        if (Ex && Ex->Latency != Value) {
            Ex->Latency = int32_t(Value);
            Hosting.Posts.PostVisualUpdate(RefreshDelayCompensation);
        }
        return 0;
    case 31:
        // Without a text, the slot's own UID is the search key.
        Hosting.PresetLinks->ShowRelatedContent(Value ? PlugText(Value) : Slot.GetUID(), ContentModeRelated);
        return 0;
    case 32: Links->OpenInAudioEditor(PlugText(Value), Index == 1); return 0;
    case 33:
        if (Ex)
            Ex->SetCanTP(Value == 1);
        return 0;
    case 34:
        // Any non-zero Value restarts the count from SmartDisableSamples; 0 clears it.
        if (Ex && Ex->IsSD)
            Slot.SDCounter = Value != 0 ? Hosting.SmartDisableSamples() : 0;
        return 0;
    case 35: Slot.SetUID(PlugText(Value)); return 0;
    case 36:
    case 37: {
        // Used both ways: the plugin puts in a sample offset and reads the time from the same
        // double.
        double& D = *reinterpret_cast<double*>(Value);
        const bool Mixing = ID == 36;
        // Stays in samples until the end, so neither ticks nor the tempo enter into it.
        if (Index == 3) {
            const int64_t Pos = Mixing ? Song.GetOutputSamplePos() : Song.GetHeardSamplePos();
            D = MixSamplesToMS(D + double(Pos));
            return 0;
        }
        const double T = Mixing ? Song.GetSongPosTicks() : Song.GetSongPlayTime();
        // D is passed twice, as the offset and as the result for an unknown Index, which therefore
        // leaves it as it was.
        D = TicksToPlugTime(T, D, Index, D);
        return 0;
    }
    case 38: {
        // Two doubles, each a sample offset going in and a time coming out. They are written even
        // without a selection, so only the result tells whether there is one.
        auto* D = reinterpret_cast<double*>(Value);
        int32_t Start = 0, End = 0;
        const bool Selected = Links->SongSelection(Start, End);
        D[0] = TicksToPlugTime(Start, D[0], Index, D[0]);
        D[1] = TicksToPlugTime(End, D[1], Index, D[1]);
        return Selected ? 1 : 0;
    }
    case 40:
        if (Slot.IsEditorVisible()) {
            // A maximised editor is restored first, before it shrinks to its caption.
            if (Slot.EditorForm->Maximized())
                Slot.EditorForm->SetMaximized(false);
            Slot.EditorForm->SetCaptionOnly(Value > 0);
        }
        return 0;
    case 41: {
        // The block starts with a 16-bit length, low byte first, and its data begins at byte 4. A
        // start of 06 01 in hex means 262 bytes.
        const auto* Block = reinterpret_cast<const uint8_t*>(Value);
        if (Block)
            Links->SendSysEx(int32_t(Index), Block + 4, int32_t(Block[0] | Block[1] << 8));
        return 0;
    }
    case 42: {
        TChannel* Clip = Links->LoadAudioClip(PlugText(Value));
        // Only a mixer slot moves the new clip to its own track.
        if (Clip && Rack)
            Links->SampleWork().Links.SetChannelTrack(*Clip, Rack->Track);
        Hosting.Posts.SetProjectChanged();
        return 0;
    }
    case 43:
        Links->LoadIntoSelectedChannels(PlugText(Value));
        Hosting.Posts.SetProjectChanged();
        return 0;
    case 44: Links->ShowFileInBrowser(PlugText(Value)); return 0;
    case 45: Hosting.Posts.AppendDebugLogLine(Utf16ToUtf8(PlugText(Value))); return 0;
    case 46: return intptr_t(Links->MainWindowHandle());
    case 47: return ReturnText(Links->StateFileFolder(u"Data/Patches/Sliced beats/"));
    case 48: Hosting.Posts.SetProjectChanged(); return 0;
    case 49: Links->AddRecentFile(PlugText(Value)); return 0;
    case 50:
        if (!Rack)
            return Index == 0 ? 0 : ChannelOutputCount;
        // Each list starts with the track itself, which is not counted: 4 entries give 3. The
        // lower bound of 1 keeps an empty list from wrapping below zero.
        return intptr_t(std::max<size_t>(Index == 0 ? Hosting.FXTracks[Rack->Track].RouteInTracks.size()
                                                    : Hosting.FXTracks[Rack->Track].RouteOutTracks.size(),
                                         1) - 1);
    case 51:
    case 52: {
        auto& Info = *reinterpret_cast<TTrackNameInfo*>(Value);
        int64_t Track = -1;
        if (Rack) {
            const TFXTrack& Own = Hosting.FXTracks[Rack->Track];
            const std::vector<int32_t>& List = ID == 51 ? Own.RouteInTracks : Own.RouteOutTracks;
            // One further on, to skip the track itself.
            if (Index >= 0 && size_t(Index) + 1 < List.size())
                Track = List[size_t(Index) + 1];
        } else if (ID == 52) {
            // Added in 64 bits, so a large Index cannot wrap into the valid range. A track past
            // the last insert is refused here, while TrackFrom clamps it for the buffers.
            if (auto* Chan = dynamic_cast<TChanPlugin*>(&Slot); Chan && int64_t(Chan->TargetFXTrack()) + Index >= 0 &&
                                                                  int64_t(Chan->TargetFXTrack()) + Index <= LastInsertFXTrack)
                Track = Chan->TargetFXTrack() + Index;
        }
        // Info stays untouched when there is no such track, and the result is 0.
        if (Track < 0)
            return 0;
        FillTrackName(Hosting, int32_t(Track), Info);
        return 1;
    }
    case 53:
        // ShowEditor(-1) serves for showing and hiding alike, so it must not be called when the
        // editor is already as wanted.
        if (Slot.IsEditorVisible() != (Value != 0)) {
            Slot.ShowEditor(-1);
            if (Slot.IsEditorVisible())
                Slot.FocusEditor();
        }
        return 0;
    case 54: {
        const int32_t Base = Slot.GetRECEventID_Plugin();
        // Held from setting the range to the end of the scan, so two such requests cannot mix
        // their ranges.
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        TScopeOverride Scope(Song.Scan.ScanScope, AutomationScanScope);
        FloatFirstID = Base + int32_t(Index);
        FloatLastID = Base + ParamLimit(Value);
        Song.Scan.ScanAllRecChannels(ValuesToFloat);
        return 0;
    }
    case 56:
        // The note's low 16 bits and the byte above them are kept; the top byte of Index is
        // dropped.
        if (auto* Public = dynamic_cast<TPublicChannel*>(&Slot))
            Links->KeyboardNote(*Public, int32_t(Index & 0xFFFF) | int32_t(NoteHasColorBit) | int32_t(Index & 0xFF0000),
                                int32_t(Value));
        return 0;
    case 57: Links->OpenPluginPicker(int32_t(Index) | PickerByPlugin, Value, Slot.GetRECEventID_Plugin()); return 0;
    case 58: return Links->AnimOverflowCount();
    case 59: Links->RunApplicationIdle(); return 0;
    case 60: {
        std::u16string Name = PlugText(Value);
        // The name falls back from the plugin's text to the project's file name, then to Untitled.
        if (Name.empty())
            Name = ExtractFileNameNoExt(Links->ProjectFileName());
        Links->RenderProjectAs(Name.empty() ? u"Untitled" : Name);
        return 0;
    }
    // The one text answered in UTF-16, from a buffer of its own, so it leaves the last UTF-8 text
    // intact.
    case 61: return ReturnWideText(Links->ProjectInfoText(int32_t(Index)));
    // An unknown request answers 0, which a plugin cannot tell from a request that was carried out
    // and returned 0.
    default: return 0;
    }
}

// Ticks T as a plugin asks for them: Index 0 beats, 1 milliseconds at the playback rate, 2
// milliseconds; a non-zero Offset is a sample offset added first. Other Index: Unchanged.
double TEngineBrivoHost::TicksToPlugTime(double T, double Offset, intptr_t Index, double Unchanged)
{
    const TSongState& Song = Links->Song();
    // Offset is in samples: at 50 samples a tick, 100 adds 2 ticks.
    if (Offset != 0)
        T += Offset / Song.SamplesPerTick;
    // At tempo 120 and 96 ticks a beat, a tick lasts 60000 / 11520, about 5.21 ms, so 96 ticks
    // give 500 ms, or 1 beat for Index 0. With TempoMul 2, Index 1 gives 1000.
    const double MSPerTick = 60000 / (Song.MixTempo * Song.PPQ);
    switch (Index) {
    case 0: return T / Song.PPQ;
    case 1: return T * MSPerTick * Song.TempoMul;
    case 2: return T * MSPerTick;
    default: return Unchanged;
    }
}
