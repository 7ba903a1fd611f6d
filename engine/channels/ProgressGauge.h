#pragma once
// The 21-step gauge the hint bar shows for the GUI thread's long operations (loading,
// rendering, locating): a step letter before the thread's progress text, shown only when the
// gauge moves on.
#include <cstdint>
#include <functional>
#include <string>

class TProgressGauge {
public:
    explicit TProgressGauge(std::function<void(const std::u16string&)> ShowHint) : FShowHint(std::move(ShowHint)) {}
    // The thread's progress callback: Pos of Total, with the thread's progress text.
    void ShowProgressGauge(void* Obj, int64_t Pos, int64_t Total);

private:
    std::function<void(const std::u16string&)> FShowHint;
    std::string FText;    // the progress the shown level belongs to
    int32_t FShown = -1;  // the level shown for it
};
