/*
 * Builds the recording, the keys and the typed notes so that each comes after what it refers to,
 * and reads event values as 0 while none are installed.
 */
#include "engine/app/EngineNoteInput.h"

#include "engine/app/EngineObjects.h"
#include "engine/channels/EventValues.h"

int32_t TEngineNoteRecordLinks::GetEventValue(int32_t ID)
{
    TEventValues* Values = InstalledEventValues();
    return Values ? Values->GetEventValue65536(ID) : 0;
}

TEngineNoteInput::TEngineNoteInput(TEngineObjects& E, TMillisecondClock& Clock)
    : FRecording(E.Patterns(), E.Rack(), FRecordLinks), FKeys(E.Voices(), FRecording, FInputLinks), FKeyLinks(E),
      FPositions(E.Patterns(), FRecording, FKeyLinks), FTyped(E.Rack(), FKeys, FPositions, FKeyLinks, Clock)
{
}
