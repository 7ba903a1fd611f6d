#pragma once
// An automation clip for any control: a new clip channel from the automation template, linked
// to the control, spanning the control's range (tempo and pitch get a narrower one), starting
// flat at the control's value and, when asked, placed in the playlist.
#include <cstdint>
#include <string>

class TEventValues;
class TPLClips;
class TPublicChannel;
class TSampleWork;
class TSongRecording;

// Formula: the link's mapping, empty for none. nullptr when no channel could be added.
TPublicChannel* CreateAutomationClip(TPLClips& Clips, TSampleWork& Work, TEventValues& Values,
                                     TSongRecording& Recording, int32_t EventID, bool AddToPlaylist,
                                     const std::u16string& Formula = {});
