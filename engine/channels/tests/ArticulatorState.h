#pragma once
// An automation clip's articulator state as bytes, written and read through a memory stream.
#include <cstddef>
#include <string>

#include "engine/channels/ACArticulator.h"
#include "platform/vcl/Classes.h"

inline std::string SavedArticulatorState(TACArticulator& A)
{
    TMemoryStream Stream;
    A.SaveRestoreState(Stream, true);
    return std::string(static_cast<const char*>(Stream.Memory()), size_t(Stream.GetSize()));
}

// False when the read raised EReadError.
inline bool ReadArticulatorState(TACArticulator& A, const void* Data, size_t Size)
{
    TMemoryStream Stream;
    Stream.Write(Data, int32_t(Size));
    Stream.SetPosition(0);
    try {
        A.SaveRestoreState(Stream, false);
        return true;
    } catch (const EReadError&) {
        return false;
    }
}
