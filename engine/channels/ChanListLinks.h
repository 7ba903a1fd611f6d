#pragma once
// What editing the channel list calls of parts built elsewhere: the main window's message
// queue and position resync, the browser, the rack window, the piano roll, the playlist's clips,
// the channel's keyboard notes and settings window, the controller surfaces. The defaults do nothing (a headless engine).
#include <cstdint>

class TChannel;
class TPublicChannel;

class TChanListLinks {
public:
    virtual ~TChanListLinks() = default;

    // The main window handles the visual messages queued so far.
    virtual void HandleQueuedVisualMessages() {}
    // The play position is set again after the numbering changed.
    virtual void ResyncPlayPosition() {}
    // The project browser stops and resumes following the project.
    virtual void SuspendBrowserUpdates() {}
    virtual void ResumeBrowserUpdates() {}
    // The rack lays its rows out again; ScrollTo, when given, is scrolled into view.
    virtual void RearrangeRack(TPublicChannel* /*ScrollTo*/) {}
    // The rack scrolls so that the channel's row with Margin pixels around it is visible.
    virtual void ScrollRackTo(TPublicChannel&, int32_t /*Margin*/) {}
    // The row's widgets follow the channel: caption, popup menu and height after folding,
    // the select light, the main button.
    virtual void RefreshRow(TPublicChannel&) {}
    // The piano roll and the editors repaint their notes of the channels.
    virtual void UpdatePRView() {}
    // The main window checks every channel after a layer changed.
    virtual void ValidateChannels() {}
    // The channel becomes (or stops being) a clip of the playlist; without the playlist only the
    // flag changes.
    virtual void SetPLClip(TPublicChannel& Channel, bool Value);
    // One channel was made the only selected one: the controller surfaces show it.
    virtual void SelectedChannelChanged() {}
    // The channel's held keyboard notes end.
    virtual void AllNotesOff(TPublicChannel&) {}
    // The settings window's caption and the browser follow the channel's mixer track.
    virtual void TargetFXTrackChanged(TChannel&) {}
};
