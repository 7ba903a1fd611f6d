/*
 * Implements the host side of a plugin bridge: it turns calls into command messages on share 0 and
 * moves bulk data through named shared memory. Larger payloads are written to a data share before
 * the command that refers to them is sent, and results are read back after the reply. The cached
 * share pointers are refreshed by RetrieveDataPointers whenever the shares start, connect or
 * change. Audio blocks bypass the message queue: Send_Process writes a bare header to a
 * single-message pipe and waits for the acknowledgement. Calls in the other direction arrive on a
 * thread of their own, which handles them in place. Sizes and counts found in shared memory are
 * checked against the share before use.
 */
#include "Units/host/BridgedPlug.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

#include "Units/host/ShellPluginInfoList.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {
// Data shares have a block count of 0 and a starting size that can grow later. The process call
// share needs room for a header only, because the block's data lies in the process data share.
std::vector<TShareInitInfo> WrapperShares()
{
    return {
        {BridgeShareInfo, 65536, 0, NewBridgeShare<TBridgeDataShare>},
        // Two messages: the process thread keeps one, Send_Process takes the other.
        {BridgeShareProcessCall, BridgeHeader::Size, 2, NewBridgeShare<TBridgeWrapperProcessShare>},
        {BridgeShareProcess, 65536, 0, NewBridgeShare<TBridgeDataShare>},
        {BridgeShareLoad, 65536, 0, NewBridgeShare<TBridgeDataShare>},
        {BridgeShareVarious, 1024, 0, NewBridgeShare<TBridgeDataShare>},
    };
}

constexpr uint32_t WaitGUI = bmfWantReply | bmfGUIThread;
} // namespace

// The tables lie back to back behind the fixed header, in the sequence of Order, so each start
// depends on all counts before it. With 10 parameters, the presets begin at BridgePluginInfo::Size
// + 10 * BridgeParamValue::Size. A table with a count of 0 takes no room and keeps a null pointer.
bool FindBridgeInfoTables(const uint8_t* Info, int64_t Size, TBridgeInfoTables& Tables)
{
    using namespace BridgePluginInfo;
    Tables = {};
    if (!Info || Size < BridgePluginInfo::Size)
        return false;
    const struct {
        int64_t CountAt;
        int64_t EntrySize;
        const uint8_t* TBridgeInfoTables::*Table;
    } Order[] = {
        {NumParamsAt, BridgeParamValue::Size, &TBridgeInfoTables::Params},
        {NumPresetsAt, BridgePresetNameSize, &TBridgeInfoTables::Presets},
        {NumInputsAt, BridgeBusProperties::Size, &TBridgeInfoTables::Inputs},
        {NumOutputsAt, BridgeBusProperties::Size, &TBridgeInfoTables::Outputs},
        {NumInputEventBussesAt, BridgeBusProperties::Size, &TBridgeInfoTables::InputEventBuses},
        {NumOutputEventBussesAt, BridgeBusProperties::Size, &TBridgeInfoTables::OutputEventBuses},
    };
    // Counts are 32-bit: six of them times an entry size cannot overflow 64 bits.
    int64_t At = BridgePluginInfo::Size;
    TBridgeInfoTables Found;
    for (const auto& T : Order) {
        const int64_t Count = GetLE32(Info + T.CountAt);
        if (Count != 0)
            Found.*T.Table = Info + At;
        At += Count * T.EntrySize;
    }
    Found.Needed = At;
    // The pointers are collected in Found and handed out only when all tables fit. On failure the
    // caller gets null pointers and the size that would have been needed, or 0 if not even the
    // header fits.
    if (At > Size) {
        Tables.Needed = At;
        return false;
    }
    Tables = Found;
    return true;
}

bool FindBridgeOutputEvents(const uint8_t* Data, int64_t Size, const uint8_t*& First, uint32_t& Count)
{
    using namespace BridgeProcessData;
    First = nullptr;
    Count = 0;
    if (!Data || Size < HeaderSize)
        return false;
    const int64_t Offset = GetLE32(Data + EventOffsetAt);
    const int64_t N = GetLE32(Data + EventCountAt);
    // No events is a valid answer; the offset is then ignored and First stays null.
    if (N == 0)
        return true;
    // The offset is checked first, so the remaining room cannot be negative. The division rounds
    // down: room for two and a half events admits 2 and refuses 3.
    if (Offset < HeaderSize || Offset > Size || N > (Size - Offset) / BridgeProcessEventSize)
        return false;
    First = Data + Offset;
    Count = uint32_t(N);
    return true;
}

TWrapperBridge::TWrapperBridge(const std::string& SetAddress, DWORD SetGUIThreadID, TBridgeClock SetClock)
    : TBridge(SetAddress, WrapperCommsDataSize, SetGUIThreadID, std::move(SetClock), WrapperShares())
{
    RetrieveDataPointers();
}

void TWrapperBridge::Start()
{
    TBridge::Start();
    // Repeated after the base class has started the shares, since a data share has its address
    // only once it is mapped.
    RetrieveDataPointers();
}

void TWrapperBridge::DoConnected()
{
    TBridge::DoConnected();
    // The table pointers stay null until the bridge is connected, so this call is the one that can
    // fill them in.
    RetrieveDataPointers();
}

void TWrapperBridge::DoShareMemoryChanged(int ShareIndex)
{
    // Refreshed before the base class reacts, so nothing it triggers works with pointers into the
    // former mapping.
    RetrieveDataPointers();
    TBridge::DoShareMemoryChanged(ShareIndex);
}

void TWrapperBridge::LogProtocolError(const std::string& What)
{
    DoLog("Bridge protocol error: " + What, true, true, false);
}

// Returns false only when the plugin tables do not fit their share. Being unconnected or having no
// info share counts as success with null table pointers, so callers must still check a pointer
// before using it.
bool TWrapperBridge::RetrieveDataPointers()
{
    LoadInfo = GetData(BridgeShareLoad);
    SaveState = LoadInfo;
    PluginInfo = GetData(BridgeShareInfo);
    VariousData = GetData(BridgeShareVarious);
    ProcessData = GetData(BridgeShareProcess);
    // Cleared up front, so that each early return leaves null instead of a pointer into an older
    // layout.
    ParamInfo = PresetInfo = InputsInfo = OutputsInfo = InputEventBusInfo = OutputEventBusInfo = nullptr;
    if (!IsConnected() || !PluginInfo)
        return true;
    TBridgeInfoTables T;
    const int64_t Size = GetShareBlockSize(BridgeShareInfo);
    if (!FindBridgeInfoTables(PluginInfo, Size, T)) {
        LogProtocolError("plugin tables need " + std::to_string(T.Needed) + " bytes, share 3 holds " +
                         std::to_string(Size));
        return false;
    }
    // The tables are written by the peer only; const is dropped for the common pointer type.
    ParamInfo = const_cast<uint8_t*>(T.Params);
    PresetInfo = const_cast<uint8_t*>(T.Presets);
    InputsInfo = const_cast<uint8_t*>(T.Inputs);
    OutputsInfo = const_cast<uint8_t*>(T.Outputs);
    InputEventBusInfo = const_cast<uint8_t*>(T.InputEventBuses);
    OutputEventBusInfo = const_cast<uint8_t*>(T.OutputEventBuses);
    return true;
}

// Returns null when unconnected or when no message is to be had. The caller owns the result: the
// senders here either pass it to SendMessage with true and do not touch it again, or pass false,
// read the reply from the same message and release it themselves.
TBridgeMessage* TWrapperBridge::NewCommand(uint32_t Command, uint32_t Flags)
{
    if (!IsConnected())
        return nullptr;
    TBridgeMessage* Msg = RequestMessage(0);
    if (!Msg)
        return nullptr;
    Msg->SetCommand(Command);
    Msg->SetFlags(Flags);
    return Msg;
}

void TWrapperBridge::Post(uint32_t Command, uint32_t Flags, int64_t P0, int64_t P1)
{
    if (TBridgeMessage* Msg = NewCommand(Command, Flags)) {
        Msg->SetParam(0, P0);
        Msg->SetParam(1, P1);
        SendMessage(0, Msg, true);
    }
}

bool TWrapperBridge::Send_LoadPlugin(const TAudioPluginInfo& Info, const TAudioProps& Props)
{
    using namespace BridgeLoadPluginInfo;
    if (!IsConnected())
        return false;
    const int32_t Count = Info.PluginList ? Info.PluginList->Count() : 0;
    ResizeShareIfNecessary(BridgeShareLoad, SizeFor(Count), false);
    // LoadInfo is looked at only after the resize, which can replace the mapping. The size is
    // checked again because the resize may not have succeeded.
    if (!LoadInfo || GetShareBlockSize(BridgeShareLoad) < SizeFor(Count))
        return false;
    uint8_t* L = LoadInfo;
    // This share also carries saved plugin states, so leftovers must not show up in fields that
    // are not written below.
    std::memset(L, 0, size_t(SizeFor(Count)));
    PutLE32(L + KindAt, uint32_t(Info.Kind));
    WriteBridgeText(L + NameAt, BridgeLongNameLen, Utf8ToUtf16(AudioPluginText(Info.Name)));
    WriteBridgeText(L + FilenameAt, BridgeLongNameLen, Utf8ToUtf16(AudioPluginText(Info.Filename)));
    WriteBridgeGUID(L + GUIDAt, Info.GUID);
    PutLE32(L + FlagsAt, uint32_t(Info.Flags));
    PutLE32(L + VSTPluginIDAt, Info.VSTPluginID);
    TBridgeProcessProps P;
    P.SampleRate = uint32_t(Props.SampleRate);
    P.BlockSize = uint32_t(Props.BlockSize);
    P.Tempo = Props.Tempo;
    P.StepsPerBar = uint32_t(Props.TimeSig.StepsPerBar);
    P.StepsPerBeat = uint32_t(Props.TimeSig.StepsPerBeat);
    P.PPQ = uint32_t(Props.TimeSig.PPQ);
    WriteBridgeProcessProps(L + ProcessPropsAt, P);
    WriteBridgeText(L + HostVendorNameAt, BridgeMidNameLen, u"Quorvane");
    WriteBridgeText(L + HostProductNameAt, BridgeMidNameLen, u"Brivo Wrapper");
    PutLE32(L + ShellPluginCountAt, uint32_t(Count));
    for (int32_t I = 0; I < Count; ++I)
        WriteBridgeShellEntry(L + ShellPluginsAt + I * EntrySize, *Info.PluginList->GetItems(I));
    TBridgeMessage* Msg = NewCommand(bcLoadPlugin, WaitGUI);
    if (!Msg)
        return false;
    // The reply comes back in the same message; a first parameter of 1 means the plugin was
    // loaded.
    const bool Loaded = SendMessage(0, Msg, false) && Msg->Param(0) == 1;
    Msg->Release();
    // The peer describes the new plugin in the info share, so the table positions have to be
    // worked out again from the new counts.
    if (!Loaded || !RetrieveDataPointers())
        return false;
    return !Info.PluginList || ReadShellPlugins(*Info.PluginList);
}

bool TWrapperBridge::ReadShellPlugins(TShellPluginInfoList& List)
{
    using namespace BridgeLoadPluginInfo;
    const uint8_t* L = LoadInfo;
    const int64_t Size = GetShareBlockSize(BridgeShareLoad);
    if (!L || Size < BridgeLoadPluginInfo::Size)
        return false;
    const int64_t Count = GetLE32(L + ShellPluginCountAt);
    // The count is read from the share and checked before List is cleared, so a count that does
    // not fit leaves the caller's list as it was.
    if (SizeFor(Count) > Size) {
        LogProtocolError("shell list of " + std::to_string(Count) + " entries, share 6 holds " + std::to_string(Size) +
                         " bytes");
        return false;
    }
    List.Clear();
    for (int64_t I = 0; I < Count; ++I)
        ReadBridgeShellEntry(L + ShellPluginsAt + I * EntrySize, List);
    return true;
}

void TWrapperBridge::Send_UnloadPlugin() { Post(bcUnloadPlugin, WaitGUI); }

void TWrapperBridge::Send_OpenEditor(int64_t SetParentHandle, int64_t SetFlags, int32_t SetLeft, int32_t SetTop)
{
    if (!IsConnected() || !PluginInfo)
        return;
    using namespace BridgePluginInfo;
    // The handle and position are in place before the command goes out, so the peer finds them
    // when it handles it.
    PutLE64(PluginInfo + EditorParentHandleAt, uint64_t(SetParentHandle));
    // The bridge program moves an external editor's position while the host reads it.
    std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(PluginInfo + EditorPosLeftAt)).store(SetLeft);
    std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(PluginInfo + EditorPosTopAt)).store(SetTop);
    Post(bcOpenEditor, WaitGUI, SetParentHandle, SetFlags);
}

void TWrapperBridge::Send_CloseEditor()
{
    // A program that is gone keeps its last editor values in share 3.
    if (!IsConnected() || !PluginInfo)
        return;
    Post(bcCloseEditor, WaitGUI);
    using namespace BridgePluginInfo;
    PutLE64(PluginInfo + EditorParentHandleAt, 0);
    std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(PluginInfo + EditorPosLeftAt)).store(0);
    std::atomic_ref<int32_t>(*reinterpret_cast<int32_t*>(PluginInfo + EditorPosTopAt)).store(0);
}

void TWrapperBridge::Send_ShowEditor(int64_t How) { Post(bcShowEditor, WaitGUI, How); }

// Returns the number of state bytes the peer left in the load share, where SaveState points. 0
// stands for an empty state as well as for a failed call.
int64_t TWrapperBridge::Send_SaveState(int64_t Kind)
{
    TBridgeMessage* Msg = NewCommand(bcSaveState, WaitGUI);
    if (!Msg)
        return 0;
    Msg->SetParam(0, Kind);
    const bool Ok = SendMessage(0, Msg, false);
    const int64_t Size = Ok ? Msg->Param(0) : 0;
    Msg->Release();
    // Read after the reply, because the peer may have resized the share to fit the state. A reply
    // of 70000 with 65536 bytes held is logged and answered with 0.
    const int64_t Held = GetShareBlockSize(BridgeShareLoad);
    if (Size < 0 || Size > Held) {
        LogProtocolError("state of " + std::to_string(Size) + " bytes, share 6 holds " + std::to_string(Held));
        return 0;
    }
    return Size;
}

// The state must already lie in the load share; only its kind and size travel in the message.
void TWrapperBridge::Send_LoadState(int64_t Kind, int64_t Size)
{
    if (Size < 0 || Size > GetShareBlockSize(BridgeShareLoad))
        return;
    Post(bcLoadState, WaitGUI, Kind, Size);
}

// The casts rely on WrapperShares creating this share as a TBridgeWrapperProcessShare, whose
// writer is a single-message pipe. Null also covers a pipe that has no events yet.
TSingleMessagePipe* TWrapperBridge::ProcessPipe() const
{
    auto* S = static_cast<TBridgeMessageShare*>(Share(BridgeShareProcessCall));
    auto* Pipe = S ? static_cast<TSingleMessagePipe*>(S->Writer.get()) : nullptr;
    return Pipe && Pipe->Events ? Pipe : nullptr;
}

// Needs a non-null ProcessPipe, which Send_Process checks first. A Timeout of 0 returns false
// without looking at the event; PollProcessAck can pick the acknowledgement up later.
bool TWrapperBridge::WaitProcessAck(uint32_t Timeout)
{
    TSingleMessagePipe* Pipe = ProcessPipe();
    const uint32_t Started = Now();
    // In slices, so that a peer that dies or goes silent releases the audio thread.
    for (;;) {
        const uint32_t Passed = Now() - Started;
        if (Timeout != INFINITE && Passed >= Timeout)
            return false;
        // The last slice is cut to the time left: with a Timeout of 250 and 200 passed, it waits
        // for 50 at most.
        const uint32_t Slice = Timeout == INFINITE ? BridgeWaitSlice : std::min(Timeout - Passed, BridgeWaitSlice);
        const uint32_t Woken = Pipe->Events->Wait(Slice);
        if (Woken == WAIT_OBJECT_0)
            return true;
        if (Woken != WAIT_TIMEOUT || !IsConnected() || IsPeerSilent())
            return false;
    }
}

bool TWrapperBridge::Send_Process(uint32_t Timeout)
{
    TSingleMessagePipe* Pipe = ProcessPipe();
    if (!IsConnected() || !Pipe)
        return false;
    // An acknowledgement that came after the last call gave up belongs to that block.
    Pipe->Events->Wait(0);
    // On the stack: the audio thread sends this, and a pooled message could allocate.
    uint8_t Msg[BridgeHeader::Size] = {};
    PutLE32(Msg + BridgeHeader::CommandAt, bcProcess);
    // A positive result ends the call at once; otherwise the acknowledgement is awaited in slices.
    if (Pipe->Write(Msg, BridgeHeader::Size, 0) > 0)
        return true;
    return WaitProcessAck(Timeout);
}

bool TWrapperBridge::PollProcessAck()
{
    TSingleMessagePipe* Pipe = ProcessPipe();
    return Pipe && Pipe->Events->Wait(0) == WAIT_OBJECT_0;
}

void TWrapperBridge::WakeProcessCall()
{
    if (TSingleMessagePipe* Pipe = ProcessPipe())
        Pipe->BeforeClose();
}

void TWrapperBridge::Send_SetActive(bool IsActive, const TBridgeProcessProps& Info)
{
    TBridgeMessage* Msg = NewCommand(bcSetActive, WaitGUI);
    if (!Msg)
        return;
    Msg->SetParam(0, IsActive ? 1 : 0);
    // The properties travel in the message's data block. Deactivating sends default values, so the
    // block is filled either way.
    WriteBridgeProcessProps(Msg->FDataPtr, IsActive ? Info : TBridgeProcessProps{});
    SendMessage(0, Msg, true);
}

void TWrapperBridge::Send_Invalidate() { Post(bcInvalidate, 0); }
void TWrapperBridge::Send_UpdateInfo(int64_t Flags) { Post(bcUpdateInfo, bmfWantReply, Flags); }
void TWrapperBridge::Send_Flush() { Post(bcFlush, bmfWantReply); }
void TWrapperBridge::Send_SetPreset(int64_t Index) { Post(bcSetPreset, WaitGUI, Index); }

void TWrapperBridge::Send_SetPresetName(int64_t Index, const std::u16string& Name)
{
    TBridgeMessage* Msg = NewCommand(bcSetPresetName, WaitGUI);
    if (!Msg)
        return;
    Msg->SetParam(0, Index);
    Msg->SetAsString(Name);
    SendMessage(0, Msg, true);
}

void TWrapperBridge::Send_SetParamValue(int64_t Index, float Value, int64_t Flags)
{
    TBridgeMessage* Msg = NewCommand(bcSetParamValue, WaitGUI);
    if (!Msg)
        return;
    Msg->SetParam(0, Index);
    // The float travels as its bit pattern, not as a rounded number, and is sign-extended to 64
    // bits: 1.0 becomes 1065353216 and -1.0 becomes -1082130432. The receiver has to take the low
    // 32 bits.
    Msg->SetParam(1, int64_t(int32_t(FloatToBits(Value))));
    Msg->SetParam(2, Flags);
    SendMessage(0, Msg, true);
}

bool TWrapperBridge::Send_MouseWheel(int64_t Delta)
{
    TBridgeMessage* Msg = NewCommand(bcMouseWheel, WaitGUI);
    if (!Msg)
        return false;
    Msg->SetParam(0, Delta);
    const bool Used = SendMessage(0, Msg, false) && Msg->Param(0) == 1;
    Msg->Release();
    return Used;
}

void TWrapperBridge::Send_ProcessingDisabled(int64_t Reason) { Post(bcProcessingDisabled, 0, Reason); }

int64_t TWrapperBridge::Send_VendorSpecific(int64_t Param1, int64_t Param2, int64_t Param3, int64_t Param4)
{
    if (!IsConnected())
        return 0;
    const bool Moves = Param1 == BridgeVendorReadValues || Param1 == BridgeVendorWriteValues;
    // For the two value-moving requests Param3 is the address of the caller's array in this
    // process and Param2 its length in 32-bit values. The values themselves cross through the
    // various share.
    auto* Values = reinterpret_cast<uint32_t*>(intptr_t(Param3));
    if (Moves) {
        // Bounding the count first keeps Param2 * 4 from overflowing. A null array is accepted
        // only for a count of 0. 1000 values need 4000 bytes, more than the share's initial 1024,
        // so it is grown below.
        if (Param2 < 0 || Param2 > BridgeMaxShareSize / 4 || (Param2 > 0 && !Values))
            return 0;
        ResizeShareIfNecessary(BridgeShareVarious, Param2 * 4, false);
        if (!VariousData || GetShareBlockSize(BridgeShareVarious) < Param2 * 4)
            return 0;
        if (Param1 == BridgeVendorWriteValues)
            for (int64_t I = 0; I < Param2; ++I)
                PutLE32(VariousData + 4 * I, Values[I]);
    }
    TBridgeMessage* Msg = NewCommand(bcVendorSpecific, WaitGUI);
    if (!Msg)
        return 0;
    Msg->SetParam(0, Param1);
    Msg->SetParam(1, Param2);
    Msg->SetParam(2, Param3);
    Msg->SetParam(3, Param4);
    const bool Ok = SendMessage(0, Msg, false);
    const int64_t Result = Ok ? Msg->Param(0) : 0;
    Msg->Release();
    // The peer may have grown share 7 meanwhile; it never shrinks.
    if (Ok && Param1 == BridgeVendorReadValues && VariousData && GetShareBlockSize(BridgeShareVarious) >= Param2 * 4)
        for (int64_t I = 0; I < Param2; ++I)
            Values[I] = GetLE32(VariousData + 4 * I);
    return Result;
}

// First points into the process share itself, not to a copy, so it holds only until the share is
// remapped or its contents are rewritten.
bool TWrapperBridge::GetOutputEvents(const uint8_t*& First, uint32_t& Count)
{
    if (FindBridgeOutputEvents(ProcessData, GetShareBlockSize(BridgeShareProcess), First, Count))
        return true;
    LogProtocolError("output events outside share 5");
    return false;
}

std::unique_ptr<TInterProcessPipe> TBridgeWrapperProcessShare::CreateReaderPipe()
{
    return std::make_unique<TSingleMessageReader>(false);
}

std::unique_ptr<TInterProcessPipe> TBridgeWrapperProcessShare::CreateWriterPipe()
{
    return std::make_unique<TSingleMessageWriter>();
}

std::unique_ptr<TBridgeShareThread> TBridgeWrapperProcessShare::CreateReaderThread()
{
    return std::make_unique<TBridgeWrapperProcessThread>(this);
}

std::unique_ptr<TBridgeShareThread> TBridgeWrapperProcessShare::CreateProcessingThread()
{
    // No second thread: the process thread handles each call itself, without a handover in
    // between.
    return nullptr;
}

TBridgeWrapperProcessThread::~TBridgeWrapperProcessThread()
{
    TBridgeWrapperProcessThread::StopNow();
}

void TBridgeWrapperProcessThread::StopNow()
{
    Terminate();
    if (Share->Reader)
        Share->Reader->BeforeClose();
    WaitFor();
}

void TBridgeWrapperProcessThread::Execute()
{
    Share->FillPool();
    // One message serves all calls. It can be reused because ReceiveMessage has returned before
    // the next read overwrites it.
    TBridgeMessage* Msg = Share->RequestMessage(false);
    bool Failed = false;
    while (!Terminated()) {
        const int64_t Got = Share->Reader->Read(Msg->FData, Msg->FSize, INFINITE);
        if (Terminated())
            break;
        if (Got <= 0)
            continue;
        if (!Failed) {
            try {
                Bridge().ReceiveMessage(Share->Index, *Msg);
            } catch (const std::exception& E) {
                // After an exception the handler is not called again, but the loop keeps reading
                // and finishing calls, so the peer still gets its answers. The peer is told once
                // that processing is disabled.
                Failed = true;
                Bridge().DoLog(std::string("EXCEPTION (TBridgeWrapperProcessThread): ") + E.what(), true, false,
                               false);
                if (auto* Wrapper = dynamic_cast<TWrapperBridge*>(&Bridge()))
                    Wrapper->Send_ProcessingDisabled(0);
            }
        }
        // Comes after the handler, since it marks the message as done; it is also reached when the
        // handler threw or was skipped.
        Share->Reader->ReadFinished();
    }
    Msg->Release();
    Share->FreePool();
}
