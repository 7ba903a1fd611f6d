/*
 * Presents one backend's ports as numbered, named lists and carries messages to and from them,
 * with one process-wide state behind the calls. A count call takes a fresh list; caps and open
 * calls index into the kept one, and an open looks the name up again among the ports present now.
 * Input goes from the backend's thread straight to the caller's proc. Output is sent on the
 * calling thread or put into the port's ring, which one sender thread empties.
 */
#include "platform/midi/MIDIPorts.h"

#include "platform/midi/MIDIMessages.h"
#include "platform/midi/MIDIRelay.h"
#include "platform/midi/MIDIWorker.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

constexpr const char* OwnClientName = "Velvona";
// With its tag byte and header such a message takes 65540 bytes of a port's ring, so the 262144
// bytes there hold three of them and refuse a fourth.
constexpr size_t LongestLongMessage = 65535;

void LogToStandardError(const std::string& Line)
{
    std::fprintf(stderr, "%s\n", Line.c_str());
}

struct TListed {
    std::vector<TMIDIBackendPort> Ports;
    std::vector<TMIDINamedPort> Inputs, Outputs;
};

// The functions here take Lock and OutputsLock one after the other, not nested: the sender thread
// holds the second for as long as its sends last, and listing must not wait for that.
struct TMIDISystem {
    std::mutex Lock;  // everything below but the outputs
    std::unique_ptr<TMIDIBackend> Backend;
    // Tells a backend that failed to start from one not started yet; a failure stands until
    // UseMIDIBackend clears it.
    bool Tried = false;
    bool Started = false;
    TMIDIPortAliases Aliases;
    TListed Listed;
    bool EverListed = false;
    // Atomic, as ports count themselves out, the change callback reads the window and any thread
    // may log without taking Lock.
    std::atomic<int32_t> OpenPorts{0};
    std::atomic<HWND> ChangeWindow{nullptr};
    std::atomic<void (*)(const std::string&)> Log{LogToStandardError};

    std::mutex OutputsLock;  // the sender thread holds it while it sends
    std::vector<TMIDIOut*> Outputs;
    std::unique_ptr<TMIDIWorker> Sender;
};

// Kept to the end of the process: the backends' threads may outlive static destruction.
TMIDISystem& System()
{
    static TMIDISystem* S = new TMIDISystem;
    return *S;
}

void Log(const std::string& Line)
{
    System().Log.load()(Line);
}

// With the system's lock held.
TMIDIBackend* StartedBackend(TMIDISystem& S)
{
    if (!S.Tried) {
        S.Tried = true;
        PrepareMessageRelay();
        if (!S.Backend)
            S.Backend = MakeAlsaMIDIBackend(OwnClientName);
        // May come while a listing holds the lock, so it reads only the atomic window and leaves
        // the posting to the relay thread.
        S.Backend->OnPortsChanged = [] {
            if (HWND Wnd = System().ChangeWindow.load())
                RelayPostMessage(Wnd, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
        };
        std::string Error;
        S.Started = S.Backend->Start(Error);
        if (!S.Started)
            Log("MIDI: no ports: " + Error);
    }
    return S.Started ? S.Backend.get() : nullptr;
}

TListed ListNow(TMIDISystem& S)
{
    TListed L;
    if (TMIDIBackend* B = StartedBackend(S))
        L.Ports = B->Ports();
    L.Inputs = NameMIDIPorts(L.Ports, true, S.Aliases);
    L.Outputs = NameMIDIPorts(L.Ports, false, S.Aliases);
    return L;
}

// With the system's lock held. Lists only when nothing is kept yet, so indexes keep their meaning
// between count calls.
const TListed& Listed(TMIDISystem& S)
{
    if (!S.EverListed) {
        S.Listed = ListNow(S);
        S.EverListed = true;
    }
    return S.Listed;
}

// The port that bears the listed name now: the list may have changed since it was read.
const TMIDIBackendPort* FindAgain(const std::u16string& Name, bool Inputs, TListed& Now)
{
    for (const TMIDINamedPort& P : Inputs ? Now.Inputs : Now.Outputs)
        if (P.Name == Name)
            return &Now.Ports[P.Port];
    return nullptr;
}

std::string Hex(uint32_t Value)
{
    char Text[16];
    std::snprintf(Text, sizeof Text, "%06X", Value);
    return Text;
}

} // namespace

uint32_t MIDIInCount()
{
    TMIDISystem& S = System();
    std::lock_guard Hold(S.Lock);
    S.Listed = ListNow(S);
    S.EverListed = true;
    return uint32_t(S.Listed.Inputs.size());
}

uint32_t MIDIOutCount()
{
    TMIDISystem& S = System();
    std::lock_guard Hold(S.Lock);
    S.Listed = ListNow(S);
    S.EverListed = true;
    return uint32_t(S.Listed.Outputs.size());
}

MMRESULT MIDIInCaps(uint32_t Index, TMIDIPortCaps& Caps)
{
    TMIDISystem& S = System();
    std::lock_guard Hold(S.Lock);
    const TListed& L = Listed(S);
    if (Index >= L.Inputs.size())
        return MMSYSERR_BADDEVICEID;
    Caps = {};
    Caps.Name = L.Inputs[Index].Name;
    return MMSYSERR_NOERROR;
}

// The mapper's -1 is answered before the range check. A bad index still clears Caps, where
// MIDIInCaps leaves it alone.
MMRESULT MIDIOutCaps(int32_t Index, TMIDIPortCaps& Caps)
{
    TMIDISystem& S = System();
    std::lock_guard Hold(S.Lock);
    const TListed& L = Listed(S);
    Caps = {};
    Caps.ChannelMask = 0xFFFF;
    if (Index == MIDI_MAPPER) {
        Caps.Name = u"Microsoft MIDI Mapper";
        Caps.Technology = MOD_MAPPER;
        return MMSYSERR_NOERROR;
    }
    if (Index < 0 || size_t(Index) >= L.Outputs.size())
        return MMSYSERR_BADDEVICEID;
    Caps.Name = L.Outputs[size_t(Index)].Name;
    Caps.Technology = L.Ports[L.Outputs[size_t(Index)].Port].Technology;
    return MMSYSERR_NOERROR;
}

bool MIDIErrorText(MMRESULT Code, std::string& Text)
{
    switch (Code) {
    case MMSYSERR_NOERROR: Text = "The command completed successfully."; return true;
    case MMSYSERR_ERROR: Text = "The MIDI system reported an error."; return true;
    case MMSYSERR_BADDEVICEID: Text = "There is no MIDI port with this number."; return true;
    case MMSYSERR_NOTENABLED: Text = "The MIDI system is not running."; return true;
    case MMSYSERR_ALLOCATED: Text = "The MIDI port could not be opened: it may be in use."; return true;
    case MMSYSERR_NODRIVER: Text = "There is no MIDI system to reach."; return true;
    case MMSYSERR_INVALPARAM: Text = "The MIDI message is not valid."; return true;
    case MIDIERR_NOTREADY: Text = "The MIDI port is busy; try again later."; return true;
    case MIDIERR_NODEVICE: Text = "The MIDI port is no longer there; it may have been unplugged."; return true;
    default: return false;
    }
}

// Throws while a port is open, because that port belongs to the old backend. The next listing
// starts the new one; after null, StartedBackend makes the ALSA backend then.
void UseMIDIBackend(std::unique_ptr<TMIDIBackend> Backend)
{
    TMIDISystem& S = System();
    std::lock_guard Hold(S.Lock);
    if (S.OpenPorts.load() > 0)
        throw std::logic_error("MIDI backend changed while a port is open");
    S.Backend = std::move(Backend);
    S.Tried = S.Started = S.EverListed = false;
    S.Listed = {};
}

void SetMIDIPortAliases(TMIDIPortAliases Aliases)
{
    TMIDISystem& S = System();
    std::lock_guard Hold(S.Lock);
    S.Aliases = std::move(Aliases);
}

void SetMIDIDeviceChangeWindow(HWND Wnd)
{
    System().ChangeWindow = Wnd;
}

// The function can be called with either of the system's locks held, so it must not list ports or
// open or close an output, which would lock again.
void SetMIDILog(void (*LogLine)(const std::string& Line))
{
    System().Log = LogLine ? LogLine : LogToStandardError;
}

TMIDIIn::TMIDIIn(TMIDIInProc Proc, void* Instance) : FProc(Proc), FInstance(Instance)
{
    ++System().OpenPorts;
}

TMIDIOut::TMIDIOut()
{
    ++System().OpenPorts;
}

// The index gives a name in the kept list, and the name a port in a fresh one, so a port that
// moved in the order is still found. The kept list is not replaced, so the caller's other indexes
// stay valid.
MMRESULT TMIDIIn::Open(uint32_t Index, TMIDIInProc Proc, void* Instance, std::unique_ptr<TMIDIIn>& Port)
{
    Port.reset();
    TMIDISystem& S = System();
    std::lock_guard Hold(S.Lock);
    const TListed& L = Listed(S);
    if (Index >= L.Inputs.size())
        return MMSYSERR_BADDEVICEID;
    TListed Now = ListNow(S);
    const TMIDIBackendPort* Found = FindAgain(L.Inputs[Index].Name, true, Now);
    if (!Found)
        return MIDIERR_NODEVICE;
    std::unique_ptr<TMIDIIn> In(new TMIDIIn(Proc, Instance));
    std::string Error;
    // The sink is handed over before Start, so Received ignores what comes until then.
    In->FInput = S.Backend->OpenInput(*Found, *In, Error);
    if (!In->FInput) {
        Log("MIDI: input " + Found->Client + " not opened: " + Error);
        return MMSYSERR_ALLOCATED;
    }
    Port = std::move(In);
    return MMSYSERR_NOERROR;
}

// The count drops only after the input is closed, so UseMIDIBackend cannot replace the backend
// under a port still closing.
TMIDIIn::~TMIDIIn()
{
    FStarted = false;
    FInput.reset();
    --System().OpenPorts;
}

MMRESULT TMIDIIn::Start()
{
    FStarted = true;
    return MMSYSERR_NOERROR;
}

MMRESULT TMIDIIn::Stop()
{
    FStarted = false;
    return MMSYSERR_NOERROR;
}

void TMIDIIn::Received(const uint8_t* Bytes, size_t Length) noexcept
{
    // The acquire load pairs with the store in Start: what the caller set up before Start is
    // visible to the proc.
    if (!FStarted.load(std::memory_order_acquire) || Length == 0)
        return;
    if (Bytes[0] == 0xF0)
        FProc(FInstance, Clock(), 0xF0, Bytes, Length);
    else if (KeptOnInput(Bytes[0]))
        FProc(FInstance, Clock(), PackShortMessage(Bytes, Length), nullptr, 0);
}

// The mapper skips the backend and keeps FOutput null, yet it joins the outputs, so its queue is
// emptied like the others.
MMRESULT TMIDIOut::Open(int32_t Index, std::unique_ptr<TMIDIOut>& Port)
{
    Port.reset();
    TMIDISystem& S = System();
    // Declared outside the lock's block: when an open fails, Lock is released before the
    // destructor runs and takes OutputsLock.
    std::unique_ptr<TMIDIOut> Out(new TMIDIOut);
    if (Index != MIDI_MAPPER) {
        std::lock_guard Hold(S.Lock);
        const TListed& L = Listed(S);
        if (Index < 0 || size_t(Index) >= L.Outputs.size())
            return MMSYSERR_BADDEVICEID;
        TListed Now = ListNow(S);
        const TMIDIBackendPort* Found = FindAgain(L.Outputs[size_t(Index)].Name, false, Now);
        if (!Found)
            return MIDIERR_NODEVICE;
        std::string Error;
        Out->FOutput = S.Backend->OpenOutput(*Found, Error);
        if (!Out->FOutput) {
            Log("MIDI: output " + Found->Client + " not opened: " + Error);
            return MMSYSERR_ALLOCATED;
        }
    }
    {
        std::lock_guard Hold(S.OutputsLock);
        // Made with the first output and then kept. It exists before Open hands out a port, so the
        // queue calls use it without a lock.
        if (!S.Sender)
            S.Sender = std::make_unique<TMIDIWorker>([&S] {
                std::lock_guard Sending(S.OutputsLock);
                for (TMIDIOut* O : S.Outputs)
                    O->SendQueued();
            });
        S.Outputs.push_back(Out.get());
    }
    Port = std::move(Out);
    return MMSYSERR_NOERROR;
}

// Leaves the list first: the ring allows one reader, and once the sender thread can no longer
// reach this port, the rest can be drained here. Only then is the output closed.
TMIDIOut::~TMIDIOut()
{
    TMIDISystem& S = System();
    {
        std::lock_guard Hold(S.OutputsLock);
        if (const auto It = std::find(S.Outputs.begin(), S.Outputs.end(), this); It != S.Outputs.end())
            S.Outputs.erase(It);
    }
    SendQueued();
    FOutput.reset();
    --S.OpenPorts;
}

// The sender thread and direct callers can meet here, so FLock guards an output that does not take
// many senders at once.
MMRESULT TMIDIOut::Send(const uint8_t* Bytes, size_t Length)
{
    if (!FOutput)
        return MMSYSERR_NOERROR;
    std::string Error;
    bool Sent;
    if (FOutput->TakesManySenders()) {
        Sent = FOutput->Send(Bytes, Length, Error);
    } else {
        TPICriticalSectionLock Hold(FLock);
        Sent = FOutput->Send(Bytes, Length, Error);
    }
    if (Sent)
        return MMSYSERR_NOERROR;
    Log("MIDI: message not sent: " + Error);
    return MIDIERR_NOTREADY;
}

// The status is the low byte: 0x403C90 becomes 90 3C 40. A length of zero means there is no status
// byte.
MMRESULT TMIDIOut::ShortMsg(uint32_t Packed)
{
    const size_t Length = ShortMessageLength(Packed);
    if (Length == 0) {
        Log("MIDI: short message " + Hex(Packed & 0xFFFFFF) + " dropped: no status byte");
        return MMSYSERR_INVALPARAM;
    }
    const uint8_t Bytes[3] = {uint8_t(Packed), uint8_t(Packed >> 8), uint8_t(Packed >> 16)};
    return Send(Bytes, Length);
}

MMRESULT TMIDIOut::LongMsg(const uint8_t* Bytes, size_t Length)
{
    if (Length == 0 || Length > LongestLongMessage)
        return MMSYSERR_INVALPARAM;
    return Send(Bytes, Length);
}

namespace {
constexpr uint8_t QueuedShort = 'S';
constexpr uint8_t QueuedLong = 'L';
} // namespace

bool TMIDIOut::QueueShortMsg(uint32_t Packed) noexcept
{
    if (!FQueue.Push(&QueuedShort, 1, &Packed, sizeof Packed)) {
        ++FDropped;
        return false;
    }
    System().Sender->Wake();
    return true;
}

bool TMIDIOut::QueueLongMsg(const uint8_t* Bytes, size_t Length) noexcept
{
    if (Length == 0 || Length > LongestLongMessage || !FQueue.Push(&QueuedLong, 1, Bytes, Length)) {
        ++FDropped;
        return false;
    }
    System().Sender->Wake();
    return true;
}

// Each record is taken off whether or not its send succeeded: a failure is logged, but neither
// tried again nor counted in Dropped, which covers only messages refused by the queue calls.
void TMIDIOut::SendQueued()
{
    FQueue.Drain([this](const uint8_t* Record, size_t Length) {
        if (Record[0] == QueuedShort) {
            uint32_t Packed;
            // The tag puts the value one byte past a word boundary, so it is copied rather than
            // read in place.
            std::memcpy(&Packed, Record + 1, sizeof Packed);
            ShortMsg(Packed);
        } else {
            LongMsg(Record + 1, Length - 1);
        }
        return true;
    });
}
