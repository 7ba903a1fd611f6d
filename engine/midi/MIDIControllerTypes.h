#pragma once
// The controller types: which a port's name belongs to, their default port numbers, and the
// script class each type's input device is an object of.
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

class TMIDIInDevice;

// Upper-cased (a..z), tested in a fixed order; a later match overrides an earlier one. 0: none.
int32_t DetectCtrlType(const std::string& PortName);
// -1: none.
int32_t GetDefaultCtrlPort(int32_t CtrlType);
// The first type whose name equals Text but for letter case; -1 when none.
int32_t FindCtrlTypeByName(const std::string& Text);

struct TMIDIInDeviceClass {
    const std::type_info& Type;
    std::unique_ptr<TMIDIInDevice> (*Make)();
};
// A type without a script of its own is a plain input.
const TMIDIInDeviceClass& GetCtrlTypeClass(int32_t CtrlType);

// The device again when it is of its type's class; else an object of that class with its
// fields, open port and pairing, the old object freed without closing anything.
std::unique_ptr<TMIDIInDevice> ChangeDeviceClass(std::unique_ptr<TMIDIInDevice> Device);
