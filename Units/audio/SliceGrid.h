#pragma once
// Slice-grid files (".DQG") beside audio files: slice points at the file's own rate, one name
// each, and the tempo. Read after a sample is loaded, written from a sample's regions.
#include <cstdint>
#include <string>
#include <vector>

class TStream;
class TWAVSample;

struct TdqPosition {
    int32_t Pos = 0;
    std::string Name;
};
using TdqPositions = std::vector<TdqPosition>;

constexpr int32_t DQGHeaderLength = 51;
using TdqGridHeader = uint8_t[DQGHeaderLength];

// False when the grid is refused (wrong header, old layout, counts or lengths the stream does
// not hold); Positions are then left untouched.
bool ReadSliceGrid(TStream& Stream, TdqGridHeader& Header, TdqPositions& Positions);
void WriteSliceGrid(TStream& Stream, const TdqGridHeader& Header, const TdqPositions& Positions);

// x converts file positions into the sample's frames.
void ApplySliceGrid(TWAVSample& Sample, TStream& Stream, double x);
void BuildSliceGrid(TWAVSample& Sample, TStream& Stream, double x);

std::u16string SliceGridFileName(const std::u16string& AudioFileName);
void ApplySliceGridFile(TWAVSample& Sample, const std::u16string& FileName, bool OnlyWithoutRegions);
// False when the grid could not be written; an old grid file is then kept as it was. A sample
// without regions or a known original rate has no grid to write.
bool SaveSliceGridFile(TWAVSample& Sample, const std::u16string& FileName);
