#include "Units/audio/SmpLoader_AIFF.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFrameOps.h"
#include "Units/audio/WAVRegionCheck.h"
#include "Units/audio/WAVRegionOrder.h"
#include "Units/base/Rounding.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileMapping.h"
#include "platform/win/LargePages.h"

namespace {

bool IsID(const uint8_t* p, const char (&ID)[5]) { return std::memcmp(p, ID, 4) == 0; }

int32_t ToPosition(uint32_t Position) { return int32_t(std::min<uint32_t>(Position, MaxInt)); }

// A marker as the file holds it, read where it is in the file's view.
int16_t MarkerID(const uint8_t* Marker) { return int16_t(GetBE16(Marker)); }
int32_t MarkerPosition(const uint8_t* Marker) { return ToPosition(GetBE32(Marker + 2)); }
std::string_view MarkerName(const uint8_t* Marker) { return {reinterpret_cast<const char*>(Marker + 7), Marker[6]}; }

struct TAIFFInfo {
    bool HasCOMM = false, IsAIFC = false;
    uint8_t COMM[24] = {};
    const uint8_t* Sound = nullptr; // the first "SSND" data after its offset
    uint64_t SoundBytes = 0;
    bool HasSSND = false;
    std::string Name;
    bool HasName = false;
    bool HasINST = false;
    uint8_t INST[20] = {};
    bool HasBasc = false;
    uint8_t Basc[18] = {};
    bool HasTrns = false;
    std::vector<const uint8_t*> Markers; // in file order
    std::vector<uint32_t> Transients;
    // For the regions, when they are loaded: the markers' order keys (start and place in Markers).
    std::vector<uint64_t> MarkerKeys;
};

// Reads the markers of a "MARK" chunk; false when one runs past the end of the file.
bool ReadMarkers(const uint8_t* p, const uint8_t* FileEnd, bool WithKeys, TAIFFInfo& Info) {
    if (FileEnd - p < 2)
        return false;
    const uint32_t Count = GetBE16(p);
    p += 2;
    const size_t Fitting = std::min<size_t>(Count, size_t(FileEnd - p) / 8);
    Info.Markers.reserve(Info.Markers.size() + Fitting);
    if (WithKeys)
        Info.MarkerKeys.reserve(Info.MarkerKeys.size() + Fitting);
    for (uint32_t i = 0; i < Count; ++i) {
        if (FileEnd - p < 8)
            return false;
        const uint32_t NameLength = p[6];
        const uint32_t Rest = NameLength & 1 ? NameLength - 1 : NameLength;
        if (uint64_t(FileEnd - (p + 8)) < Rest)
            return false;
        if (WithKeys)
            Info.MarkerKeys.push_back(RegionOrderKey(MarkerPosition(p), uint32_t(Info.Markers.size())));
        Info.Markers.push_back(p);
        p += 8 + Rest;
    }
    return true;
}

void ReadTransients(const uint8_t* p, uint64_t Size, std::vector<uint32_t>& Transients) {
    constexpr uint64_t HeaderSize = 76, TransientSize = 24;
    if (Size < HeaderSize)
        return;
    const uint64_t Count = std::min<uint64_t>(GetBE16(p + HeaderSize - 2), (Size - HeaderSize) / TransientSize);
    for (uint64_t i = 0; i < Count; ++i)
        Transients.push_back(GetBE32(p + HeaderSize + i * TransientSize + 4));
}

// Walks the chunks after the form type; a result other than 0 ends the load.
int32_t WalkChunks(const uint8_t* Bytes, uint64_t Size, const TWAVSample& Sample, TAIFFInfo& Info) {
    const uint8_t* FileEnd = Bytes + Size;
    uint64_t Pos = 12;
    while (Pos + 8 <= Size) {
        const uint8_t* Head = Bytes + Pos;
        const uint64_t DataStart = Pos + 8;
        uint64_t ChunkSize = GetBE32(Head + 4);
        const bool FirstSSND = IsID(Head, "SSND") && !Info.HasSSND;
        if (ChunkSize > Size - DataStart) {
            if (!FirstSSND)
                break;
            ChunkSize = Size - DataStart;
        }
        const uint8_t* Data = Bytes + DataStart;
        if (IsID(Head, "COMM")) {
            Info.HasCOMM = true;
            std::memset(Info.COMM, 0, sizeof Info.COMM);
            std::memcpy(Info.COMM, Data, std::min<uint64_t>(ChunkSize, sizeof Info.COMM));
        } else if (FirstSSND) {
            Info.HasSSND = true;
            if (ChunkSize >= 8) {
                const uint64_t Offset = GetBE32(Data);
                if (Offset <= ChunkSize - 8) {
                    Info.Sound = Data + 8 + Offset;
                    Info.SoundBytes = ChunkSize - 8 - Offset;
                }
            }
        } else if (IsID(Head, "NAME")) {
            Info.HasName = true;
            Info.Name.assign(reinterpret_cast<const char*>(Data), ChunkSize);
        } else if (IsID(Head, "INST")) {
            Info.HasINST = true;
            std::memcpy(Info.INST, Data, std::min<uint64_t>(ChunkSize, sizeof Info.INST));
        } else if (IsID(Head, "MARK")) {
            if (!ReadMarkers(Data, FileEnd, Sample.LoadRegions, Info))
                return AIFF_NotAIFF;
        } else if (IsID(Head, "basc")) {
            Info.HasBasc = true;
            std::memcpy(Info.Basc, Data, std::min<uint64_t>(ChunkSize, sizeof Info.Basc));
        } else if (IsID(Head, "trns")) {
            Info.HasTrns = true;
            if (Sample.LoadACIDMarkers)
                ReadTransients(Data, ChunkSize, Info.Transients);
        }
        Pos = DataStart + ChunkSize + (ChunkSize & 1);
    }
    return 0;
}

// Byte order as a template argument: fixed byte positions let the loops vectorise.
template <bool LittleEndian>
void ConvertValues(const uint8_t* p, int32_t Bits, size_t Count, uint8_t* Dest) {
    if (Bits <= 8) {
        auto* Out = reinterpret_cast<float*>(Dest);
        for (size_t i = 0; i < Count; ++i)
            Out[i] = float(int8_t(p[i])) / 127.0f;
    } else if (Bits <= 16) {
        if (LittleEndian)
            std::memcpy(Dest, p, Count * 2);
        else
            BigEndianToInt16(p, reinterpret_cast<int16_t*>(Dest), int64_t(Count));
    } else if (Bits <= 24) {
        auto* Out = reinterpret_cast<float*>(Dest);
        for (size_t i = 0; i < Count; ++i) {
            const uint8_t* v = p + 3 * i;
            Out[i] = float(LittleEndian ? GetLE24S(v) : GetBE24S(v)) * 0x1p-23f;
        }
    } else {
        auto* Out = reinterpret_cast<float*>(Dest);
        for (size_t i = 0; i < Count; ++i) {
            const uint8_t* v = p + 4 * i;
            const uint32_t U = LittleEndian ? GetLE32(v) : GetBE32(v);
            Out[i] = float(int32_t(U)) * 0x1p-31f;
        }
    }
}

void ConvertSound(const uint8_t* p, int32_t Bits, bool LittleEndian, TWAVSample& Sample) {
    const size_t Count = size_t(Sample.Length) * Sample.FNumChans;
    AskForLargePages(Sample.WAVP, size_t(Sample.GetSize()));
    if (LittleEndian)
        ConvertValues<true>(p, Bits, Count, Sample.WAVP);
    else
        ConvertValues<false>(p, Bits, Count, Sample.WAVP);
}

// The markers (but the loop's own) and transients that become regions ending at the next one.
// Places number them in file order: a marker's is its place in Markers, transients follow.
struct TMarkerRegions {
    const TAIFFInfo& Info;
    std::bitset<256> LoopMarkers; // by ID

    bool IsRegion(uint32_t Place) const {
        if (Place >= Info.Markers.size())
            return true;
        const int16_t ID = MarkerID(Info.Markers[Place]);
        return !(ID >= 0 && ID <= 255 && LoopMarkers.test(size_t(ID)));
    }
    std::string_view Name(uint32_t Place) const {
        return Place < Info.Markers.size() ? MarkerName(Info.Markers[Place]) : std::string_view();
    }
    int32_t Start(uint32_t Place) const {
        return Place < Info.Markers.size() ? MarkerPosition(Info.Markers[Place])
                                           : ToPosition(Info.Transients[Place - Info.Markers.size()]);
    }
    uint32_t Count() const { return uint32_t(Info.Markers.size() + Info.Transients.size()); }
};

// Makes the regions in start order, ties in file order, checking each before it is made; false
// as soon as one would not pass. Not inlined into the loader: there its loop lost its registers.
[[gnu::noinline]] bool MakeRegionsInOrder(const TMarkerRegions& Marks, const std::vector<uint64_t>& Keys,
                                          int32_t Length, TWAVRegions& Regions) {
    // Sizes held apart: the names' bytes written below could alias the vectors' own.
    const uint64_t* const Key = Keys.data();
    const size_t KeyCount = Keys.size();
    const uint8_t* const* const Marker = Marks.Info.Markers.data();
    const uint32_t MarkerCount = uint32_t(Marks.Info.Markers.size());
    const bool SkipsLoopMarkers = Marks.LoopMarkers.any();
    // Names are read in the order of starts, all over the file: their places and then the
    // markers themselves are fetched a few regions ahead.
    constexpr size_t Ahead = 32;
    TMarkerRegionCheck Check(Length);
    Regions.reserve(KeyCount);
    for (size_t k = 0; k < KeyCount; ++k) {
        if (k + Ahead < KeyCount)
            if (const uint32_t P = PlaceOfOrderKey(Key[k + Ahead]); P < MarkerCount)
                __builtin_prefetch(&Marker[P]);
        if (k + Ahead / 2 < KeyCount)
            if (const uint32_t P = PlaceOfOrderKey(Key[k + Ahead / 2]); P < MarkerCount)
                __builtin_prefetch(Marker[P]);
        const uint32_t Place = PlaceOfOrderKey(Key[k]);
        if (SkipsLoopMarkers && !Marks.IsRegion(Place))
            continue;
        const int32_t Start = StartOfOrderKey(Key[k]);
        const std::string_view Name = Place < MarkerCount ? MarkerName(Marker[Place]) : std::string_view();
        if (!Check.Passes(Start, Name))
            return false;
        // The new records' lines are fetched ahead too: writing them is most of the work.
        if (Regions.size() + 16 < KeyCount)
            __builtin_prefetch(Regions.data() + Regions.size() + 16, 1);
        Regions.emplace_back(Start, Name);
    }
    return true;
}

// Makes the regions of a sample that has none yet, for the region check; true when they are as
// it leaves them. When it keeps every one, all it does is sort them by start, ties in file
// order: they are made in that order at once and checked as they are made, which spares it
// moving tens of thousands of region records. Otherwise they go in file order, for it to remove
// what it removes. Keys holds the markers' order keys.
bool AddMarkerRegions(TWAVSample& Sample, const TMarkerRegions& Marks, std::vector<uint64_t>& Keys) {
    for (uint32_t Place = uint32_t(Marks.Info.Markers.size()); Place < Marks.Count(); ++Place)
        Keys.push_back(RegionOrderKey(Marks.Start(Place), Place));
    SortRegionOrderKeys(Keys);
    // Made apart from the sample, so that its list is not read back after every record.
    TWAVRegions Regions;
    const bool Passes = MakeRegionsInOrder(Marks, Keys, Sample.Length, Regions);
    if (!Passes) {
        Regions.clear();
        for (uint32_t Place = 0; Place < Marks.Count(); ++Place)
            if (Marks.IsRegion(Place))
                Regions.emplace_back(Marks.Start(Place), Marks.Name(Place));
    }
    Sample.Regions.swap(Regions);
    return Passes;
}

int32_t BuildSample(TAIFFInfo& Info, TWAVSample& Sample) {
    if (!Info.HasCOMM)
        return AIFF_NotAIFF;
    // Uncompressed AIFC data come big-endian ("NONE") or little-endian ("sowt").
    const bool LittleEndian = Info.IsAIFC && IsID(Info.COMM + 18, "sowt");
    if (Info.IsAIFC && !LittleEndian && !IsID(Info.COMM + 18, "NONE"))
        return AIFF_CannotConvert;
    const int32_t Channels = int16_t(GetBE16(Info.COMM));
    const uint32_t Frames = GetBE32(Info.COMM + 2);
    const int32_t Bits = int16_t(GetBE16(Info.COMM + 6));
    const double Rate = ExtendedToDouble(Info.COMM + 8);
    if (Frames == 0)
        return AIFF_NoFrames;
    // Only mono and stereo are played; a rate that rounds to nothing (or is none) cannot play.
    if (Bits < 1 || Bits > 32 || Channels < 1 || Channels > 2 || !(Rate > 0.5 && Rate < 2147483647.0))
        return AIFF_CannotConvert;
    const int32_t BytesPerValue = (Bits + 7) / 8;
    // A file holding fewer frames than it announces loads the frames it holds.
    const uint64_t FramesHeld = Info.SoundBytes / (uint64_t(BytesPerValue) * Channels);
    const uint64_t Length = std::min<uint64_t>(Frames, FramesHeld);
    if (Length == 0)
        return AIFF_NoFrames;

    Sample.SetFormat(TWAVNumChans(Channels), Bits >= 9 && Bits <= 16 ? WF_16I : WF_32F);
    Sample.SetSmpRate(double(Round(Rate)), IP_None);
    if (!Sample.AllocWAVP(int32_t(std::min<uint64_t>(Length, uint64_t(Sample.MaxLength()))), false))
        return AIFF_CannotConvert;

    auto PositionOfMarker = [&](int16_t ID, int32_t Otherwise) {
        for (const uint8_t* M : Info.Markers)
            if (MarkerID(M) == ID)
                return MarkerPosition(M);
        return Otherwise;
    };
    const int16_t LoopBegin = int16_t(GetBE16(Info.INST + 10)), LoopEnd = int16_t(GetBE16(Info.INST + 12));
    Sample.Looped = Info.HasINST && GetBE16(Info.INST + 8) != 0;
    if (Info.HasINST) {
        Sample.MiddleNote = int8_t(Info.INST[0]);
        Sample.FineTune = int8_t(Info.INST[1]);
        Sample.LowNote = int8_t(Info.INST[2]);
        Sample.HighNote = int8_t(Info.INST[3]);
        Sample.LowVel = int8_t(Info.INST[4]);
        Sample.HighVel = int8_t(Info.INST[5]);
        if (Sample.Looped)
            Sample.SetLoopPoints(PositionOfMarker(LoopBegin, 0), PositionOfMarker(LoopEnd, Sample.Length));
    }
    if (Info.HasBasc) {
        Sample.SetNumBeats(GetBE32(Info.Basc + 4));
        Sample.IsTempoGuessed = false;
        Sample.IsTempoSynced = GetBE16(Info.Basc + 16) != 2;
    }
    bool RegionsChecked = false;
    if (Sample.LoadRegions) {
        TMarkerRegions Marks{Info, {}};
        if (Sample.Looped)
            for (int16_t ID : {LoopBegin, LoopEnd})
                if (ID >= 0 && ID <= 255)
                    Marks.LoopMarkers.set(size_t(ID));
        RegionsChecked = AddMarkerRegions(Sample, Marks, Info.MarkerKeys);
    }
    // Regions made as the check leaves them need only the loop checked.
    Sample.CheckRegions(false, true, RegionsChecked ? RegionMaskOf(RP_Loop) : RM_All);
    if (Info.HasTrns)
        Sample.Capabilities |= WC_ACIDMarkers;
    ConvertSound(Info.Sound, Bits, LittleEndian, Sample);
    return 0;
}

struct TView {
    const uint8_t* Bytes = nullptr;
    ~TView() { if (Bytes) TFileMapping::UnmapView(Bytes); }
};

} // namespace

double ExtendedToDouble(const uint8_t* Bytes) {
    const int32_t Exponent = GetBE16(Bytes) & 0x7FFF;
    const uint64_t Mantissa = GetBE64(Bytes + 2);
    if (Exponent == 0x7FFF)
        return std::numeric_limits<double>::quiet_NaN();
    const double Magnitude = std::ldexp(double(Mantissa), Exponent - 16383 - 63);
    return Bytes[0] & 0x80 ? -Magnitude : Magnitude;
}

int32_t LoadAIFFFile(const std::u16string& FileName, TWAVSample& Sample) {
    Sample.Default(false);
    const auto Mapping = TFileMapping::OpenForReading(FileName);
    if (!Mapping || Mapping->Size() < 12)
        return AIFF_NotAIFF;
    TView View;
    View.Bytes = Mapping->MapView(0, Mapping->Size());
    if (!View.Bytes)
        return AIFF_NotAIFF;
    const uint8_t* Bytes = View.Bytes;
    TAIFFInfo Info;
    if (!IsID(Bytes, "FORM") || !(IsID(Bytes + 8, "AIFF") || IsID(Bytes + 8, "AIFC")))
        return AIFF_NotAIFF;
    Info.IsAIFC = IsID(Bytes + 8, "AIFC");
    int32_t Result = WalkChunks(Bytes, Mapping->Size(), Sample, Info);
    if (Result == 0)
        Result = BuildSample(Info, Sample);
    if (Result == 0 && TFileMapping::ViewFaulted(View.Bytes))
        Result = AIFF_NotAIFF; // the file shrank while it was read
    if (Result != 0)
        return Result;
    if (Info.HasName)
        Sample.Title = AnsiToUnicode(Info.Name);
    Sample.SampleFileName = FileName;
    return 0;
}
