/*
 * Selects a system MIDI output by number, name or technology, keeps a copy of its capabilities,
 * then opens it and sends to it. Selection throws while the port is open, because Open uses the
 * stored device number and the copied fields must describe the port in use. Sending while closed
 * does nothing. Send results are kept in FError, while a failed Open leaves its text in
 * ErrorString.
 */
#include "engine/midi/MIDIOutput.h"

#include "platform/win/CodePage.h"

const char* const OutPortTechNames[8] = {"None",           "MIDI hardware port",    "Synthesizer",
                                         "Square wave synthesizer", "FM Synthesizer", "Microsoft MIDI Mapper",
                                         "Hardware synthesizer",    "Software synthesizer"};

std::function<void(const std::string& Line)> MIDIOutDebugLog;

std::string OutPortTechName(int32_t Technology)
{
    return Technology >= 0 && Technology < 8 ? OutPortTechNames[Technology] : std::string();
}

TMidiOutput::TMidiOutput() : FNumdevs(uint16_t(MIDIOutCount())) {}

TMidiOutput::~TMidiOutput()
{
    Close();
}

bool TMidiOutput::ReadCaps(int32_t Device, TMIDIPortCaps& Caps, bool Raise)
{
    const MMRESULT Result = MIDIOutCaps(Device, Caps);
    // A raised failure leaves FError as it was; otherwise the code is stored there, and a good
    // read clears it to 0.
    if (Result != MMSYSERR_NOERROR && Raise)
        throw EMIDIOutputError(GetErrorText(Result));
    FError = uint16_t(Result);
    return Result == MMSYSERR_NOERROR;
}

void TMidiOutput::Take(int32_t Device, const TMIDIPortCaps& Caps)
{
    FDeviceID = Device;
    // SetProductName cuts and converts the names the same way before comparing, so a name read
    // from here finds its device again.
    FProductName = UnicodeToAnsi(Caps.Name.substr(0, 32));
    FDriverVersion = Caps.DriverVersion;
    FTechnology = OutPortTech(Caps.Technology);
    FVoices = Caps.Voices;
    FNotes = Caps.Notes;
    FChannelMask = Caps.ChannelMask;
    FSupport = Caps.Support;
}

void TMidiOutput::SetDeviceID(int32_t Value)
{
    if (FState == mosOpen)
        throw EMIDIOutputError("Change to DeviceID while device was open");
    // The mapper, -1, is let through ahead of the range check: with two outputs, -1, 0 and 1 are
    // accepted.
    if (Value != MIDI_MAPPER && (Value < 0 || uint32_t(Value) >= MIDIOutCount()))
        throw EMIDIOutputError("Invalid device ID");
    TMIDIPortCaps Caps;
    // A failed read does not stop the selection: the device number is still taken and the code
    // stays in FError.
    ReadCaps(Value, Caps, false);
    Take(Value, Caps);
}

void TMidiOutput::SetProductName(const std::string& Value)
{
    if (FState == mosOpen)
        throw EMIDIOutputError("Change to ProductName while device was open");
    // The search begins at the mapper and the first match wins. Without a match the earlier
    // selection stays, and no error is raised.
    for (int32_t I = MIDI_MAPPER, N = int32_t(MIDIOutCount()); I < N; ++I) {
        TMIDIPortCaps Caps;
        ReadCaps(I, Caps, true);
        if (UnicodeToAnsi(Caps.Name.substr(0, 32)) == Value) {
            Take(I, Caps);
            return;
        }
    }
}

void TMidiOutput::SetTechnology(OutPortTech Value)
{
    if (FState == mosOpen)
        throw EMIDIOutputError("Change to Product Technology while device was open");
    for (int32_t I = MIDI_MAPPER, N = int32_t(MIDIOutCount()); I < N; ++I) {
        TMIDIPortCaps Caps;
        ReadCaps(I, Caps, true);
        if (OutPortTech(Caps.Technology) == Value) {
            Take(I, Caps);
            return;
        }
    }
}

int32_t TMidiOutput::Open()
{
    try {
        const MMRESULT Result = TMIDIOut::Open(FDeviceID, FMIDIHandle);
        // Callers get 0 for success, the platform's code for a refused open, or 1 for an
        // exception, which sets no ErrorString.
        if (Result != MMSYSERR_NOERROR) {
            ErrorString = GetErrorText(Result);
            return int32_t(Result);
        }
        FState = mosOpen;
        return 0;
    } catch (...) {
        return 1;
    }
}

int32_t TMidiOutput::Close()
{
    int32_t Result = 0;
    try {
        // Resetting an empty handle does nothing, so the destructor may call this after an
        // explicit Close.
        FMIDIHandle.reset();
    } catch (...) {
        Result = 1;
    }
    FState = mosClosed;
    return Result;
}

void TMidiOutput::PutShort_Packed(uint32_t Msg)
{
    // The state becomes mosOpen only after a successful open, so this test also keeps an empty
    // handle from being used.
    if (FState == mosOpen)
        FError = uint16_t(FMIDIHandle->ShortMsg(Msg));
}

void TMidiOutput::PutLong(const uint8_t* TheSysex, size_t msgLength)
{
    // Tested before the state, so an oversized block is logged even while the port is closed.
    if (msgLength > 0xFFFF) {
        if (MIDIOutDebugLog)
            MIDIOutDebugLog("MIDI: a SysEx block of " + std::to_string(msgLength) + " bytes to " + FProductName +
                            " not sent (65535 at most)");
        return;
    }
    // The platform has sent the block when LongMsg returns: nothing of it stays to free.
    if (FState == mosOpen)
        FError = uint16_t(FMIDIHandle->LongMsg(TheSysex, msgLength));
}

std::string TMidiOutput::GetErrorText(MMRESULT Code)
{
    std::string Text;
    if (!MIDIErrorText(Code, Text))
        return "Specified error number is out of range";
    return Text;
}
