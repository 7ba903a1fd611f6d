#pragma once
// How the test plugins read ProcessParam, shared with the tests that drive them.
#include <cstdint>

// RECFlags bit: store Value (without it the call only answers the current value).
constexpr int32_t REC_UpdateValue = 1;
