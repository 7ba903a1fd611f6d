#pragma once
// One generic link: a controller (port, MIDI channel, control) drives a parameter of a kind of
// window (the mixer, the focused channel or plugin, the bass synth, a global control) rather
// than of one object of the project.
#include <cstdint>
#include <string>

#include "engine/midi/RemoteControl.h"
#include "platform/vcl/System.h"

class TFormulaEval;

enum TGenericMidiLinkKind : int32_t {
    gmlPort = 0,     // from a port's user file
    gmlCtrlType = 1, // from a controller type's built-in file
};

// What a link's window identifier says its parameter is.
constexpr int32_t gmwMixer = 0;
constexpr int32_t gmwMainForm = 1; // read as gmwGlobal
constexpr int32_t gmwChannel = 2;
constexpr int32_t gmwGenerator = 3;
constexpr int32_t gmwEffect = 4;
constexpr int32_t gmwBassSynth = 5;
constexpr int32_t gmwSpecial = 6;
constexpr int32_t gmwGlobal = 7;

// Controller ids in 64 bits: a built-in link of a controller that is not connected has port
// AbsentCtrlPort, whose 32-bit id would wrap onto port 24's.
using TGenericLinkID = int64_t;
constexpr TGenericLinkID NoGenericLinkID = 0x7FFFFFFF;
constexpr int32_t AbsentCtrlPort = -1000;

TGenericLinkID MakeGenericLinkID(int32_t Port, int32_t Channel, int32_t Control);
int32_t GenericLinkPort(TGenericLinkID ID);
int32_t GenericLinkChannel(TGenericLinkID ID);
int32_t GenericLinkControl(TGenericLinkID ID);
// Port and channel together: the id without its control.
inline int64_t GenericLinkPortChannel(TGenericLinkID ID) { return ID >> 16; }

class TGenericMidiLink : public TObject {
public:
    TGenericMidiLink() = default;
    ~TGenericMidiLink() override;
    TGenericMidiLink(const TGenericMidiLink&) = delete;
    TGenericMidiLink& operator=(const TGenericMidiLink&) = delete;

    const std::u16string& WindowName() const { return FWindowName; }
    void SetWindowName(const std::u16string& Value);

    TGenericMidiLinkKind Kind = gmlPort;
    TGenericLinkID ID = NoGenericLinkID;
    std::u16string WindowNameLower;
    int32_t WindowParameter = -1;
    int32_t WindowIdentifier = -1;
    int32_t CtrlType = -1;
    TFormulaEval* MapFormulaEval = nullptr; // owned share; nullptr: values pass unchanged
    bool UseSmoothing = false;
    int32_t SmoothSpeed = DefaultSmoothSpeed;

    // A controller that is not connected has no port its messages could come from.
    bool HasPort() const { return GenericLinkPort(ID) >= -1; }
    // Same target, kind, id and formula (its text compared without letter case).
    bool SameAs(const TGenericMidiLink& Other) const;

private:
    std::u16string FWindowName;
};
