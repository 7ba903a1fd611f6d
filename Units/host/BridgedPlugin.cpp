/*
 * Runs a plugin in a separate bridge program and presents it to the host like a local one. Loading
 * goes from StartProgram through the connection to LoadRemotely and ReadLoadedInfo. From then on
 * getters read the tables in the shares, which the program refreshes on Send_UpdateInfo, while
 * setters send commands; plugin state passes through share 6. The process watch and the bridge's
 * disconnect event handle a program that fails, and both release a process call that is still
 * waiting. The destructor silences them before it ends the program.
 */
#include "Units/host/BridgedPlugin.h"

#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "Units/base/x32x64.h"
#include "Units/host/BridgedPluginEditor.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

uint32_t BridgedProcessDeadline = 0;

namespace {
// Posted to the GUI thread when a block stalled.
constexpr WPARAM BridgedPostedStall = 0x2001;
constexpr uint32_t BridgeConnectTimeout = 5000;
// In milliseconds, as poll takes it.
constexpr int BridgeEndTimeout = 1000;
// The plugin's entry of Info.Flags that asks for a DPI-aware program.
constexpr int32_t InfoFlagDpiAware = 8;
// The base's switch that says a preset was copied.
constexpr int32_t PropertyPresetCopied = 5;
} // namespace

TBridgedPlugin::TBridgedPlugin(TAudioPluginHostIf* SetHost, const TAudioPluginInfo& SetInfo,
                               const TAudioProps& SetProps, TNotifyEvent SetOnConnected,
                               TBridgeDisconnectedEvent SetOnDisconnected, bool PostponeLoading)
    : TBaseAudioPlugin(SetHost, &SetInfo, SetProps), FOnConnected(std::move(SetOnConnected)),
      FOnDisconnected(std::move(SetOnDisconnected)), FBridge(std::make_unique<TWrapperBridge>(""))
{
    // Hooked before Start, so that whatever the bridge logs or reports while starting already has
    // a receiver.
    HookBridge();
    FBridge->Start();
    IsLoading = true;
    CanUpdateRemoteInfoNow = true;
    // StartProgram chooses the program by this value, so it has to be set before loading.
    BinaryBitSize = CheckBitSize(Info);
    // When loading is postponed no program runs yet, and LoadPluginNow has to be called later.
    if (!PostponeLoading)
        LoadPluginNow();
    IsLoading = false;
}

// The handlers capture this and use the host, so the bridge must not outlive the plugin; the
// destructor resets it for that reason.
void TBridgedPlugin::HookBridge()
{
    FBridge->FOnReceiveMessage = [this](TBridge&, int, TBridgeMessage& Msg) {
        HandleBridgeCallback(*FBridge, Msg, *Host, *this);
    };
    FBridge->FOnDisconnected = [this](TBridge&, int Reason) {
        // The plugin is marked invalid before the waiting process call is released, so that the
        // released caller already finds it invalid.
        IsValid = false;
        IsLoading = false;
        FBridge->WakeProcessCall();
        // During destruction the disconnect is the plugin's own doing, and the owner is not told.
        if (!IsDestroying && FOnDisconnected)
            FOnDisconnected(*this, Reason);
    };
    FBridge->FOnLog = [this](TBridge&, const std::string& Text, bool AddToScreenLog, bool, bool SaveFileLogNow) {
        Host->AddToLog(Utf8ToUtf16(Text), SaveFileLogNow, 0, AddToScreenLog);
    };
    // A stall noticed by the process watch reaches the host only here, by way of a posted message;
    // other posted messages belong to the callbacks.
    FBridge->FOnPostedMessage = [this](TBridge&, WPARAM Msg, LPARAM) {
        if (Msg == BridgedPostedStall)
            Host->OnProcessingDisabled(BridgedReasonStalled);
        else
            HandleBridgePostedMessage(Msg, *Host, *this);
    };
}

// For kinds 0, 4, 7 and 8 the ELF file itself tells the bitness; 1 and 5 count as 32-bit without a
// look at the file. Any other kind is unknown, and for that StartProgram has no program to start.
TBitSize TBridgedPlugin::CheckBitSize(const TAudioPluginInfo& PluginInfo)
{
    switch (PluginInfo.Kind) {
    case 0:
    case 4:
    case 7:
    case 8:
        switch (GetELFMachineBits(Utf8ToUtf16(AudioPluginText(PluginInfo.Filename)))) {
        case 1: return bit32;
        case 2: return bit64;
        default: return bitUnknown;
        }
    case 1:
    case 5: return bit32;
    default: return bitUnknown;
    }
}

// Each step needs the one before it: a running program, then its connection, then the load
// command. When one fails the rest is skipped, and IsLoading is cleared in either case.
void TBridgedPlugin::LoadPluginNow()
{
    // Reset first, because StartProgram reports success only through this handle.
    BridgeProcessHandle = InvalidBridgeProcess;
    StartProgram();
    if (BridgeProcessHandle != InvalidBridgeProcess) {
        FBridge->WaitForConnection(BridgeConnectTimeout);
        if (FBridge->IsConnected())
            LoadRemotely();
    }
    IsLoading = false;
}

void TBridgedPlugin::StartProgram()
{
    std::u16string Program;
    if (BinaryBitSize == bit32)
        Program = GetBridgeFolder() + BridgeProgram32;
    else if (BinaryBitSize == bit64)
        Program = GetBridgeFolder() + BridgeProgram64;
    // An unknown bitness leaves Program empty. That case and a file that cannot be executed both
    // end here, with the handle still invalid.
    if (Program.empty() || access(Utf16ToUtf8(Program).c_str(), X_OK) != 0)
        return;
    // The handle arrives through the callback and is examined right after Add, so only a process
    // delivered by then gets a watch.
    BridgeLoader().Add(Program, BuildBridgeCommandLine(FBridge->Address(), Info.Flags & InfoFlagDpiAware),
                       [this](const std::u16string&, TBridgeProcessHandle Process) { BridgeProcessHandle = Process; });
    if (BridgeProcessHandle == InvalidBridgeProcess)
        return;
    TBridgeProcessWatch::TEvents Watched;
    // A dead program can no longer acknowledge a block, so the waiting process call is released
    // before the bridge is taken down.
    Watched.OnDied = [this] {
        FProgramGone = true;
        FBridge->WakeProcessCall();
        FBridge->Disconnect(0);
    };
    // A stall leaves the connection up and is only posted, to be told to the host; silence does
    // end the connection.
    Watched.OnStalled = [this] { FBridge->PostDelayedMessage(BridgedPostedStall, 0); };
    Watched.OnSilent = [this] { FBridge->Disconnect(0); };
    FWatch = std::make_unique<TBridgeProcessWatch>(BridgeProcessHandle, [this] { return FBridge->Now(); },
                                                   std::move(Watched));
}

void TBridgedPlugin::LoadRemotely()
{
    IsValid = false;
    // The clearing keeps values of an earlier load from being taken for this plugin's. It wipes
    // the host part as well, so HostCanDo has to be written after it.
    if (uint8_t* PI = FBridge->PluginInfo) {
        std::memset(PI, 0, size_t(BridgePluginInfo::Size));
        PutLE32(PI + BridgePluginInfo::HostCanDoAt, Host->CanDo(hcdResizeWindow) ? 1 : 0);
    }
    const TAudioProps Props{SampleRate, BlockSize, Tempo, TimeSignature};
    // PluginInfo is looked at again after the command, since a pointer into a share holds only
    // until that share is resized.
    if (FBridge->Send_LoadPlugin(Info, Props) && FBridge->PluginInfo) {
        IsValid = true;
        ReadLoadedInfo();
    }
    CanProcessNow = 1;
}

// Needs share 3 to be mapped, which LoadRemotely has checked. Copies the fixed fields first, then
// creates the editor and reads the tables.
void TBridgedPlugin::ReadLoadedInfo()
{
    using namespace BridgePluginInfo;
    const uint8_t* PI = FBridge->PluginInfo;
    Name = InfoText(NameAt, BridgeMidNameLen);
    FVendorName = InfoText(VendorNameAt, BridgeMidNameLen);
    FVendorUrl = InfoText(VendorUrlAt, BridgeLongNameLen);
    FVendorEmail = InfoText(VendorEmailAt, BridgeLongNameLen);
    Info.GUID = ReadBridgeGUID(PI + GUIDAt);
    // These two abilities are added whatever the program reports.
    CanDo = GetLE32(PI + CanDoAt) | cdShowHideEditor | cdExternalWindow;
    NumParams = int32_t(GetLE32(PI + NumParamsAt));
    PresetCount = int32_t(GetLE32(PI + NumPresetsAt));
    PluginLatency = int32_t(GetLE32(PI + LatencyAt));
    const uint32_t Flags = GetLE32(PI + FlagsAt);
    HasEditor = Flags & BridgePluginFlagHasEditor;
    IsInterfaceless = !HasEditor;
    IsSynth = Flags & BridgePluginFlagGenerator;
    IsEffect = !IsSynth;
    WantEvents = Flags & BridgePluginFlagWantsEvents;
    IsShellPlugin = Flags & BridgePluginFlagShell;
    FBridge->ReadShellPlugins(FShellPlugins);
    // Starting from zero makes RetrieveBusInfo hand InitIOSettings 0 as the old bus counts.
    CurInputCount = CurOutputCount = 0;
    if (HasEditor)
        AddEditor(new TBridgedEditor(this));
    // Loading has already filled share 3, so RetrieveProperties is kept from asking for the same
    // data again.
    CanUpdateRemoteInfoNow = false;
    RetrieveProperties();
    CanUpdateRemoteInfoNow = true;
}

void TBridgedPlugin::RetrieveEditorProperties()
{
    if (GetEditorCount() > 0)
        GetEditors(0)->RetrieveProperties();
}

// Len counts UTF-16 units, not bytes. The text is empty while share 3 is unmapped.
std::string TBridgedPlugin::InfoText(int64_t At, int64_t Len) const
{
    const uint8_t* PI = FBridge->PluginInfo;
    return PI ? Utf16ToUtf8(ReadBridgeText(PI + At, Len)) : std::string();
}

// The result says whether share 3 can be read, not whether an update was sent. Without an update
// the callers work with the tables as they stand.
bool TBridgedPlugin::UpdateRemoteInfo(bool UpdateNow, int64_t Part)
{
    if (UpdateNow && CanUpdateRemoteInfoNow)
        FBridge->Send_UpdateInfo(Part);
    return FBridge->PluginInfo != nullptr;
}

// One request names all four parts, 1 + 2 + 4 + 8 = 15, instead of four separate ones. That is why
// the calls below pass false.
void TBridgedPlugin::RetrieveProperties()
{
    if (CanUpdateRemoteInfoNow)
        FBridge->Send_UpdateInfo(BridgeUpdateParams | BridgeUpdateAudioBuses | BridgeUpdatePresets |
                                 BridgeUpdateEventBuses);
    RetrieveParamInfo(false);
    RetrievePresetInfo(false);
    RetrieveBusInfo(false);
    RetrieveEventBusInfo(false);
    // Summed anew over the buses just read; SizeProcessShare needs both totals.
    NumInputChannels = NumOutputChannels = 0;
    for (const TAudioChannelProperties& B : InputProps)
        NumInputChannels += int32_t(B.NumChannels);
    for (const TAudioChannelProperties& B : OutputProps)
        NumOutputChannels += int32_t(B.NumChannels);
    // Share 5 moves when it grows: never under a block being processed.
    if (!IsActive)
        SizeProcessShare();
}

void TBridgedPlugin::RetrieveParamInfo(bool UpdateNow)
{
    TBaseAudioPlugin::RetrieveParamInfo(false);
    if (!UpdateRemoteInfo(UpdateNow, BridgeUpdateParams))
        return;
    NumParams = int32_t(GetLE32(FBridge->PluginInfo + BridgePluginInfo::NumParamsAt));
    // One cleared mark for each parameter, set by PluginParamChanged and collected by
    // SetParamValue.
    ParamsWereChanged.assign(size_t(NumParams), false);
}

void TBridgedPlugin::RetrievePresetInfo(bool UpdateNow)
{
    if (UpdateRemoteInfo(UpdateNow, BridgeUpdatePresets))
        PresetCount = int32_t(GetLE32(FBridge->PluginInfo + BridgePluginInfo::NumPresetsAt));
}

namespace {
// The copy stops one byte short of the field and leaves the last byte of Name as it was. The
// callers pass records they have just assigned afresh.
void ReadBus(const uint8_t* At, char (&Name)[AudioBusNameSize], uint32_t& NumChannels, bool& Active)
{
    const std::string Text = ReadBridgeAnsiName(At + BridgeBusProperties::NameAt);
    std::strncpy(Name, Text.c_str(), AudioBusNameSize - 1);
    NumChannels = GetLE32(At + BridgeBusProperties::NumChannelsAt);
    Active = At[BridgeBusProperties::ActiveAt] != 0;
}

// The program's bus counts and channel counts, within what a block can carry.
bool BusesFit(const uint8_t* Table, int64_t Count, int64_t& Channels)
{
    // Checked before the loop, which therefore reads 256 entries at most. Channels is added to and
    // not reset, because inputs and outputs share one limit: 200 input and 57 output channels make
    // 257 and are refused.
    if (Count > BridgeMaxBuses)
        return false;
    for (int64_t I = 0; I < Count; ++I)
        Channels += GetLE32(Table + I * BridgeBusProperties::Size + BridgeBusProperties::NumChannelsAt);
    return Channels <= BridgeMaxBuses;
}
} // namespace

void TBridgedPlugin::RetrieveBusInfo(bool UpdateNow)
{
    if (!UpdateRemoteInfo(UpdateNow, BridgeUpdateAudioBuses))
        return;
    // Taken before the counts are overwritten, as InitIOSettings wants the old ones at the end.
    const int32_t OldInputs = CurInputCount, OldOutputs = CurOutputCount;
    int64_t Ins = GetLE32(FBridge->PluginInfo + BridgePluginInfo::NumInputsAt);
    int64_t Outs = GetLE32(FBridge->PluginInfo + BridgePluginInfo::NumOutputsAt);
    int64_t Channels = 0;
    if (!BusesFit(FBridge->InputsInfo, Ins, Channels) || !BusesFit(FBridge->OutputsInfo, Outs, Channels)) {
        FBridge->LogProtocolError("more buses or channels than a block carries");
        // A violation in one direction drops both, so that counts, properties and settings below
        // all become empty together.
        Ins = Outs = 0;
    }
    NumInputs = int32_t(Ins);
    NumOutputs = int32_t(Outs);
    InputProps.assign(size_t(Ins), {});
    OutputProps.assign(size_t(Outs), {});
    // Unlike the assign above, resize keeps the settings of the buses that remain.
    InputSettings.resize(size_t(Ins));
    OutputSettings.resize(size_t(Outs));
    for (int64_t I = 0; I < Ins; ++I) {
        TAudioChannelProperties& P = InputProps[size_t(I)];
        ReadBus(FBridge->InputsInfo + I * BridgeBusProperties::Size, P.Name, P.NumChannels, P.ActiveByDefault);
    }
    for (int64_t I = 0; I < Outs; ++I) {
        TAudioChannelProperties& P = OutputProps[size_t(I)];
        ReadBus(FBridge->OutputsInfo + I * BridgeBusProperties::Size, P.Name, P.NumChannels, P.ActiveByDefault);
    }
    CurInputCount = NumInputs;
    CurOutputCount = NumOutputs;
    InitIOSettings(OldInputs, OldOutputs);
}

void TBridgedPlugin::RetrieveEventBusInfo(bool UpdateNow)
{
    if (!UpdateRemoteInfo(UpdateNow, BridgeUpdateEventBuses))
        return;
    const int64_t Ins = GetLE32(FBridge->PluginInfo + BridgePluginInfo::NumInputEventBussesAt);
    const int64_t Outs = GetLE32(FBridge->PluginInfo + BridgePluginInfo::NumOutputEventBussesAt);
    // Too many event buses are cut rather than refused: a count of 300 gives 256.
    NumInputEventBusses = int32_t(std::min<int64_t>(Ins, BridgeMaxBuses));
    NumOutputEventBusses = int32_t(std::min<int64_t>(Outs, BridgeMaxBuses));
    InputEventBusses.assign(size_t(NumInputEventBusses), {});
    OutputEventBusses.assign(size_t(NumOutputEventBusses), {});
    for (int32_t I = 0; I < NumInputEventBusses; ++I) {
        TEventBusProperties& P = InputEventBusses[size_t(I)];
        ReadBus(FBridge->InputEventBusInfo + I * BridgeBusProperties::Size, P.Name, P.NumChannels, P.Active);
    }
    for (int32_t I = 0; I < NumOutputEventBusses; ++I) {
        TEventBusProperties& P = OutputEventBusses[size_t(I)];
        ReadBus(FBridge->OutputEventBusInfo + I * BridgeBusProperties::Size, P.Name, P.NumChannels, P.Active);
    }
}

void TBridgedPlugin::SizeProcessShare()
{
    // Room for the block size and a spare, with every event a block can carry, so that the
    // audio thread never has to grow it.
    const uint32_t Channels = uint32_t(NumInputChannels + NumOutputChannels);
    // A block size of 0 or less counts as 1; a negative one would otherwise become huge when cast
    // to unsigned.
    FBridge->ResizeShareIfNecessary(BridgeShareProcess,
                                    BridgeProcessShareSize(uint32_t(std::max(BlockSize, 1)), Channels,
                                                           TBridgeEventBuffer::Capacity),
                                    false);
}

// The index is checked against the count now in the share. Entry 3 begins at 3 * 196 = 588. On
// null, the getters below return an empty text or zero.
const uint8_t* TBridgedPlugin::ParamEntry(int32_t Index) const
{
    const uint8_t* PI = FBridge->PluginInfo;
    if (!PI || !FBridge->ParamInfo || Index < 0 || int64_t(Index) >= GetLE32(PI + BridgePluginInfo::NumParamsAt))
        return nullptr;
    return FBridge->ParamInfo + int64_t(Index) * BridgeParamValue::Size;
}

std::string TBridgedPlugin::GetParamName(int32_t Index)
{
    const uint8_t* P = ParamEntry(Index);
    return P ? Utf16ToUtf8(ReadBridgeText(P + BridgeParamValue::NameAt, BridgeShortNameLen)) : std::string();
}

std::string TBridgedPlugin::GetParamLabel(int32_t Index)
{
    const uint8_t* P = ParamEntry(Index);
    return P ? Utf16ToUtf8(ReadBridgeText(P + BridgeParamValue::LblAt, BridgeShortNameLen)) : std::string();
}

std::u16string TBridgedPlugin::GetParamValueStr(int32_t Index, bool)
{
    const uint8_t* P = ParamEntry(Index);
    return P ? ReadBridgeText(P + BridgeParamValue::ValueStrAt, BridgeShortNameLen) : std::u16string();
}

// Gives the value the program last wrote to its table and does not ask for a newer one. Whoever
// needs the current value sends an update request first, as SetParamValue does.
float TBridgedPlugin::GetParamValue(int32_t Index, bool)
{
    const uint8_t* P = ParamEntry(Index);
    return P ? GetLEF32(P + BridgeParamValue::ValueAt) : 0.0f;
}

// Setting one parameter can make the plugin change others. While IsSettingParamValue is above zero
// PluginParamChanged only marks them; afterwards the table is refreshed once and the host is told
// of each marked parameter with its value from there.
void TBridgedPlugin::SetParamValue(int32_t Index, float NewValue, bool UpdateEditors, bool Automate)
{
    ++IsSettingParamValue;
    std::fill(ParamsWereChanged.begin(), ParamsWereChanged.end(), false);
    // The flags combine as bits: 1 updates the editors, 2 automates, so both together give 3.
    FBridge->Send_SetParamValue(Index, NewValue, (UpdateEditors ? 1 : 0) | (Automate ? 2 : 0));
    InvalidateEditorsAfterProcess = IsInterfaceless;
    --IsSettingParamValue;
    // With nothing marked, the request for a new table is spared.
    if (std::find(ParamsWereChanged.begin(), ParamsWereChanged.end(), true) == ParamsWereChanged.end())
        return;
    // The program writes its parameter table when asked: the values told are the plugin's now.
    FBridge->Send_UpdateInfo(BridgeUpdateParams);
    for (size_t I = 0; I < ParamsWereChanged.size(); ++I)
        if (ParamsWereChanged[I])
            Host->OnParamChanged(int32_t(I), GetParamValue(int32_t(I), false));
}

void TBridgedPlugin::PluginParamChanged(int32_t Index, float Value)
{
    if (IsSettingParamValue > 0) {
        // The index was checked against the count in the share, which may differ from the one this
        // vector was sized for.
        if (size_t(Index) < ParamsWereChanged.size())
            ParamsWereChanged[size_t(Index)] = true;
        return;
    }
    Host->OnParamChanged(Index, Value);
}

void TBridgedPlugin::DoStuffChanged(TStuffChangedSet Changed, bool Post)
{
    TBaseAudioPlugin::DoStuffChanged(Changed, Post);
}

int32_t TBridgedPlugin::GetPreset()
{
    const uint8_t* PI = FBridge->PluginInfo;
    return PI ? int32_t(GetLE32(PI + BridgePluginInfo::CurrentPresetAt)) : 0;
}

// Names lie 128 bytes apart, 64 units each, so preset 2 begins at 256. An index outside the count
// gives an empty name.
std::u16string TBridgedPlugin::GetPresetName(int32_t Index, bool)
{
    const uint8_t* PI = FBridge->PluginInfo;
    if (!PI || !FBridge->PresetInfo || Index < 0 || int64_t(Index) >= GetLE32(PI + BridgePluginInfo::NumPresetsAt))
        return {};
    return ReadBridgeText(FBridge->PresetInfo + int64_t(Index) * BridgePresetNameSize, BridgeMidNameLen);
}

void TBridgedPlugin::SetPreset(int32_t Index, bool)
{
    FBridge->Send_SetPreset(Index);
    InvalidateEditors(true);
}

void TBridgedPlugin::SetPresetName(int32_t Index, std::u16string& s, bool) { FBridge->Send_SetPresetName(Index, s); }

// The program leaves the state at the start of share 6, from where it is copied at once. When
// saving fails, S stays as it was.
void TBridgedPlugin::SaveState(TStream& S, int64_t Kind)
{
    const int64_t Size = FBridge->Send_SaveState(Kind);
    if (Size > 0 && FBridge->SaveState)
        S.WriteBuffer(FBridge->SaveState, Size);
}

void TBridgedPlugin::LoadState(TStream& S, int64_t Kind)
{
    // Only what lies behind the stream's current position is loaded, so the caller must have
    // placed it.
    const int64_t Size = S.GetSize() - S.GetPosition();
    if (Size <= 0 || Size > BridgeMaxShareSize || !FBridge->IsConnected())
        return;
    FBridge->ResizeShareIfNecessary(BridgeShareLoad, Size, false);
    // Pointer and size are examined after the resize, which can move the share or fail to enlarge
    // it.
    if (!FBridge->SaveState || FBridge->GetShareBlockSize(BridgeShareLoad) < Size)
        return;
    // The bytes must be in the share before the command goes out, as it carries only their kind
    // and size.
    S.ReadBuffer(FBridge->SaveState, Size);
    FBridge->Send_LoadState(Kind, Size);
}

void TBridgedPlugin::SaveRestore(TStream& S, bool Save)
{
    if (Save)
        SaveState(S, BridgeStateComplete);
    else
        LoadState(S, BridgeStateComplete);
}

void TBridgedPlugin::SaveCubasePreset(TStream& Stream, bool IsPreset)
{
    SaveState(Stream, IsPreset ? BridgeStateSavePreset : BridgeStateSaveBank);
}

void TBridgedPlugin::LoadCubasePreset(TStream& Stream) { LoadState(Stream, BridgeStateLoadPresetOrBank); }
void TBridgedPlugin::LoadVstPreset(TStream& Stream) { LoadState(Stream, BridgeStateLoadVST3Preset); }

void TBridgedPlugin::CopyPreset()
{
    CopyPresetStream.Clear();
    SaveState(CopyPresetStream, BridgeStateComplete);
    SetProperties(PropertyPresetCopied, true);
}

void TBridgedPlugin::PastePreset()
{
    if (!GetProperties(PropertyPresetCopied))
        return;
    // Saving left the position at the end, where LoadState would find nothing left to load.
    CopyPresetStream.SetPosition(0);
    LoadState(CopyPresetStream, BridgeStateComplete);
}

void TBridgedPlugin::Flush()
{
    TBaseAudioPlugin::Flush();
    FBridge->Send_Flush();
}

// The program is told last, when the share has its size and the properties are filled in.
// Switching off skips both and sends default properties.
void TBridgedPlugin::SetActive(bool NewValue)
{
    TBaseAudioPlugin::SetActive(NewValue);
    TBridgeProcessProps P;
    if (NewValue) {
        SizeProcessShare();
        FillProps(P);
        if (uint8_t* PI = FBridge->PluginInfo)
            PutLE32(PI + BridgePluginInfo::HostCanDoAt, Host->CanDo(hcdResizeWindow) ? 1 : 0);
    }
    FBridge->Send_SetActive(NewValue, P);
}

// The kinds must match first. Then 0 and 4 compare file names without regard to case, 1, 5, 7 and
// 8 compare GUIDs, and for the others the kind alone decides.
bool TBridgedPlugin::IsEqual(const TAudioPluginInfo& anInfo)
{
    if (anInfo.Kind != Info.Kind)
        return false;
    switch (Info.Kind) {
    case 0:
    case 4: return strcasecmp(anInfo.Filename, Info.Filename) == 0;
    case 1:
    case 5:
    case 7:
    case 8: return anInfo.GUID == Info.GUID;
    default: return true;
    }
}

std::string TBridgedPlugin::GetSdkVersion() { return InfoText(BridgePluginInfo::SdkVersionAt, BridgeShortNameLen); }

std::string TBridgedPlugin::GetCategoryAsString()
{
    return InfoText(BridgePluginInfo::CategoryAsStringAt, BridgeShortNameLen);
}

// Each name takes 64 bytes. The last, 131, begins at 1496 + 131 * 64 = 9880 and ends at 9944,
// where the parameter count begins, so the bound keeps the read inside the table.
std::string TBridgedPlugin::GetKeyName(int32_t Index)
{
    if (Index < 0 || Index >= BridgePluginInfo::KeyNameCount)
        return {};
    return InfoText(BridgePluginInfo::KeyNamesAt + int64_t(Index) * BridgeShortNameLen * 2, BridgeShortNameLen);
}

int32_t TBridgedPlugin::GetEffectMagic()
{
    const uint8_t* PI = FBridge->PluginInfo;
    return PI ? int32_t(GetLE32(PI + BridgePluginInfo::MagicAt)) : 0;
}

// Nothing to request here: ReadLoadedInfo has already read the shell list.
void TBridgedPlugin::ListShellPlugins() {}

bool TBridgedPlugin::SendMousewheel(int32_t Delta) { return FBridge->Send_MouseWheel(Delta); }

int64_t TBridgedPlugin::SendVendorSpecific(int64_t P1, int64_t P2, int64_t P3, int64_t P4)
{
    return FBridge->Send_VendorSpecific(P1, P2, P3, P4);
}

void TBridgedPlugin::Idle()
{
    // Reading and clearing in one atomic step keeps a request made in the meantime for the next
    // call.
    if (InvalidateEditorsNow.exchange(false))
        InvalidateEditors(true);
}

void TBridgedPlugin::EndProgram()
{
    if (BridgeProcessHandle == InvalidBridgeProcess)
        return;
    // The handle is a pidfd, which becomes readable when its process ends, so poll waits up to a
    // second for the exit.
    pollfd Ended{BridgeProcessHandle, POLLIN, 0};
    if (poll(&Ended, 1, BridgeEndTimeout) != 1) {
        AddToLog(u"Bridge process destruction timed out", true, 0, false);
        // A program hung in its plugin would otherwise keep it and its memory for good.
        syscall(SYS_pidfd_send_signal, BridgeProcessHandle, SIGKILL, nullptr, 0);
    }
    siginfo_t Status{};
    // Needed after a normal end as well as after a kill: until it is waited for, the process
    // remains as a zombie. A wait interrupted by a signal is repeated.
    while (waitid(idtype_t(P_PIDFD), id_t(BridgeProcessHandle), &Status, WEXITED) < 0 && errno == EINTR) {
    }
    close(BridgeProcessHandle);
    // Makes a further call return at once instead of closing a descriptor number that may belong
    // to something else by then.
    BridgeProcessHandle = InvalidBridgeProcess;
}

// The order matters: silence the events, ask the program to unload, disconnect, wait for its end,
// and only then release the watch and the bridge.
TBridgedPlugin::~TBridgedPlugin()
{
    AddToLog(u"TBridgedPlugin.Destroy", true, 0, false);
    // Set before anything here can disconnect, so that the owner's handler is not called with an
    // object being destroyed.
    IsDestroying = true;
    // Stopped before the unloading, so that the intended end of the program is not taken for a
    // failure.
    if (FWatch)
        FWatch->Stop();
    // A program that owes a block is stuck in its plugin and would never answer.
    if (FBridge->IsConnected() && !FAwaitingAck)
        FBridge->Send_UnloadPlugin();
    // The program ends with its bridge.
    FBridge->Disconnect(2);
    EndProgram();
    // The watch's handlers use the bridge, so the watch has to go first.
    FWatch.reset();
    FBridge.reset();
}
