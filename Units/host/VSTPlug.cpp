/*
 * Hosts one VST effect from loading its library to closing it. The constructor runs Open, which
 * checks and loads the file, calls the entry point and sets the effect up; a failure along the way
 * leaves IsValid false, and the object can still be destroyed. Later calls mostly go through
 * Dispatch, which answers 0 while there is no effect. CloseEffect undoes the loading and serves
 * Open's failures, the constructor's and the destructor alike. The state methods store either the
 * plugin's own chunk or its bare parameter values, as the effect's flags decide.
 */
#include "Units/host/VSTPlug.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>

#include "Units/base/SysTools.h"
#include "Units/base/x32x64.h"
#include "Units/host/PluginProbes.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "platform/win/TimerQueues.h"

const char VSTHostVendorString[] = "Quorvane";
const char VSTHostProductString[] = "Brivo Wrapper";

namespace {

// Shell sub-plugin wanted: Info.Flags bit 1.
constexpr int32_t InfoFlagShellSubPlugin = 2;
// The shell's sub-plugins already listed in Info.PluginList: bit 2.
constexpr int32_t InfoFlagShellListGiven = 4;

// Plugin code runs on the caller's thread and can leave changed rounding or exception settings
// behind, so this is called around such code.
void RestoreFloatState()
{
    ResetFPU();
    ResetMXCSR();
}

std::u16string LogText(const std::string& Text) { return Utf8ToUtf16(Text); }

// The first letter of every word raised, a to z only.
std::string CapitalizeWords(std::string Text)
{
    for (size_t I = 0; I < Text.size(); ++I)
        if ((I == 0 || Text[I - 1] == ' ') && Text[I] >= 'a' && Text[I] <= 'z')
            Text[I] = char(Text[I] - 'a' + 'A');
    return Text;
}

} // namespace

void* FindVstEntryPoint(void* DllHandle)
{
    if (!DllHandle)
        return nullptr;
    // The order is the preference: a library exporting both "VstPluginMain" and "main" is entered
    // through the first.
    static const char* const Names[] = {
        "VstPluginMain", "VSTPluginMain", "main", "maiN", "maIn", "maIN", "mAin", "mAiN", "mAIn", "mAIN", "Main",
        "MaiN", "MaIn", "MaIN", "MAin", "MAiN", "MAIn", "MAIN", "vstpluginmain", "VSTPluginmain", "VSTpluginmain",
        "VSTpluginMain", "vstPluginMain", "vstPluginmain", "vstpluginMain"};
    for (const char* Name : Names)
        if (void* Entry = dlsym(DllHandle, Name))
            return Entry;
    return nullptr;
}

TVSTPlugin::TVSTPlugin(TAudioPluginHostIf* SetHost, const TAudioPluginInfo& SetInfo, const TAudioProps& SetProps,
                       int32_t SetMagic)
    : TBaseAudioPlugin(SetHost, &SetInfo, SetProps),
      EventsBuf(EventQueueSize),
      SentEvents(EventQueueSize),
      EventsToSendStore(new uint8_t[offsetof(VstEvents, events) + EventQueueSize * sizeof(VstEvent*)]()),
      EventsToSend(reinterpret_cast<VstEvents*>(EventsToSendStore.get()))
{
    AddToLog(LogText("TVSTPlug.Create - id=" + std::to_string(SetMagic)), true, 1, true);
    FProperties[2] = true;
    ProcessStartTime = timeGetTime();
    try {
        Open(SetMagic);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the library and the effect have to
        // be closed here before the exception goes on.
        IsLoading = false;
        CloseEffect();
        throw;
    }
    IsLoading = false;
    IsCreating = false;
    RetrieveProperties();
    if (IsValid) {
        if (EffectVersion < 2 && IsInterfaceless && !IsShellPlugin)
            for (int32_t I = 0; I < NumParams; ++I)
                CachedParamNames.push_back(AskText(effGetParamName, I));
        if (IsShellPlugin) {
            // A list supplied by the caller is copied, which spares asking the plugin for each
            // sub-plugin again.
            if ((Info.Flags & InfoFlagShellListGiven) && Info.PluginList)
                for (int32_t I = 0; I < Info.PluginList->Count(); ++I) {
                    const TShellPluginInfo* S = Info.PluginList->GetItems(I);
                    FShellPlugins.Add(S->Name, S->Kind, S->ID, S->GUID, S->NumInputs, S->NumOutputs);
                }
            else
                ListShellPlugins();
        }
        // The pointer and its flag go together, so Info doesn't announce a list it no longer has.
        Info.PluginList = nullptr;
        Info.Flags &= ~InfoFlagShellListGiven;
        FVendorName = AskText(effGetVendorString);
        RestoreFloatState();
    }
    AddToLog(u"Finished (Create)", false, -1, true);
}

// Failures return early and don't throw; the constructor sees them by IsValid still being false.
// IsLoading stays set on return and is cleared there.
void TVSTPlugin::Open(int32_t SetMagic)
{
    IsLoading = true;
    const std::u16string File = Utf8ToUtf16(AudioPluginText(Info.Filename));
    AddToLog(u"loading dll", false, 0, true);
    AddToLog(u"  filename=" + File, false, 0, true);
    // The probe's rules: an ELF library of this process's bitness exporting an entry point.
    if (IsELFExported(File, {"main", "vstpluginmain"}) && IsProcessBitness(GetELFMachineBits(File)))
        DllHandle = dlopen(Utf16ToUtf8(File).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!DllHandle) {
        AddToLog(u"Failed to load plugin dll (handle=0)", false, 0, true);
        return;
    }
    AddToLog(u"dll loaded", false, 0, true);
    if (Info.Flags & AudioPluginFlag_ModuleHooks)
        InstallModuleHooks(DllHandle);
    void* Entry = GetEntryPoint(DllHandle);
    if (!Entry) {
        AddToLog(u"Finished (failed to find import function)", false, -1, true);
        CloseEffect();
        return;
    }
    AddToLog(u"found main function", false, 0, true);
    DllPath = std::filesystem::path(Utf16ToUtf8(File)).parent_path().string() + "/";
    AddToLog(u"dll path: " + Utf8ToUtf16(DllPath), false, 0, true);
    // Set before main runs, since a shell can ask the host from inside it which sub-plugin is
    // wanted.
    UniqueID = (Info.Flags & InfoFlagShellSubPlugin) ? SetMagic : 0;
    AddToLog(u"Call main", false, 1, true);
    RestoreFloatState();
    // While main runs there is no effect yet to carry a pointer back to this object, so the static
    // holds it. It is cleared only after reservedForHost is set, which leaves no gap between the
    // two.
    CreatingPlugin() = this;
    try {
        Effect = reinterpret_cast<VSTPluginMainProc>(Entry)(&VSTHostCallback);
    } catch (const std::exception& E) {
        Effect = nullptr;
        AddToLog(u"main() crashed - EXCEPTION: " + Utf8ToUtf16(E.what()), false, 0, true);
    } catch (...) {
        Effect = nullptr;
        AddToLog(u"main() crashed - EXCEPTION: unknown", false, 0, true);
    }
    RestoreFloatState();
    AddToLog(u"Finished (call main)", false, -1, true);
    if (!Effect || Effect->magic != kEffectMagic) {
        // Cleared before CloseEffect, so that effClose isn't dispatched through a structure with
        // the wrong magic.
        Effect = nullptr;
        CreatingPlugin() = nullptr;
        CloseEffect();
        AddToLog(u"Finished (no effect)", false, -1, true);
        return;
    }
    Effect->reservedForHost = reinterpret_cast<intptr_t>(this);
    CreatingPlugin() = nullptr;
    if ((Info.Flags & InfoFlagShellSubPlugin) && UniqueID != 0)
        Effect->uniqueID = UniqueID;
    UniqueID = Effect->uniqueID;

    RestoreFloatState();
    // Rate and block size are given before effOpen and again after it, so they hold while the
    // plugin opens and also if opening resets them.
    SetSampleRate(SampleRate);
    SetBlockSize(BlockSize);
    Dispatch(effOpen);
    SetSampleRate(SampleRate);
    SetBlockSize(BlockSize);
    IsValid = true;
    SetActive(true);

    // The file name without its extension, "Synth" for "/a/Synth.so", is the fallback; a name
    // given by the effect replaces it below.
    Name = std::filesystem::path(Utf16ToUtf8(File)).stem().string();
    if (Name.starts_with("Brivo "))
        Name = CapitalizeWords(Name);
    if (const std::string EffectName = AskText(effGetEffectName); !EffectName.empty())
        Name = EffectName;
    Dispatch(effSetEditKnobMode, 0, 2);
    IsShellPlugin = Dispatch(effGetPlugCategory) == kPlugCategShell;
    // Decides the form of the state in both SaveCompleteState and LoadCompleteState.
    ProgramsAreChunks = Effect->flags & effFlagsProgramChunks;
    EffectVersion = int32_t(Dispatch(effGetVstVersion));
    OnlySaveFirstProgram = EffectVersion < 2 && !IsShellPlugin;
}

TVSTPlugin::~TVSTPlugin()
{
    AddToLog(u"TVSTPlugin.Destroy", false, 1, true);
    IsClosing = true;
    // The plugin's calls while it closes get no answers.
    IsDestroying = true;
    // An exception leaving a destructor would end the program, so a plugin that fails to
    // deactivate is ignored and closing goes on.
    try {
        if (IsActive)
            SetActive(false);
    } catch (...) {
    }
    CloseEffect();
    AddToLog(u"Finished (VSTPlugin.Destroy)", false, -1, true);
}

// May run more than once, as after a failed Open and again in the destructor: the pointers are
// cleared, so a second pass finds nothing to close.
void TVSTPlugin::CloseEffect()
{
    if (Effect) {
        try {
            Dispatch(effClose);
        } catch (...) {
        }
    }
    // After effClose the plugin has freed the effect, so the pointer must not be used again,
    // whether or not the call threw.
    Effect = nullptr;
    IsValid = false;
    // The hooks go before dlclose, while the module they were installed in is still loaded.
    RemoveModuleHooks();
    if (DllHandle && dlclose(DllHandle) != 0)
        AddToLog(u"EXCEPTION: " + Utf8ToUtf16(dlerror()), false, 0, true);
    DllHandle = nullptr;
}

TVSTPlugin*& TVSTPlugin::CreatingPlugin()
{
    // A single pointer for the whole process, so only one plugin at a time can be inside its main
    // function.
    static TVSTPlugin* Creating = nullptr;
    return Creating;
}

void* TVSTPlugin::GetEntryPoint(void* Library) { return FindVstEntryPoint(Library); }

intptr_t TVSTPlugin::Dispatch(int32_t Opcode, int32_t Index, intptr_t Value, void* Ptr, float Opt)
{
    return Effect ? Effect->dispatcher(Effect, Opcode, Index, Value, Ptr, Opt) : 0;
}

intptr_t TVSTPlugin::VendorSpecific(int32_t Index, intptr_t Value, void* Ptr, float Opt)
{
    return Dispatch(effVendorSpecific, Index, Value, Ptr, Opt);
}

std::string TVSTPlugin::AskText(int32_t Opcode, int32_t Index)
{
    // Plugins are asked into small buffers but some write past them.
    char Buffer[1024] = {};
    Dispatch(Opcode, Index, 0, Buffer);
    // The zeroed buffer gives an empty text when the plugin doesn't answer. Of a longer answer 513
    // characters are kept.
    return std::string(Buffer, strnlen(Buffer, 513));
}

void TVSTPlugin::ListShellPlugins()
{
    if (!Effect || FShellPlugins.Count() > 0)
        return;
    // Each call makes the shell step to its next sub-plugin, until it returns ID 0 or an empty
    // name. The bus counts recorded are the shell's own, since the sub-plugins aren't loaded here.
    for (;;) {
        char Buffer[256] = {};
        const intptr_t ID = Dispatch(effShellGetNextPlugin, 0, 0, Buffer);
        const std::string SubName(Buffer, strnlen(Buffer, 64));
        if (ID == 0 || SubName.empty())
            break;
        FShellPlugins.Add(AnsiToUnicode(SubName), Info.Kind, int32_t(ID), TGUID{}, NumInputs, NumOutputs);
    }
}

bool TVSTPlugin::IsEqual(const TAudioPluginInfo& anInfo)
{
    // Only A to Z are folded, so "/a/Synth.so" equals "/a/synth.SO", while accented letters must
    // match exactly.
    const auto Lower = [](std::string S) {
        for (char& C : S)
            if (C >= 'A' && C <= 'Z')
                C = char(C - 'A' + 'a');
        return S;
    };
    return (anInfo.Kind == 0 || anInfo.Kind == 4) &&
           Lower(AudioPluginText(anInfo.Filename)) == Lower(AudioPluginText(Info.Filename));
}

int32_t TVSTPlugin::GetEffectMagic() { return Effect ? Effect->uniqueID : 0; }

std::vector<uint8_t> TVSTPlugin::SaveCompleteState()
{
    std::vector<uint8_t> State;
    if (!Effect)
        return State;
    IsSaving = true;
    if (ProgramsAreChunks) {
        void* Chunk = nullptr;
        const intptr_t Size = Dispatch(effGetChunk, 0, 0, &Chunk);
        // The chunk's memory belongs to the plugin, so its bytes are copied out at once.
        if (Chunk && Size > 0)
            State.assign(static_cast<const uint8_t*>(Chunk), static_cast<const uint8_t*>(Chunk) + Size);
    } else {
        // Four bytes per parameter, little-endian and in index order: 3 parameters make 12 bytes.
        // LoadCompleteState accepts exactly this size.
        State.resize(size_t(std::max(NumParams, 0)) * 4);
        for (int32_t I = 0; I < NumParams; ++I)
            PutLE32(State.data() + 4 * I, FloatToBits(Effect->getParameter(Effect, I)));
    }
    IsSaving = false;
    RestoreFloatState();
    // A display change noted during the save is acted on only now, with IsSaving off again and the
    // float state restored. Clearing the flag first keeps the update from being repeated at the
    // next save.
    if (DisplayChangedDuringSave) {
        DisplayChangedDuringSave = false;
        UpdateDisplay();
    }
    return State;
}

bool TVSTPlugin::LoadCompleteState(const uint8_t* Data, size_t Size)
{
    // Bare parameters must fit the current count exactly, so 12 bytes are refused by a plugin with
    // 4 parameters. A chunk's length can't be judged here; it just must not be empty.
    if (!Effect || (!ProgramsAreChunks && Size != size_t(std::max(NumParams, 0)) * 4) ||
        (ProgramsAreChunks && (Size == 0 || !Data)))
        return false;
    IsLoading = true;
    if (ProgramsAreChunks) {
        // The plugin may keep the pointer only for the call; its bytes are its own to read.
        std::vector<uint8_t> Chunk(Data, Data + Size);
        Dispatch(effSetChunk, 0, intptr_t(Chunk.size()), Chunk.data());
    } else {
        for (int32_t I = 0; I < NumParams; ++I)
            Effect->setParameter(Effect, I, GetLEF32(Data + 4 * I));
    }
    IsLoading = false;
    RestoreFloatState();
    if (DisplayChangedDuringSave) {
        DisplayChangedDuringSave = false;
        UpdateDisplay();
    }
    return true;
}
