/*
 * Wraps RtMidi's input and output as backend ports. An open picks the first RtMidi port whose name
 * matches; errors arrive through a callback that writes them to the port's FError, where opening
 * and sending look for their result. Constructors can still throw, and Opened turns that into the
 * same null result with a text.
 */
#include "platform/midi/RtMidiPorts.h"

#include <vector>

namespace {

// RtMidi reports through this rather than printing or throwing once a port exists.
void KeepError(RtMidiError::Type, const std::string& Text, void* Into)
{
    *static_cast<std::string*>(Into) = Text;
}

template <typename TRtMidi>
bool OpenMatching(TRtMidi& Port, const TRtMidiNameMatch& Matches, const char* OwnPortName, std::string& Error)
{
    const unsigned Count = Port.getPortCount();
    for (unsigned I = 0; I < Count; ++I)
        if (Matches(Port.getPortName(I))) {
            // Drops what the search may have left, so a text found afterwards comes from openPort.
            // KeepError ignores the kind of error, so a warning fails the open too.
            Error.clear();
            Port.openPort(I, OwnPortName);
            return Error.empty() && Port.isPortOpen();
        }
    Error = "the port is gone";
    return false;
}

class TRtMidiInput final : public TMIDIBackendInput {
public:
    TRtMidiInput(RtMidi::Api Api, const std::string& ClientName, TMIDIBackendSink& Sink)
        : FPort(Api, ClientName), FSink(Sink)
    {
        FPort.setErrorCallback(KeepError, &FError);
    }
    ~TRtMidiInput() override { FPort.closePort(); }

    bool Open(const TRtMidiNameMatch& Matches, std::string& Error)
    {
        // RtMidi leaves out SysEx, timing and active sensing unless told otherwise.
        FPort.ignoreTypes(false, false, false);
        // Set before the port opens, so no message goes into RtMidi's own queue instead.
        FPort.setCallback(Deliver, &FSink);
        const bool Opened = OpenMatching(FPort, Matches, "in", FError);
        Error = FError;
        return Opened;
    }

private:
    // RtMidi's time difference is not used: the receiving port stamps messages by its own clock.
    static void Deliver(double, std::vector<unsigned char>* Message, void* Sink)
    {
        if (Message && !Message->empty())
            static_cast<TMIDIBackendSink*>(Sink)->Received(Message->data(), Message->size());
    }
    // Declared before FPort and so destroyed after it: the error callback holds its address.
    std::string FError;
    RtMidiIn FPort;
    TMIDIBackendSink& FSink;
};

class TRtMidiOutput final : public TMIDIBackendOutput {
public:
    TRtMidiOutput(RtMidi::Api Api, const std::string& ClientName) : FPort(Api, ClientName)
    {
        FPort.setErrorCallback(KeepError, &FError);
    }
    ~TRtMidiOutput() override { FPort.closePort(); }

    bool Open(const TRtMidiNameMatch& Matches, std::string& Error)
    {
        const bool Opened = OpenMatching(FPort, Matches, "out", FError);
        Error = FError;
        return Opened;
    }

    bool Send(const uint8_t* Bytes, size_t Length, std::string& Error) override
    {
        // sendMessage returns nothing, so an FError still empty afterwards is the sign of success.
        FError.clear();
        FPort.sendMessage(Bytes, Length);
        Error = FError;
        return Error.empty();
    }

private:
    std::string FError;
    RtMidiOut FPort;
};

template <typename TPort, typename... TArgs>
std::unique_ptr<TPort> Opened(const TRtMidiNameMatch& Matches, std::string& Error, TArgs&&... Args)
{
    // The constructor creates the RtMidi object before it sets the error callback, so errors there
    // come as exceptions.
    try {
        auto Port = std::make_unique<TPort>(std::forward<TArgs>(Args)...);
        if (Port->Open(Matches, Error))
            return Port;
    } catch (const RtMidiError& E) {
        Error = E.getMessage();
    }
    return nullptr;
}

} // namespace

std::unique_ptr<TMIDIBackendInput> OpenRtMidiInput(RtMidi::Api Api, const std::string& ClientName,
                                                   const TRtMidiNameMatch& Matches, TMIDIBackendSink& Sink,
                                                   std::string& Error)
{
    return Opened<TRtMidiInput>(Matches, Error, Api, ClientName, Sink);
}

std::unique_ptr<TMIDIBackendOutput> OpenRtMidiOutput(RtMidi::Api Api, const std::string& ClientName,
                                                     const TRtMidiNameMatch& Matches, std::string& Error)
{
    return Opened<TRtMidiOutput>(Matches, Error, Api, ClientName);
}
