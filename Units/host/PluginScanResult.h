#pragma once
// One scanned plugin, as the probes, the scanner, the database files, the locator and the plugin
// lists pass it on, and the short texts plugins are labelled with. A plugin has up to five files,
// one per slot: native; VST 32-bit and 64-bit; VST3 32-bit and 64-bit. Each file keeps beside it
// its name stripped of folder, extension and bit-size suffix, by which results of one plugin are
// matched.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Units/base/FuzzyState.h"
#include "platform/win/WinTypes.h"

enum TPluginScanResultFlag : uint8_t {
    srfWasVerified = 1 << 0, // loaded and asked
    srfError = 1 << 1,
    srfSkipped = 1 << 2, // only with srfError
    srfIsCombined = 1 << 3,
    srfPrevious = 1 << 4, // taken from the database instead of scanned again
    srf64Bit = 1 << 5,
};
using TPluginScanResultFlags = uint8_t;

enum TGeneratePresetFilenameKind { pfkEffect, pfkGenerator };

inline bool IsVSTClass(int32_t PlugClass) { return PlugClass == 0 || PlugClass == 4; }
inline bool IsVST3Class(int32_t PlugClass) { return PlugClass == 7 || PlugClass == 8; }
inline bool IsNativeClass(int32_t PlugClass) { return PlugClass == 2 || PlugClass == 3; }

constexpr int32_t PluginFileSlotCount = 5;
// The slot of a class and bitness, -1 for classes without files here (DirectX and unknown).
int32_t PluginFileSlot(int32_t PlugClass, bool Is64Bit);

// Folder, name and extension, the name without a trailing bit-size word such as "_x64",
// " (64bit)" or "32" (letter case ignored, kept in what remains); unchanged when it has none.
std::u16string StripBitSizeSuffix(const std::u16string& FileName);

std::u16string PlugClassLongLabel(int32_t PlugClass);  // "VST (gen)"; empty for unknown classes
std::u16string PlugClassShortLabel(int32_t PlugClass); // "VSTi"

struct TPluginScanResult {
    std::u16string FPluginFilenames[PluginFileSlotCount];
    std::u16string FStrippedPluginFilenames[PluginFileSlotCount];
    std::u16string Name;
    int8_t PlugClass = -1;
    int8_t NumInputs = -1;
    int8_t NumOutputs = -1;
    TPluginScanResultFlags Flags = 0;
    int32_t Magic = 0; // VST2 ID
    TGUID GUID;        // VST3 class ID
    std::u16string Category;
    std::u16string PresetFilename;
    std::u16string VendorName;

    bool Has(TPluginScanResultFlag Flag) const { return Flags & Flag; }

    // Every field reset, Name the file's name, then the file in its slot.
    void Init(const std::u16string& FileName, bool Is64Bit, int32_t BaseClass);
    void WritePluginFilename(const std::u16string& FileName, int32_t AClass, bool Is64Bit, bool IgnoreIfNotEmpty);
    std::u16string ReadPluginFilename(int32_t AClass, bool Is64Bit) const;
    std::u16string ReadStrippedPluginFilename(int32_t AClass, bool Is64Bit) const;
    void CopyPluginFilenameFrom(const TPluginScanResult& Source, int32_t AClass, bool Is64Bit, bool IgnoreIfNotEmpty);
    // Slots 0 to 4, empty ones too, until Stop is set.
    void ForEachPluginFilename(const std::function<void(int32_t Slot, const std::u16string& FileName, bool& Stop)>& Callback) const;

    TFuzzyState Is64Bit() const;
    bool IsDefinitelyEffect() const;
    bool IsDefinitelyGenerator() const;
    std::u16string StatusToString(const std::u16string& Default) const;
    // "VST+VST3" (or "VST + VST3"), "Effect" or "Synth", "32+64"; "?" for type and bits when
    // the result was never verified and has no native file.
    void ToStrings(std::u16string& FormatText, std::u16string& TypeText, std::u16string& BitsText,
                   bool NoSpaceForPlus) const;
    // The preset's path in the installed database's category and format folder; the preset
    // path itself when it lies in no plugin database.
    std::u16string GetPresetFilenameAs(TGeneratePresetFilenameKind Kind) const;
};

class TPreviouslyScannedFile {
public:
    std::vector<TPluginScanResult> ScanResults;
    bool StillExists = false; // met again during this scan
    bool WasProcessed = false; // its results were handed to this scan

    void Reset();
    // Appends copies of the results, once.
    void AddToScanResults(std::vector<TPluginScanResult>& Results);
};
