/*
 * Holds the animation level and smoothing factor. A changed level is announced through the hook,
 * while a factor is applied by setting the current interval again, which recomputes
 * AnimSmoothingCoef.
 */
#include "Units/gui/AnimationSettings.h"

#include "Units/base/WindowTools.h"
#include "Units/gui/AnimClockConnection.h"

int32_t FancyAnimationsLevel = 2;
int32_t AnimSmoothingFactor = 128;
std::function<void(int32_t Level)> FancyAnimationsLevelHook;

void SetFancyAnimationsLevel(int32_t Value)
{
    if (Value == FancyAnimationsLevel)
        return;
    FancyAnimationsLevel = Value;
    if (FancyAnimationsLevelHook)
        FancyAnimationsLevelHook(Value);
}

void SetAnimSmoothingFactor(int32_t Value)
{
    AnimSmoothingFactor = Value;
    SetSharedAnimInterval(SharedAnimInterval);
}

void InstallFancyAnimationLevelHook()
{
    // Starts from the hooks already installed, so the others survive.
    TWindowToolsHooks Hooks = WindowToolsHooks();
    Hooks.FancyAnimationLevel = [] { return FancyAnimationsLevel; };
    SetWindowToolsHooks(std::move(Hooks));
}
