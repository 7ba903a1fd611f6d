#pragma once
// A plugin's notes into the piano roll of a channel: the sender when it is a channel, else the
// first selected one. GUI thread; takes the mixer lock itself.
struct TNotesParams;
class TBrivoHostLinks;
class TPublicChannel;

void AddPluginNotes(TBrivoHostLinks& Links, TPublicChannel* Sender, const TNotesParams& Params);
