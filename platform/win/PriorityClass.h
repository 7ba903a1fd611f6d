#pragma once
// The process's priority class in the window system's terms, mapped to the niceness of every
// thread of the process. A class is only lowered when the process may return from it: without
// the right to raise priorities again a lowered process would stay there.
#include <cstdint>

constexpr uint32_t IDLE_PRIORITY_CLASS = 0x40;
constexpr uint32_t BELOW_NORMAL_PRIORITY_CLASS = 0x4000;
constexpr uint32_t NORMAL_PRIORITY_CLASS = 0x20;
constexpr uint32_t ABOVE_NORMAL_PRIORITY_CLASS = 0x8000;
constexpr uint32_t HIGH_PRIORITY_CLASS = 0x80;

// False when the class is unknown or no thread could take it.
bool SetPriorityClass(uint32_t Class);
// The class last set (normal until then).
uint32_t GetPriorityClass();
