#pragma once
#include <atomic>
#include <cstdint>

// Play activity of a pattern, playlist track or channel. Ref counts the voices sounding from it
// and is changed atomically (the audio thread starts and ends voices); the levels are the GUI's.
struct TActivity {
    std::atomic<int32_t> Ref{0};
    float Level = 0;
    float Level_Vis = 0; // decays towards Level

    TActivity() = default;
    TActivity(const TActivity& Other) { *this = Other; }
    TActivity& operator=(const TActivity& Other)
    {
        Ref.store(Other.Ref.load(std::memory_order_relaxed), std::memory_order_relaxed);
        Level = Other.Level;
        Level_Vis = Other.Level_Vis;
        return *this;
    }
    void Reset()
    {
        Ref.store(0, std::memory_order_relaxed);
        Level = Level_Vis = 0;
    }
};
