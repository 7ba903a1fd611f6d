#pragma once
// The mixer window in the program: the form factory makes it inside the main window's work
// panel, on the engine's track table, and the table's window hooks reach it while it exists. Its
// view options are the mixer's, which the main window's settings read and write.
#include <cstdint>

class TEngineObjects;
class TFXForm;

void InstallMixerWindow();
// The mixer window while it exists, else null.
TFXForm* MixerWindow(TEngineObjects& E);
// Makes Track the mixer's current track: through the window while it exists, else in the table.
void MakeMixerTrackCurrent(TEngineObjects& E, int32_t Track);
// Brings the mixer window into view with Track current and scrolled to.
void ShowMixerAtTrack(TEngineObjects& E, int32_t Track);
