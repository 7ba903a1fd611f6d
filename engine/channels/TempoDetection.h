#pragma once
// Fitting a channel's loop to the song: the dialog that keeps, detects, types in or clears the
// sample's tempo, the offer to take it as the project tempo, and auto-fit, which stretches the
// loop to its beats.
class TChannel;
class TSampleWork;

// False when the dialog was cancelled (the stretch settings are then restored).
bool DetectTempo(TSampleWork& Work, TChannel& Channel, bool PromptSetting);
void AutoFit(TSampleWork& Work, TChannel& Channel);
