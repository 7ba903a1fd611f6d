/*
 * Keeps the raw bytes of a class ID and copies and compares them bytewise, leaving text parsing to
 * TUIDFromText.
 */
#include "Units/host/FUID.h"

#include <cstring>

FUID::FUID(const TUID uid) { std::memcpy(FData.data(), uid, FData.size()); }

bool FUID::FromString(std::string_view Source) { return TUIDFromText(Source, FData.data()); }

bool FUID::IsEqual(const TUID Source) const { return std::memcmp(FData.data(), Source, FData.size()) == 0; }
