#pragma once
// A fresh song with recording fakes for the mixer's and the song's outside links, a fake output
// position and a fake millisecond clock.
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"

struct TSongFixture {
    TRecordingMixEngineLinks MixLinks;
    TRecordingGUIPosts Posts;
    TRecordingScopeView Scope;
    TMixResources Mix{MixLinks, Posts, Scope};
    TRecordingSongTimeLinks Links;
    TFakeOutputPosition Output;
    TFakeMillisecondClock Clock;
    TSongState Song{Mix, Links, Output, Clock};
};
