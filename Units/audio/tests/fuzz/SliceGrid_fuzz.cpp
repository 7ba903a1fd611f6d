// Slice grids come from beside audio files and from other programs: reading must never crash,
// and what it accepts must write and read back to the same positions and names. The seeds were
// packed field by field by a short Python script.
#include <cstdint>
#include <cstdlib>

#include "Units/audio/SliceGrid.h"
#include "platform/vcl/Classes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TReadMemoryStream In(Data, int64_t(Size));
    TdqGridHeader Header;
    TdqPositions Positions;
    if (!ReadSliceGrid(In, Header, Positions))
        return 0;
    TMemoryStream Out;
    WriteSliceGrid(Out, Header, Positions);
    Out.SetPosition(0);
    TdqPositions Again;
    if (!ReadSliceGrid(Out, Header, Again) || Again.size() != Positions.size())
        std::abort();
    for (size_t i = 0; i < Again.size(); i++)
        if (Again[i].Pos != Positions[i].Pos || Again[i].Name != Positions[i].Name)
            std::abort();
    return 0;
}
