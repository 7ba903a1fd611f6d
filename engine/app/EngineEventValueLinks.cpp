#include "engine/app/EngineEventValueLinks.h"

#include "Units/gui/EditName.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/mixer/VoiceBulkOps.h"

void TEngineEventValueLinks::ReleaseChannelVoices(TChannel& Channel) { ::ReleaseChannelVoices(E.Voices(), &Channel); }
void TEngineEventValueLinks::StartPlaybackOnInput() { E.Transport().StartPlaybackOnInput(); }

void TEngineEventValueLinks::TouchEvent(int32_t ID, bool Held) { E.Transport().TouchEvent(ID, Held); }

bool TEngineEventValueLinks::EditName(const std::u16string& Title, std::u16string& Text)
{
    return ::EditName(-1, -1, Title, Text);
}
