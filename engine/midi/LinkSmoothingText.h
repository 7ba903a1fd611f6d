#pragma once
// What a link window's smoothing wheel shows: the filter and its time, or that it is off.
#include <cstdint>
#include <string>

// Speed -1024..1024: above 0 three poles, else one; the time grows as 11^(|Speed|/1024).
std::u16string LinkSmoothingText(bool On, int32_t Speed);
