#pragma once
// The base of every MIDI port object: its controller type, kind, name and port number.
#include <cstdint>
#include <string>

enum TMIDIDeviceType : int32_t { MDT_Internal, MDT_QVRemote, MDT_MIDI, MDT_OSC };

constexpr int32_t FirstCtrlType = -2;
constexpr int32_t LastCtrlType = 56;
// -1: no script.
constexpr int32_t NoCtrlType = -1;

class TMIDIDevice {
public:
    virtual ~TMIDIDevice() = default;
    virtual void SetCtrlType(int32_t Value) { FCtrlType = Value; }
    int32_t CtrlType() const { return FCtrlType; }
    // Types outside the table read as its nearest end.
    const char* GetCtrlTypeName() const;

    TMIDIDeviceType DeviceType = MDT_MIDI;
    std::string Name;
    int32_t PortNum = -1;  // pairs inputs with outputs and addresses outputs; -1 none
    bool DeviceOpen = false;

protected:
    int32_t FCtrlType = NoCtrlType;
};

const char* CtrlTypeName(int32_t Type);
// "^^works as generic controller^", "^^(supports feedback)^" or nothing.
const char* CtrlTypeInfo(int32_t Type);
