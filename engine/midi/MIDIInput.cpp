#include "engine/midi/MIDIInput.h"

#include <algorithm>

#include "Units/base/WindowTools.h"
#include "platform/midi/MIDIRelay.h"
#include "platform/win/CodePage.h"
#include "platform/win/Messages.h"

TMIDIInput::TMIDIInput()
{
    FNumdevs = int32_t(MIDIInCount());
    if (FNumdevs > 0)
        SetDeviceID(0);
    FHandle = AllocateHWnd([this](HWND, UINT Msg, WPARAM, LPARAM) { return WndProc(Msg); });
    FState = misClosed;
}

TMIDIInput::~TMIDIInput()
{
    if (FMIDIHandle)
        Close();
    DeallocateHWnd(FHandle);
}

void TMIDIInput::SetDeviceID(int32_t Value)
{
    if (FState == misOpen)
        throw EMIDIInputError("Change to DeviceID while device was open");
    if (Value < 0 || uint32_t(Value) >= MIDIInCount())
        throw EMIDIInputError("Invalid device ID");
    FDeviceID = Value;
    TMIDIPortCaps Caps;
    FError = int32_t(MIDIInCaps(uint32_t(Value), Caps));
    FProductName = UnicodeToAnsi(Caps.Name);
    FDriverVersion = Caps.DriverVersion;
    FMID = Caps.MID;
    FPID = Caps.PID;
}

void TMIDIInput::SetProductName(const std::string& Value)
{
    if (FState == misOpen)
        throw EMIDIInputError("Change to ProductName while device was open");
    for (uint32_t I = 0, N = MIDIInCount(); I < N; ++I) {
        TMIDIPortCaps Caps;
        if (MIDIInCaps(I, Caps) == MMSYSERR_NOERROR && UnicodeToAnsi(Caps.Name) == Value) {
            FProductName = Value;
            SetDeviceID(int32_t(I));
            return;
        }
    }
}

int32_t TMIDIInput::Open()
{
    try {
        Close();
        PrepareMessageRelay();
        const MMRESULT Result = TMIDIIn::Open(uint32_t(FDeviceID), MIDIInProc, this, FMIDIHandle);
        if (Result != MMSYSERR_NOERROR) {
            ErrorString = GetErrorText(Result);
            return int32_t(Result);
        }
        AllocBuffers();
        FState = misOpen;
        return 0;
    } catch (...) {
        return 1;
    }
}

int32_t TMIDIInput::Close()
{
    int32_t Result = 1;
    if (FState == misOpen) {
        FState = misClosed;
        try {
            // No callback runs once the port is gone, so the ring and buffers may go.
            FMIDIHandle.reset();
            FreeBuffers();
            DiscardMessages(MIDIDataMsg, MIDIOverflowMsg, FHandle);
            Result = 0;
        } catch (...) {
            Result = 1;
        }
    }
    FMIDIHandle.reset();
    return Result;
}

int32_t TMIDIInput::Start()
{
    return FState == misOpen && FMIDIHandle ? int32_t(FMIDIHandle->Start()) : 1;
}

int32_t TMIDIInput::Stop()
{
    return FState == misOpen && FMIDIHandle ? int32_t(FMIDIHandle->Stop()) : 1;
}

std::string TMIDIInput::GetErrorText(MMRESULT Code)
{
    std::string Text;
    if (!MIDIErrorText(Code, Text))
        return "Specified error number is out of range";
    return Text;
}

void TMIDIInput::AllocBuffers()
{
    FreeBuffers();
    if (!FMIDIHandle)
        return;
    EventFIFO.assign(size_t(EventBufferCount), TMIDIInItem{});
    EventRead = 0;
    EventWrite = 0;
    FQueued.assign(size_t(SysExBufferCount) + 1, nullptr);
    for (int32_t I = 0; I < SysExBufferCount; ++I) {
        SysExBuffers.push_back(std::make_unique<TMIDISysExBuffer>());
        FQueued[size_t(I)] = SysExBuffers.back().get();
    }
    FQueuedRead = 0;
    FQueuedWrite = SysExBufferCount;
}

void TMIDIInput::FreeBuffers()
{
    EventFIFO.clear();
    EventRead = 0;
    EventWrite = 0;
    FQueued.clear();
    FQueuedRead = 0;
    FQueuedWrite = 0;
    SysExBuffers.clear();
}

void TMIDIInput::PostInputMessage()
{
    MIDIDataMsgSent = true;
    RelayPostMessage(FHandle, MIDIDataMsg, 0, 0);
}

namespace {

constexpr int32_t NextSlot(int32_t At)
{
    return At + 1 == TMIDIInput::EventBufferCount ? 0 : At + 1;
}

} // namespace

// Inlined: the driver's callback is one short function per message.
[[gnu::always_inline]] inline bool TMIDIInput::RingFull()
{
    const int32_t Next = NextSlot(EventWrite.load(std::memory_order_relaxed));
    if (Next != EventRead.load(std::memory_order_acquire))
        return false;
    Overflowed();
    return true;
}

void TMIDIInput::Overflowed()
{
    if (!MIDIOFMsgSent.exchange(true))
        RelayPostMessage(FHandle, MIDIOverflowMsg, 0, 0);
}

// Only the reader frees slots, so a slot RingFull found free stays free.
[[gnu::always_inline]] inline void TMIDIInput::Push(uint32_t Time, uint32_t Data, TMIDISysExBuffer* SysEx)
{
    const int32_t Write = EventWrite.load(std::memory_order_relaxed);
    TMIDIInItem& Item = EventFIFO[size_t(Write)];
    Item.TimeStamp = Time;
    Item.Data = Data;
    Item.SysExHdr = SysEx;
    if (MIDIInputCallback)
        MIDIInputCallback(Item);
    // Sequentially consistent, like the GUI thread's lowering of the flag and its second look
    // at the ring: else this side may read the flag still raised while that side does not yet
    // see the event, and the event waits for the next one.
    EventWrite.store(NextSlot(Write), std::memory_order_seq_cst);
    if (!MIDIDataMsgSent.load())
        PostInputMessage();
}

[[gnu::always_inline]] inline void TMIDIInput::Received(uint32_t Time, uint32_t Data, const uint8_t* SysEx, size_t Length)
{
    if (EventFIFO.empty())
        return;
    if (Data == 0xF0)
        ReceivedSysEx(Time, SysEx, Length);
    else if (!RingFull())
        Push(Time, Data, nullptr);
}

void TMIDIInput::MIDIInProc(void* Instance, uint32_t Time, uint32_t Data, const uint8_t* SysEx, size_t Length)
{
    static_cast<TMIDIInput*>(Instance)->Received(Time, Data, SysEx, Length);
}

// Out of line: the short messages' path stays small.
[[gnu::noinline]] void TMIDIInput::ReceivedSysEx(uint32_t Time, const uint8_t* SysEx, size_t Length)
{
    // Each piece takes a queued buffer and a slot; a piece the ring has no slot for leaves its
    // buffer queued, so losses never shrink the pool.
    size_t Done = 0;
    do {
        const int32_t Read = FQueuedRead.load(std::memory_order_relaxed);
        if (Read == FQueuedWrite.load(std::memory_order_acquire)) {
            Overflowed();
            return;
        }
        if (RingFull())
            return;
        TMIDISysExBuffer* Buffer = FQueued[size_t(Read)];
        FQueuedRead.store(Read + 1 == int32_t(FQueued.size()) ? 0 : Read + 1, std::memory_order_release);
        const size_t Piece = std::min(Length - Done, size_t(SysExBufferSize));
        std::copy_n(SysEx + Done, Piece, Buffer->Data);
        Buffer->Recorded = uint32_t(Piece);
        Push(Time, 0xF0, Buffer);
        Done += Piece;
    } while (Done < Length);
}

LRESULT TMIDIInput::WndProc(UINT Msg)
{
    if (Msg == MIDIDataMsg) {
        if (OnMIDIInput)
            OnMIDIInput(*this);
        MIDIDataMsgSent = false;
        // An event published after the handler's last read but before the flag fell would
        // wait for the next one without this.
        if (EventRead.load() != EventWrite.load() && !MIDIDataMsgSent.load())
            PostInputMessage();
    } else if (Msg == MIDIOverflowMsg) {
        if (OnMIDIOverflow)
            OnMIDIOverflow(*this);
        MIDIOFMsgSent = false;
    }
    return 0;
}

bool TMIDIInput::GetMIDIEvent(TMIDIInEvent& Event)
{
    const int32_t Read = EventRead.load(std::memory_order_relaxed);
    if (Read == EventWrite.load(std::memory_order_acquire))
        return false;
    TMIDIInItem& Item = EventFIFO[size_t(Read)];
    Event.TimeStamp = Item.TimeStamp;
    Event.Data = Item.Data;
    if (Item.SysExHdr)
        TakeSysEx(Item, Event);
    else
        Event.SysEx.clear();
    EventRead.store(NextSlot(Read), std::memory_order_release);
    return true;
}

// Copies the piece and hands its buffer back to the driver's side.
[[gnu::noinline]] void TMIDIInput::TakeSysEx(TMIDIInItem& Item, TMIDIInEvent& Event)
{
    TMIDISysExBuffer* Buffer = Item.SysExHdr;
    Event.SysEx.assign(Buffer->Data, Buffer->Data + Buffer->Recorded);
    const int32_t Write = FQueuedWrite.load(std::memory_order_relaxed);
    FQueued[size_t(Write)] = Buffer;
    FQueuedWrite.store(Write + 1 == int32_t(FQueued.size()) ? 0 : Write + 1, std::memory_order_release);
    Item.SysExHdr = nullptr;
}
