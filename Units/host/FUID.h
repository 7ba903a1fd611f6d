#pragma once
// A VST3 class ID with its 32-digit text form, in the byte order of a Windows GUID.
#include <string_view>

#include "platform/vst/ClassID.h"

class FUID {
public:
    FUID() = default;
    explicit FUID(const TUID uid);

    // Exactly 32 characters, else false and nothing changes; a group that is not hexadecimal
    // reads as 0.
    bool FromString(std::string_view Source);
    bool IsEqual(const TUID Source) const;
    TUIDValue ToTUID() const { return FData; }

private:
    TUIDValue FData{};
};
