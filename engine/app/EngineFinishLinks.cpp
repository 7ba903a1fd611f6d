#include "engine/app/EngineFinishLinks.h"

#include "engine/app/EngineObjects.h"
#include "engine/mixer/DelayCompensation.h"

void TEngineFinishLinks::UpdateFXTrackDelays() { E.Delays().UpdateFXTrackDelays(); }
void TEngineFinishLinks::UpdateOutputLatency() { E.Delays().UpdateTotalOutputLatency(); }
