#pragma once
// After a load or a change of layers: channels the rest of the program can rely on (a generator
// without its plugin plays as a sample channel, no layer inside a layer, every channel on a
// mixer track), and the rack window fitted to the selected channel. The rack window follows
// only on the GUI thread.
class TEngineObjects;

void ValidateChannels(TEngineObjects& E);
void FitChannelRack(TEngineObjects& E);
