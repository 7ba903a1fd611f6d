#pragma once
// The classes of the VST3 test modules and the exports that count ModuleEntry and ModuleExit,
// shared with their tests.
#include <cstdint>

#include "platform/vst/VST3Intf.h"

struct TTestClass {
    TGUID ID;
    const char* Category;
    const char* Name;
    const char* SubCategories;
};

inline constexpr TTestClass FxClass = {{0x5A1E0001, 0x0001, 0x4E00, {0x80, 1, 2, 3, 4, 5, 6, 7}}, kVstAudioEffectClass, "Fx Tester", "Fx"};
inline constexpr TTestClass InstrumentClass = {{0x5A1E0002, 0x0002, 0x4E00, {0x80, 1, 2, 3, 4, 5, 6, 8}}, kVstAudioEffectClass, "Fx Instrument Tester", "Fx|Instrument"};
inline constexpr TTestClass ControllerClass = {{0x5A1E0003, 0x0003, 0x4E00, {0x80, 1, 2, 3, 4, 5, 6, 9}}, kVstComponentControllerClass, "Tester Controller", ""};

// How often the loaded module's ModuleEntry and ModuleExit ran.
extern "C" {
using TestModuleCountProc = int32_t (*)();
}
inline constexpr char kTestModuleEntryCountName[] = "TestModuleEntryCount";
inline constexpr char kTestModuleExitCountName[] = "TestModuleExitCount";

// The fake's module (PLUG_SIDES): where ModuleExit also counts, the answers its sides give
// (TFakeConfig), the recorder of their calls, how many of them are alive, and how many notes
// and parameter points their processors were handed.
inline constexpr char kTestVST3SetExitCounterName[] = "TestVST3SetExitCounter";
inline constexpr char kTestVST3ConfigureName[] = "TestVST3Configure";
inline constexpr char kTestVST3SetRecorderName[] = "TestVST3SetRecorder";
inline constexpr char kTestVST3AliveObjectsName[] = "TestVST3AliveObjects";
inline constexpr char kTestVST3ProcessedItemsName[] = "TestVST3ProcessedItems";
