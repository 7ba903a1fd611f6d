#pragma once
// The controls of one channel rack row, made on the rack's rows panel and freed with the row:
// mute button, pan and volume knobs, mixer-track selector, the channel-kind icon, name and
// select buttons and the step grid. GUI thread.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TChannelMuteBtn;
class TControl;
class TChannelSelectBtn;
class TChannelSetBtn;
class TPublicChannel;
class TQuickLabel;
class TSSGrid;
class TStepSeqMainLinks;
class TVectorDigiWheel;
class TVectorWheel;
class TWinControl;
struct TSSGridRack;

// The icon in the mixer-track column of a channel not routed to the mixer.
struct TChannelKindIcon {
    char16_t Glyph;
    const char16_t* Hint;
};
TChannelKindIcon ChannelKindIcon(const TPublicChannel& C);

struct TRackRow {
    TRackRow(TWinControl& Panel, TPublicChannel& Channel, TSSGridRack& Rack,
             std::vector<TChannelSelectBtn*>& SelectButtons, TStepSeqMainLinks& Main);
    ~TRackRow();
    TRackRow(const TRackRow&) = delete;
    TRackRow& operator=(const TRackRow&) = delete;

    // Every control of the row, in column order.
    std::array<TControl*, 8> Controls() const;
    void Hide();

    TPublicChannel& Channel;
    TChannelMuteBtn* MuteBtn;
    TVectorWheel* PanKnob;
    TVectorWheel* VolKnob;
    TVectorDigiWheel* TrackSelector;
    TQuickLabel* KindIcon;
    TChannelSetBtn* SetBtn;
    TChannelSelectBtn* SelectBtn;
    TSSGrid* Grid;
};
