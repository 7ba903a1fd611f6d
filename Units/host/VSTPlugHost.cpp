// The host side a VST2 plugin calls: the host callback, its answers and the time record.
#include <cmath>
#include <cstring>
#include <string_view>

#include "Units/base/SysTools.h"
#include "Units/host/VSTPlug.h"
#include "platform/win/TimerQueues.h"

namespace {

constexpr int32_t VSTHostVersion = 2400;
constexpr int32_t VSTHostVendorVersion = 10010;
// While the plugin has this property set, the host callback leaves the floating-point state as the
// plugin had it.
constexpr int32_t PropertyKeepFloatState = 10;
constexpr int32_t PropertySendLoopPos = 2;
constexpr int32_t InfoFlagWantsShellID = 2;
// The piano-roll notes a plugin hands over: "QVvi", value 256.
constexpr int32_t VendorNotesIndex = int32_t('Q') << 24 | int32_t('V') << 16 | int32_t('v') << 8 | int32_t('i');
constexpr intptr_t VendorNotesValue = 256;

// Gives 1 for yes, -1 for no and 0 for a text in neither list or a null pointer. The comparison is
// exact, so a different letter case also ends in 0.
intptr_t AnswerCanDo(const char* Text, TVSTPlugin* Plugin)
{
    if (!Text)
        return 0;
    const std::string_view T(Text);
    for (const char* Yes : {"sendVstEvents", "sendVstMidiEvent", "supportShell", "sendVstTimeInfo", "supplyIdle",
                            "acceptIOChanges", "receiveVstMidiEvent", "shellCategory"})
        if (T == Yes)
            return 1;
    // The one answer that depends on the host: it is asked whether it can resize windows. With no
    // plugin known the answer is yes.
    if (T == "sizeWindow")
        return !Plugin || Plugin->Host->CanDo(hcdResizeWindow) ? 1 : -1;
    for (const char* No : {"receiveVstEvents", "receiveVstTimeInfo", "reportConnectionChanges", "asyncProcessing",
                           "offline"})
        if (T == No)
            return -1;
    return 0;
}

void CopyHostString(void* Ptr, const char* Text)
{
    if (Ptr)
        std::strcpy(static_cast<char*>(Ptr), Text);
}

} // namespace

// Every call from the plugin enters here. It finds the plugin object, answers the questions about
// the host itself, and passes the rest to HostDispatch, which needs a known effect. The answers
// given here work without one, since a plugin may ask them while its entry point is still running.
extern "C" intptr_t VSTHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    // Until reservedForHost holds the object, calls are credited to the plugin being created, so a
    // version or shell ID question during loading reaches the right object.
    TVSTPlugin* Plugin = effect && effect->reservedForHost ? reinterpret_cast<TVSTPlugin*>(effect->reservedForHost)
                                                           : TVSTPlugin::CreatingPlugin();
    const bool Restore = Plugin && !Plugin->GetProperties(PropertyKeepFloatState);
    // Plugin code may have changed the FPU and SSE control state. It is reset before host code
    // computes anything, and again below, because the host code called in between may change it
    // too.
    if (Restore) {
        ResetFPU();
        ResetMXCSR();
    }
    intptr_t Answer = 0;
    switch (opcode) {
    case audioMasterVersion: Answer = VSTHostVersion; break;
    case audioMasterCurrentId:
        // A shell library asks this to learn which of its sub-plugins to create; 0 means that none
        // in particular is wanted.
        Answer = Plugin && (Plugin->Info.Flags & InfoFlagWantsShellID) ? Plugin->UniqueID : 0;
        break;
    case audioMasterGetVendorString:
        CopyHostString(ptr, VSTHostVendorString);
        Answer = 1;
        break;
    case audioMasterGetProductString:
        CopyHostString(ptr, VSTHostProductString);
        Answer = 1;
        break;
    case audioMasterGetVendorVersion: Answer = VSTHostVendorVersion; break;
    case audioMasterCanDo: Answer = AnswerCanDo(static_cast<const char*>(ptr), Plugin); break;
    default:
        if (effect && Plugin)
            Answer = Plugin->HostDispatch(opcode, index, value, ptr, opt);
        break;
    }
    if (Restore) {
        ResetFPU();
        ResetMXCSR();
    }
    return Answer;
}

// Answers the requests that need a living effect. During destruction, or before Effect is set,
// each of them gets 0, so a late call from the plugin does not reach the members used below.
intptr_t TVSTPlugin::HostDispatch(int32_t Opcode, int32_t Index, intptr_t Value, void* Ptr, float Opt)
{
    if (IsDestroying || !Effect)
        return 0;
    switch (Opcode) {
    case audioMasterAutomate:
        // The bound is the effect's own current count, not NumParams, which holds the count from
        // the last RetrieveProperties.
        if (Index >= 0 && Index < Effect->numParams && DoCanAutomateParam(Index))
            AutomateParam(Index, Opt);
        return 0;
    case audioMasterIdle:
        DoIdle();
        if (!IsLoading)
            Idle();
        return 0;
    // The reply is inverted: in VST2, 0 means connected. A Value of 0 asks about an input pin,
    // other values about an output pin.
    case audioMasterPinConnected: return DoIsPinConnected(Index, Value == 0) ? 0 : 1;
    case audioMasterWantMidi:
        // WantMidi is kept apart because RetrieveProperties computes WantEvents anew and would
        // otherwise lose this request.
        WantMidi = true;
        WantEvents = true;
        return 0;
    case audioMasterGetTime: return AnswerTime(Value, Ptr);
    case audioMasterProcessEvents: ForwardPluginEvents(static_cast<const VstEvents*>(Ptr)); return 0;
    // VST2 expects the tempo in BPM times 10000, so 120.5 is answered as 1205000.
    case audioMasterTempoAt: return intptr_t(std::nearbyint(Tempo * 10000));
    case audioMasterGetNumAutomatableParameters: return 2560;
    case audioMasterIOChanged:
        // The latency must be taken before RetrieveProperties, which stores initialDelay in
        // PluginLatency itself; in the other order no difference would be left and
        // DoLatencyChanged would not be called.
        TakeLatency();
        RetrieveProperties();
        DoIOChanged();
        return 1;
    case audioMasterNeedIdle:
        CallEffIdle = true;
        // A plugin may ask for idle time again from inside Idle. InsideIdle stops that request
        // from recursing, while CallEffIdle still records it.
        if (!IsLoading && !InsideIdle) {
            InsideIdle = true;
            Idle();
            InsideIdle = false;
        }
        return 0;
    case audioMasterGetSampleRate: return SampleRate;
    case audioMasterGetBlockSize: return BlockSize;
    case audioMasterGetInputLatency: return InputLatency;
    case audioMasterGetOutputLatency: return OutputLatency;
    case audioMasterWillReplaceOrAccumulate: return (CanDo & cdProcessReplacing) ? 1 : 2;
    case audioMasterGetCurrentProcessLevel: return (ProcessingMode & (2 | 16)) ? 4 : 0;
    case audioMasterGetAutomationState: return 4;
    case audioMasterVendorSpecific: return HandleVendorSpecific(Index, Value, Opt, Ptr);
    case audioMasterGetLanguage: return 1;
    case audioMasterSizeWindow: return OnSizeWindow && OnSizeWindow(Index, int32_t(Value)) ? 1 : 0;
    // The pointer leads into DllPath itself, so it holds only as long as that string is not
    // changed.
    case audioMasterGetDirectory: return reinterpret_cast<intptr_t>(DllPath.c_str());
    case audioMasterUpdateDisplay:
        if (IsClosing)
            return 0;
        // While state is being saved or loaded the change is only noted in
        // DisplayChangedDuringSave, instead of refreshing the host in the middle of the operation.
        if (IsSaving || IsLoading)
            DisplayChangedDuringSave = true;
        else
            UpdateDisplay();
        return 0;
    default: return 0;
    }
}

// Reports a latency only when it differs from the stored one, so repeated calls are cheap and
// cause no needless notification.
void TVSTPlugin::TakeLatency()
{
    if (Effect && Effect->initialDelay != PluginLatency) {
        PluginLatency = Effect->initialDelay;
        DoLatencyChanged(false);
    }
}

void TVSTPlugin::UpdateDisplay()
{
    if (!Effect || IsClosing)
        return;
    TakeLatency();
    TStuffChangedSet Changed = scPresets | scKeyNames | scParameters;
    // During creation the plugin may still change its parameter count; the properties are then
    // read again before the host is told, so that it sees the new NumParams.
    if (IsCreating && Effect->numParams != NumParams)
        RetrieveProperties();
    DoStuffChanged(Changed, true);
}

// Accepts one request, the piano-roll notes, recognised by index and value together. The answer is
// 0 in every case, so the plugin cannot tell from it whether notes were taken.
intptr_t TVSTPlugin::HandleVendorSpecific(int32_t Index, intptr_t Value, float, void* Ptr)
{
    if (Index != VendorNotesIndex || Value != VendorNotesValue || !Ptr)
        return 0;
    const auto* Given = static_cast<const TNotesParams*>(Ptr);
    if (Given->Count < 0)
        return 0;
    // The host gets a private copy sized from the note count, not the plugin's memory. The copy is
    // freed on return, so the pointer is good only during the call.
    std::vector<uint8_t> Copy(NotesParamsSize(Given->Count));
    std::memcpy(Copy.data(), Given, Copy.size());
    Host->AddNotesToPianoroll(reinterpret_cast<PNotesParams>(Copy.data()));
    return 0;
}

// Builds the time record afresh for each request. A field group is valid only when its flag is
// set, and the optional groups are filled only when Request asks for them. The record is the
// member `time`, so the returned pointer stays usable after the call but its contents last until
// the next request.
intptr_t TVSTPlugin::AnswerTime(intptr_t Request, void* Ptr)
{
    time = {};
    time.samplePos = SongPosition;
    time.sampleRate = SampleRate;
    if (IsPlaying)
        time.flags |= kVstTransportPlaying | kVstTransportCycleActive;
    // Reading the change consumes it: the first request after a start, stop or jump sees
    // kVstTransportChanged, the following ones do not.
    if (PlayingChanged || SongPositionChanged) {
        time.flags |= kVstTransportChanged;
        PlayingChanged = SongPositionChanged = TempoChanged = false;
    }
    time.flags |= kVstAutomationWriting | kVstAutomationReading;
    const bool WantCycle = GetProperties(PropertySendLoopPos) && (Request & kVstCyclePosValid);
    TTimeInfoRec Rec;
    // The host is asked only when a requested field depends on its answer. Cycle and bar positions
    // also set the bit used for the PPQ position.
    if ((Request & (kVstPpqPosValid | kVstBarsValid | kVstClockValid)) || WantCycle) {
        uint32_t Flags = 0;
        if ((Request & (kVstPpqPosValid | kVstBarsValid)) || WantCycle)
            Flags |= 1;
        if (Request & kVstClockValid)
            Flags |= 2;
        if (WantCycle)
            Flags |= 8;
        Host->OnRequestTimeInfo(Flags, Rec);
    }
    if (Request & kVstNanosValid) {
        // The 32-bit subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0
        // to 0x10 gives 32 ms, stored as 32000000 ns.
        time.nanoSeconds = double(uint64_t(uint32_t(timeGetTime() - ProcessStartTime)) * 1000000ull);
        time.flags |= kVstNanosValid;
    }
    if (Request & kVstPpqPosValid) {
        time.ppqPos = Rec.ppqPos;
        time.flags |= kVstPpqPosValid;
    }
    if (Request & kVstTempoValid) {
        time.tempo = Tempo;
        time.flags |= kVstTempoValid;
    }
    // Without a positive bar length the division has no meaning, so the field and its flag are
    // left out.
    if ((Request & kVstBarsValid) && TimeSignature.StepsPerBar > 0) {
        time.barStartPos = double(std::trunc(float(Rec.ppqPos / TimeSignature.StepsPerBar))) * TimeSignature.StepsPerBar;
        time.flags |= kVstBarsValid;
    }
    if (WantCycle) {
        time.cycleStartPos = Rec.cycleStartPPQ;
        time.cycleEndPos = Rec.cycleEndPPQ;
        time.flags |= kVstCyclePosValid;
    }
    if ((Request & kVstTimeSigValid) && TimeSignature.StepsPerBeat > 0) {
        // A partial beat counts as a whole one: 14 steps per bar at 4 per beat gives 3.5, rounded
        // up to 4.
        time.timeSigNumerator = int32_t(std::ceil(float(TimeSignature.StepsPerBar) / float(TimeSignature.StepsPerBeat)));
        time.timeSigDenominator = TimeSignature.StepsPerBeat;
        time.flags |= kVstTimeSigValid;
    }
    if (Request & kVstClockValid) {
        // The distance to the next multiple of clockSamples: at position 1200 with 500 samples per
        // clock, 1200 % 500 is 200, leaving 300. The test for zero also prevents a modulo by zero.
        time.samplesToNextClock =
            SongPosition == 0 || Rec.clockSamples == 0
                ? 0
                : int32_t(int64_t(Rec.clockSamples) - int64_t(SongPosition) % int64_t(Rec.clockSamples));
        time.flags |= kVstClockValid;
    }
    if (Ptr)
        std::memcpy(Ptr, &time, sizeof time);
    return reinterpret_cast<intptr_t>(&time);
}
