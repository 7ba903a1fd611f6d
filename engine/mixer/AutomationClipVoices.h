#pragma once
// The voices of automation clips: once per tick each playing one advances its articulator and
// sends the output, 0..65536, to the controller links of its channel when it changed.
class TVoiceEngine;

void StepAutomationClipVoices(TVoiceEngine& Engine);
