#pragma once
// The VST3 module interface as far as this host uses it: the base interface, the plugin factory
// and its second version with sub-categories, the module's exports, and the result codes and
// interface IDs. Methods are virtual in the order below, which fixes the vtable slots plugins
// are built against; the in-tree test modules are built from this same header.
#include <cstdint>

#include "platform/vst/ClassID.h"

using tresult = int32_t;
using FIDString = const char*; // points at a TUID

// The Windows build's codes.
constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kNoInterface = tresult(0x80004002u);
constexpr tresult kNotImplemented = tresult(0x80004001u);
constexpr tresult kInvalidArgument = tresult(0x80070057u);
constexpr tresult kNotInitialized = tresult(0x8000FFFFu);
constexpr tresult kInternalError = tresult(0x80004005u);

class FUnknown {
public:
    virtual tresult queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32_t addRef() = 0;
    virtual uint32_t release() = 0;

protected:
    ~FUnknown() = default;
};

struct PFactoryInfo {
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};

struct PClassInfo {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};

struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128]; // "|"-separated, such as "Fx|Instrument"
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t countClasses() = 0;
    virtual tresult getClassInfo(int32_t index, PClassInfo* info) = 0;
    virtual tresult createInstance(FIDString cid, FIDString iid, void** obj) = 0;

protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32_t index, PClassInfo2* info) = 0;

protected:
    ~IPluginFactory2() = default;
};

// The category of the classes a host processes audio with; controllers and others are skipped.
inline constexpr char kVstAudioEffectClass[] = "Audio Module Class";
inline constexpr char kVstComponentControllerClass[] = "Component Controller Class";
constexpr int32_t kManyInstances = 0x7FFFFFFF;

// The interface IDs, as GUIDs; GUIDToTUID gives the bytes that queryInterface compares.
inline constexpr TGUID IID_FUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr TGUID IID_IPluginFactory = {0x7A4D811C, 0x5211, 0x4A1F, {0xAE, 0xD9, 0xD2, 0xEE, 0x0B, 0x43, 0xBF, 0x9F}};
inline constexpr TGUID IID_IPluginFactory2 = {0x0007B650, 0xF24B, 0x4C0B, {0xA4, 0x64, 0xED, 0xB9, 0xF0, 0x0B, 0x2A, 0xBB}};

// The exports of a module (X.vst3/Contents/x86_64-linux/X.so). ModuleEntry and ModuleExit play
// the part of the Windows module's "InitDll" and "ExitDll"; ModuleEntry gets the library's handle.
extern "C" {
using GetFactoryProc = IPluginFactory* (*)();
using ModuleEntryProc = bool (*)(void* handle);
using ModuleExitProc = bool (*)();
}
inline constexpr char kGetPluginFactoryName[] = "GetPluginFactory";
inline constexpr char kModuleEntryName[] = "ModuleEntry";
inline constexpr char kModuleExitName[] = "ModuleExit";

static_assert(sizeof(PFactoryInfo) == 452);
static_assert(sizeof(PClassInfo) == 116);
static_assert(sizeof(PClassInfo2) == 440);
