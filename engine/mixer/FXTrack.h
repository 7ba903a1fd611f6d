#pragma once
// What the plugin slots need of a mixer track until the mixer track table takes this over:
// its name, its plugin switch, the lock of its buffer, the used mark, its ten slots and the
// list of slots that are processed.
#include "platform/win/PICriticalSection.h"
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class TPluginRack;

inline constexpr int32_t FXSlotCount = 10;
inline constexpr int32_t MasterFXTrack = 0;
inline constexpr int32_t CurrentFXTrack = 104;  // the current-track view

struct TFXTrack {
    std::u16string Name;
    std::atomic<bool> EnablePlugins{true};
    // Taken by whoever adds audio into the track's buffer from another thread.
    TPICriticalSection BufferLock;
    std::atomic<int32_t> Used{0};  // 2: something was rendered into it this slice
    TPluginRack* Slots[FXSlotCount] = {};
    // Slots with an opened, enabled plugin that produces audio; changed under the mixer lock.
    std::vector<TPluginRack*> ProcessableSlots;
};
