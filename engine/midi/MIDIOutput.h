#pragma once
// One open system MIDI output: short messages and SysEx blocks on the platform's port.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/midi/MIDIPorts.h"
#include "platform/vcl/SysUtils.h"

class EMIDIOutputError : public Exception { using Exception::Exception; };

enum MIDIOutputState : int32_t { mosOpen, mosClosed };

enum OutPortTech : int32_t { opt_None, opt_MidiPort, opt_Synth, opt_SQSynth, opt_FMSynth, opt_Mapper, opt_WaveTable, opt_SWSynth };

extern const char* const OutPortTechNames[8];
// Empty above the last technology.
std::string OutPortTechName(int32_t Technology);

// The blocks the engine refuses go to the debug log through it; unset, they go nowhere.
extern std::function<void(const std::string& Line)> MIDIOutDebugLog;

class TMidiOutput {
public:
    TMidiOutput();
    ~TMidiOutput();
    TMidiOutput(const TMidiOutput&) = delete;
    TMidiOutput& operator=(const TMidiOutput&) = delete;

    int32_t Open();
    int32_t Close();
    void PutShort_Packed(uint32_t Msg);
    // Blocks above 65,535 bytes are refused: their length would not fit the length field.
    void PutLong(const uint8_t* TheSysex, size_t msgLength);

    static std::string GetErrorText(MMRESULT Code);

    void SetDeviceID(int32_t Value);
    int32_t DeviceID() const { return FDeviceID; }
    void SetProductName(const std::string& Value);
    void SetTechnology(OutPortTech Value);
    const std::string& ProductName() const { return FProductName; }
    OutPortTech Technology() const { return FTechnology; }
    TMIDIOut* MIDIHandle() const { return FMIDIHandle.get(); }
    uint32_t DriverVersion() const { return FDriverVersion; }
    uint16_t Voices() const { return FVoices; }
    uint16_t Notes() const { return FNotes; }
    uint16_t ChannelMask() const { return FChannelMask; }
    uint32_t Support() const { return FSupport; }
    uint16_t Error() const { return FError; }
    uint16_t Numdevs() const { return FNumdevs; }
    MIDIOutputState State() const { return FState; }

    std::function<void(TMidiOutput& Sender)> OnMIDIOutput;  // never fired
    std::string ErrorString;

private:
    bool ReadCaps(int32_t Device, TMIDIPortCaps& Caps, bool Raise);
    void Take(int32_t Device, const TMIDIPortCaps& Caps);

    int32_t FDeviceID = 0;
    std::unique_ptr<TMIDIOut> FMIDIHandle;
    MIDIOutputState FState = mosClosed;
    uint16_t FError = 0;
    uint32_t FDriverVersion = 0;
    std::string FProductName;
    OutPortTech FTechnology = opt_None;
    uint16_t FVoices = 0, FNotes = 0, FChannelMask = 0;
    uint32_t FSupport = 0;
    uint16_t FNumdevs = 0;
};
