#pragma once
// A value copied from one control can be pasted into any other: values travel over the system
// clipboard as normalised numbers 0..1 in text.
#include <cstdint>

class TEventValues;

// The current value (or the goal of a glide in progress) as 0..1.
void CopyEventValue(TEventValues& Values, int32_t ID);
// False, changing nothing, when the clipboard holds no number.
bool PasteEventValue(TEventValues& Values, int32_t ID);
// The name editor, titled "Value for " and the ID's name, pre-filled with the current value.
bool TypeInEventValue(TEventValues& Values, int32_t ID);
// A pasted or typed number as 0..65536: 0 when not positive.
int32_t NormalisedFromNumber(double X);
