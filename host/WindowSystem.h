#pragma once
// The window system the program runs on, chosen before the engine starts: the desktop when a
// display answers, else no windows at all (the run goes on, told on stderr).
// VELVONA_PLATFORM=x11 or =headless forces one. False when the forced desktop cannot be reached.
bool ChooseWindowSystem();
// Back to a headless backend once the engine is gone, so that the desktop's threads end first.
void EndWindowSystem();
