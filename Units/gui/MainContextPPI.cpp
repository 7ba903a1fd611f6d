/*
 * Keeps a pointer instead of a copy, so later changes of the value show at once; the field must
 * outlive its registration.
 */
#include "Units/gui/MainContextPPI.h"

namespace {

const int32_t* MainTruePPISource = nullptr;

} // namespace

int32_t MainContextTruePPI() { return MainTruePPISource ? *MainTruePPISource : 96; }

void SetMainContextTruePPISource(const int32_t* TruePPI) { MainTruePPISource = TruePPI; }
