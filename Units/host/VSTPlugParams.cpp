// TVSTPlugin's parameters, programs, buses, kind and versions, as the plugin answers them.
#include <algorithm>
#include <cstring>

#include "Units/base/SysTools.h"
#include "Units/host/VST2CategoryText.h"
#include "Units/host/VSTPlug.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int32_t BarGlyphLength = 19;
constexpr char BarGlyphFull = 127;

// Called around direct calls into the plugin and after its text answers, so that control bits it
// changed do not affect the host's later arithmetic.
void RestoreParamFloatState()
{
    ResetFPU();
    ResetMXCSR();
}

// Packs the first character into the highest byte. Going through uint8_t keeps a negative char
// from spreading its sign bits over the others.
int32_t MakeFourCC(char A, char B, char C, char D)
{
    return int32_t(uint32_t(uint8_t(A)) << 24 | uint32_t(uint8_t(B)) << 16 | uint32_t(uint8_t(C)) << 8 | uint8_t(D));
}

} // namespace

// Only a text of exactly 19 characters, all "-" or DEL, counts as a bar; anything else comes back
// unchanged, so ordinary values containing a minus sign are not touched.
std::u16string ReplaceBarGlyphs(const std::u16string& Text, bool CanAdapt)
{
    if (Text.size() != BarGlyphLength)
        return Text;
    for (char16_t C : Text)
        if (C != u'-' && C != BarGlyphFull)
            return Text;
    std::u16string Bar = Text;
    for (char16_t& C : Bar)
        C = C == BarGlyphFull ? (CanAdapt ? u'\u25AA' : u'|') : (CanAdapt ? u'\u25AB' : u'\'');
    return Bar;
}

std::string VSTSdkVersionText(intptr_t V)
{
    if (V <= 1)
        return "1.0";
    if (V == 2)
        return "2.0";
    const intptr_t Parts[4] = {V / 1000, (V % 1000) / 100, (V % 100) / 10, V % 10};
    std::string Text = std::to_string(Parts[0]) + "." + std::to_string(Parts[1]);
    if (Parts[2] != 0 || Parts[3] != 0)
        Text += "." + std::to_string(Parts[2]);
    if (Parts[3] != 0)
        Text += "." + std::to_string(Parts[3]);
    return Text;
}

std::string TVSTPlugin::GetParamName(int32_t Index)
{
    if (Index < 0 || Index >= NumParams)
        return {};
    // A cached name is returned without calling the plugin; indexes beyond the cache are asked for
    // live.
    if (size_t(Index) < CachedParamNames.size())
        return CachedParamNames[size_t(Index)];
    std::string Text = AskText(effGetParamName, Index);
    RestoreParamFloatState();
    return Text;
}

std::string TVSTPlugin::GetParamLabel(int32_t Index)
{
    if (Index < 0 || Index >= NumParams)
        return {};
    std::string Text = AskText(effGetParamLabel, Index);
    RestoreParamFloatState();
    return Text;
}

std::u16string TVSTPlugin::GetParamValueStr(int32_t Index, bool CanAdapt)
{
    if (Index < 0 || Index >= NumParams)
        return {};
    const std::string Text = AskText(effGetParamDisplay, Index);
    RestoreParamFloatState();
    // The text is converted first, since the bar test works on UTF-16 characters.
    return ReplaceBarGlyphs(AnsiToUnicode(Text), CanAdapt);
}

float TVSTPlugin::GetParamValue(int32_t Index, bool)
{
    if (!Effect)
        return 0;
    // The plugin is entered with the host's float state, and the state is reset again afterwards
    // in case the plugin altered it.
    RestoreParamFloatState();
    const float Value = Effect->getParameter(Effect, Index);
    RestoreParamFloatState();
    return Value;
}

// Sends the value to the plugin and then runs the base's handling, which happens even when no
// effect is loaded.
void TVSTPlugin::SetParamValue(int32_t Index, float NewValue, bool UpdateEditors, bool Automate)
{
    if (Effect) {
        // The mixer is locked around the change only for plugins without an editor of their own,
        // and released before the editors are invalidated.
        const bool Lock = IsInterfaceless;
        if (Lock)
            DoLockMixer(true);
        RestoreParamFloatState();
        Effect->setParameter(Effect, Index, NewValue);
        RestoreParamFloatState();
        if (Lock)
            DoLockMixer(false);
        InvalidateEditors(UpdateEditors);
    }
    TBaseAudioPlugin::SetParamValue(Index, NewValue, UpdateEditors, Automate);
}

int32_t TVSTPlugin::GetPreset() { return int32_t(Dispatch(effGetProgram)); }

std::u16string TVSTPlugin::GetPresetName(int32_t Index, bool)
{
    if (!Effect || Index < 0 || Index >= PresetCount)
        return {};
    std::string Text = AskText(effGetProgramNameIndexed, Index);
    // Some plugins do not answer the indexed query. The plain one knows only the current program,
    // so it can stand in for that index alone.
    if (Text.empty() && Index == GetPreset())
        Text = AskText(effGetProgramName);
    return AnsiToUnicode(Text);
}

void TVSTPlugin::SetPreset(int32_t Index, bool)
{
    if (!Effect || Index < 0 || Index >= PresetCount)
        return;
    // VST2 brackets a program change with begin and end calls, so the plugin can treat what
    // happens between them as one change.
    Dispatch(effBeginSetProgram);
    Dispatch(effSetProgram, 0, Index);
    Dispatch(effEndSetProgram);
}

void TVSTPlugin::SetPresetName(int32_t Index, std::u16string& s, bool CallPresetsChanged)
{
    if (Effect && Index >= 0 && Index < PresetCount) {
        // A program is named while it is the current one.
        const int32_t Current = GetPreset();
        // The switch there and back is skipped when the program is already current, which spares
        // the plugin two needless program changes.
        if (Index != Current)
            SetPreset(Index, false);
        // VST2 limits program names to 24 characters, so the converted text is cut before the
        // plugin receives it.
        std::string Text = UnicodeToAnsi(s).substr(0, 24);
        Dispatch(effSetProgramName, 0, 0, Text.data());
        if (Index != Current)
            SetPreset(Current, false);
    }
    TBaseAudioPlugin::SetPresetName(Index, s, CallPresetsChanged);
}

// Reads the effect record into the base's fields. It runs again whenever the plugin reports
// changed IO, so it must replace old values rather than add to them.
void TVSTPlugin::RetrieveProperties()
{
    // The bits are only ORed in below; without this reset, abilities the plugin no longer has
    // would remain.
    CanDo = 0;
    TBaseAudioPlugin::RetrieveProperties();
    if (!IsValid || !Effect)
        return;
    NumParams = Effect->numParams;
    // Kept before ReadPinProperties overwrites both counts, because InitIOSettings needs the
    // previous ones.
    const int32_t OldInputs = NumInputs, OldOutputs = NumOutputs;
    ReadPinProperties();
    if (NumInputs > 1)
        CanDo |= cdMultiIn;
    if (NumOutputs > 1)
        CanDo |= cdMultiOut;
    InitIOSettings(OldInputs, OldOutputs);
    IsInterfaceless = !(Effect->flags & effFlagsHasEditor);
    HasEditor = !IsInterfaceless || !FEditors.empty();
    IsSynth = Effect->flags & effFlagsIsSynth;
    IsEffect = !IsSynth;
    if (Effect->flags & effFlagsInterleaved)
        CanDo |= cdProcessInterlaced;
    CanDo |= cdProcessSeparated;
    if (Effect->flags & effFlagsCanReplacing)
        CanDo |= cdProcessReplacing;
    PluginLatency = Effect->initialDelay;
    // Must be set before the name of program 0 is read, since GetPresetName checks its index
    // against PresetCount. A negative count becomes 0.
    PresetCount = std::max(Effect->numPrograms, 0);
    FirstProgramName = UnicodeToAnsi(GetPresetName(0, false));
    char ReceiveMidi[] = "receiveVstMidiEvent";
    // Only a negative answer counts as a refusal, so a plugin that replies 0, "don't know", still
    // gets events. An earlier audioMasterWantMidi overrides even a refusal.
    WantEvents = Dispatch(effCanDo, 0, 0, ReceiveMidi) >= 0 || WantMidi;
    CanDo |= cdCubasePresets | cdPresetCopyPaste | cdPresetEditing | cdPresetNaming | cdSendLoopPos |
             cdRenderingMode | cdProcess32Bit | cdShowHideEditor | cdSendMIDI;
}

// Groups the plugin's pins into mono and stereo buses, so NumInputs and NumOutputs count buses,
// not pins. Needs a non-null Effect, which RetrieveProperties has checked.
void TVSTPlugin::ReadPinProperties()
{
    const auto Read = [this](int32_t Opcode, int32_t Pins, std::vector<TAudioChannelProperties>& Buses) {
        Buses.clear();
        // 1 while the last bus came from a stereo pin whose second pin is still to come.
        int32_t Partner = 0;
        for (int32_t Pin = 0; Pin < Pins; ++Pin) {
            VstPinProperties P{};
            if (Dispatch(Opcode, Pin, 0, &P) != 0) {
                // The plugin may have filled the whole label, so a terminator is forced before it
                // is used as a string.
                P.label[sizeof P.label - 1] = 0;
                const bool Stereo = P.flags & kVstPinIsStereo;
                // The second pin of a pair joins the existing bus. Stereo pins "Left" and "Right"
                // make one two-channel bus named "Left / Right"; equal labels are not doubled.
                if (!Buses.empty() && Partner == 1 && (Buses.back().NumChannels == 2 || !Stereo)) {
                    TAudioChannelProperties& Last = Buses.back();
                    if (std::strcmp(Last.Name, P.label) != 0) {
                        const std::string Joined = std::string(Last.Name) + " / " + P.label;
                        std::strncpy(Last.Name, Joined.c_str(), sizeof Last.Name - 1);
                    }
                    Partner = 0;
                    continue;
                }
                TAudioChannelProperties Bus;
                std::strncpy(Bus.Name, P.label, sizeof Bus.Name - 1);
                Bus.ActiveByDefault = P.flags & kVstPinIsActive;
                Bus.NumChannels = 1;
                if (Stereo) {
                    Bus.NumChannels = 2;
                    Partner = 1;
                }
                Buses.push_back(Bus);
            } else if (Pin % 2 == 1 && !Buses.empty()) {
                Buses.back().NumChannels = 2;
            } else {
                TAudioChannelProperties Bus;
                Bus.NumChannels = 1;
                Bus.ActiveByDefault = true;
                Buses.push_back(Bus);
            }
        }
    };
    Read(effGetInputProperties, Effect->numInputs, InputProps);
    Read(effGetOutputProperties, Effect->numOutputs, OutputProps);
    NumInputs = int32_t(InputProps.size());
    NumOutputs = int32_t(OutputProps.size());
}

int32_t TVSTPlugin::GetCategory() { return int32_t(Dispatch(effGetPlugCategory)); }

// Relies on IsSynth, which RetrieveProperties sets from the effect's flags.
std::string TVSTPlugin::GetCategoryAsString() { return Utf16ToUtf8(VST2CategoryText(GetCategory(), IsSynth)); }

std::string TVSTPlugin::GetSdkVersion() { return Effect ? VSTSdkVersionText(Dispatch(effGetVstVersion)) : std::string(); }

void TVSTPlugin::SetHostBitSize(int32_t NewValue)
{
    // The plugin receives the address of this local copy, so it has to read the value during the
    // call.
    int32_t Bits = NewValue;
    Dispatch(effVendorSpecific, MakeFourCC('Q', 'V', 'V', 'S'), 7, &Bits);
}
