#pragma once
// What clip channels call of parts built elsewhere: the playlist editor (its clip lengths,
// paint item, repaints and envelope editor), the rack and the channel's settings window, the
// settings, the controller links and the project browser. The defaults do what a headless
// engine can (nothing); those parts install their own.
#include "engine/channels/RecEvents.h"

#include <cstdint>
#include <string>

class TCustomMEnvelope;
class TPublicChannel;

class TPLClipLinks {
public:
    virtual ~TPLClipLinks() = default;

    // The playlist editor.
    virtual bool PlaylistExists() { return false; }
    // Clip lengths recomputed, the playlist panel repainted, the song length recomputed.
    virtual void RefreshClipLengths() {}
    // The editor's common tail of an edit: repaint, length, caption, project changed.
    virtual void AfterEdition() {}
    // A clip's length in ticks (at least 1) as the editor draws it.
    virtual int32_t GetPLClipLength(const TPLEvent& Event) { return Event.Length; }
    // One buffered repaint of the playlist panel around the paints in between.
    virtual void BeginBufferedPaint() {}
    virtual void EndBufferedPaint() {}
    virtual void RepaintChannelClips(TPublicChannel& /*Channel*/) {}
    virtual void CalcNoteList() {}
    // The paint item changed: the playlist shows it as its current item.
    virtual void SelectPaintItem(const TPLEvent& /*Item*/) {}
    // The playlist's curve editor edits Curve of the channel's clips (Depth: the LFO's depth);
    // detaching lets go of the channel when it is the one shown.
    virtual void BindMEnvEditor(TPublicChannel& /*Channel*/, TCustomMEnvelope& /*Curve*/, float /*Depth*/) {}
    virtual void DetachMEnvEditor(TPublicChannel& /*Channel*/) {}
    // The time selection (false: none), the song length in ticks, and placing a clip at Time on
    // the best free track, scrolled into view.
    virtual bool GetTimeSelection(int32_t& /*Start*/, int32_t& /*End*/) { return false; }
    virtual int32_t GetSongLength() { return 0; }
    virtual void InsertPLClipOnBestTrack(const TPLEvent& /*Clip*/, int32_t /*Time*/) {}

    // The rack: showing the channel's filter group, selecting it alone, the filter group of a
    // name (found, else created), showing a group.
    virtual void SwitchToFilter(TPublicChannel& /*Channel*/) {}
    virtual void SelectOnlyChannel(TPublicChannel& /*Channel*/) {}
    virtual int32_t FilterGroupNamed(const std::u16string& /*Name*/) { return 0; }
    virtual void ShowFilterGroup(int32_t /*Group*/) {}
    // The channel's settings window: opened (its rack button pressed), turned to its sample
    // page and focused, refreshed.
    virtual void ShowCSForm(TPublicChannel& /*Channel*/) {}
    virtual void ShowSamplePage(TPublicChannel& /*Channel*/) {}
    virtual void RefreshChannelSettings(TPublicChannel& /*Channel*/) {}

    // Settings: "Не инициализировать эл. упр. автоматически" and "Авто выбор связанных модулей".
    virtual bool NoAutoInitControls() { return false; }
    virtual bool AutoSelectChannels() { return true; }
    // An internal controller link from FromID to ToID with Formula compiled as its mapping
    // (empty: none); the link list is sorted again.
    virtual void AddControllerLink(int32_t /*FromID*/, int32_t /*ToID*/, const std::u16string& /*Formula*/) {}
    virtual void RefreshProjectBrowser() {}
};
