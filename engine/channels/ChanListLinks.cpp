/*
 * Stores the clip flag, the one link default with an effect.
 */
#include "engine/channels/ChanListLinks.h"

#include "engine/channels/PublicChannel.h"

void TChanListLinks::SetPLClip(TPublicChannel& Channel, bool Value) { Channel.IsPLClip = Value; }
