#pragma once
// Instrument definitions of the mobile edition: ".INI" text files and ".INSTR" binary files
// found under a folder, keyed by the numeric id that a song's tracks name.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Units/base/AbcString.h"

class TVNMobileSample {
public:
    // A note name (C5, a4, c#3) as a key number, C5 giving 48; 36 for anything else.
    static uint8_t StringToKey(const std::u16string& Text);

    std::string Filename;
    std::string Name;
    uint8_t Key = 0;
    float Gain = 0;
    uint8_t LoKey = 0;
    uint8_t HiKey = 0;
    bool Sustain = false;
    float SustainFade = 0;
    uint32_t SustainInPoint = 0;
    uint32_t SustainInTrigger = 0;
    uint32_t SustainOutTrigger = 0;
};

class TVNMobileInstrument {
public:
    // Each sets Valid; a file that cannot be read raises, leaving the instrument invalid.
    void LoadFromIniFile(const std::u16string& FileName);
    void LoadFromInstrFile(const std::u16string& FileName);
    // The same from a file's bytes; the file names stay as they are.
    void LoadFromIniBytes(const std::vector<uint8_t>& Bytes);
    void LoadFromInstrBytes(const std::vector<uint8_t>& Bytes);
    void ClearSamples() { Samples.clear(); }

    bool Valid = false;
    std::string Filename; // without folder and extension
    std::string FilePath; // with a trailing separator
    uint32_t ID = 0;
    uint8_t Kind = 0;
    uint16_t Category = 0;
    uint16_t SortOrder = 0;
    std::string Name;
    float Gain = 0;
    float Attack = 0;
    float Release = 0;
    uint8_t LoKey = 0;
    uint8_t HiKey = 0;
    bool MultiTimbral = false;
    uint8_t SampleKeyMode = 0;
    uint8_t MidiEquivalent = 0;
    std::vector<std::unique_ptr<TVNMobileSample>> Samples;

private:
    void SetFileNames(const std::u16string& FileName);
};

class TVNMobileInstrumentList {
public:
    TVNMobileInstrumentList() : FItems(false, false) {}
    ~TVNMobileInstrumentList() { Clear(); }
    TVNMobileInstrumentList(const TVNMobileInstrumentList&) = delete;
    TVNMobileInstrumentList& operator=(const TVNMobileInstrumentList&) = delete;

    // Every definition under Root (sub-folders too); of two files with one id the later in path
    // order wins.
    void LoadFromPath(const std::u16string& Root, bool DontClear);
    int32_t IndexOfID(uint32_t ID) const;
    TVNMobileInstrument* ItemFromID(uint32_t ID) const;
    TVNMobileInstrument* Items(int32_t Index) const;
    int32_t Count() const { return FItems.Count(); }
    void Clear();

    static std::u16string KeyOfID(uint32_t ID); // 42 gives "00042"

private:
    TAbcStringlist FItems; // owns its objects
};
