#pragma once
// How much the GUI animates, and how fast smoothed values follow their targets; both shared by
// every control.
#include <cstdint>
#include <functional>

// 0..3; 2 by default.
extern int32_t FancyAnimationsLevel;
// A smoothed value closes 99 % of its distance in AnimSmoothingFactor x 1.07421875 ms; 0 or less
// switches smoothing off. 128 by default.
extern int32_t AnimSmoothingFactor;

// The popup menus' part of a change of the level (their animation and border); installed by
// InitQuickPopupUnit.
extern std::function<void(int32_t Level)> FancyAnimationsLevelHook;

void SetFancyAnimationsLevel(int32_t Value);
void SetAnimSmoothingFactor(int32_t Value);

// Lets the busy cursor of the window tools read the level; at the GUI's start-up.
void InstallFancyAnimationLevelHook();
