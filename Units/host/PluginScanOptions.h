#pragma once
// The options of a plugin scan, as bits of one number (the stored and passed-on form).
#include <cstdint>

enum TScanOption : uint32_t {
    soNoLoadScannerExe = 1 << 0, // never hand a verifying scan to the plugin manager program
    soVerify = 1 << 1,           // load and ask each plugin
    soStorePresets = 1 << 2,
    soThreadedScan = 1 << 3,
    soRescanExisting = 1 << 4,
    soPreventPopups = 1 << 5,
    soRescanFailed = 1 << 6,
    soCombinePlugins = 1 << 7,
    soCombineVST2And3 = 1 << 8,
};
using TScanOptions = uint32_t;
