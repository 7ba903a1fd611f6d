/*
 * Builds the controls of one channel's rack row on a panel and configures them. They start hidden,
 * and the row can hide them again as a group. The row keeps plain pointers to them and deletes
 * them itself. A helper picks the glyph and hint that tell a channel's kind.
 */
#include "engine/channels/RackRow.h"

#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/gui/QuickFont.h"
#include "engine/channels/ChannelMuteBtn.h"
#include "engine/channels/ChannelSelectBtn.h"
#include "engine/channels/ChannelSetBtn.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/RackRowKnobs.h"
#include "engine/channels/SSGrid.h"
#include "engine/channels/ValueControlMenu.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int32_t MIDIChannelPluginFlag = 0x4000;
constexpr float NameFontScale = 0.42f;

// Hidden before it gets its parent, so that a new control does not appear on the panel before it
// has been placed.
template <class T, class... TArgs> T* RowControl(TWinControl& Panel, TArgs&&... Args)
{
    T* C = new T(&Panel, std::forward<TArgs>(Args)...);
    C->SetVisible(false);
    C->SetParent(&Panel);
    return C;
}

} // namespace

TChannelKindIcon ChannelKindIcon(const TPublicChannel& C)
{
    if (C.ChanType == ChanType_AutoClip)
        return {u'\uF44A', u"|Automation clip"};
    if (C.ChanType == ChanType_Layer)
        return {u'\uF44D', u"|Layer channel"};
    // The plugin's flags are asked for only when the channel is a generator.
    if (C.ChanType == ChanType_Generator && (C.PluginInfoFlags() & MIDIChannelPluginFlag))
        return {u'\uF460', u"|MIDI channel"};
    // Every remaining kind ends here, generators without the MIDI flag included.
    return {u'\uF424', u"|Internal controller"};
}

TRackRow::TRackRow(TWinControl& Panel, TPublicChannel& Channel, TSSGridRack& Rack,
                   std::vector<TChannelSelectBtn*>& SelectButtons, TStepSeqMainLinks& Main)
    : Channel(Channel),
      MuteBtn(RowControl<TChannelMuteBtn>(Panel, Channel)),
      PanKnob(RowControl<TVectorWheel>(Panel)),
      VolKnob(RowControl<TVectorWheel>(Panel)),
      TrackSelector(RowControl<TVectorDigiWheel>(Panel)),
      KindIcon(RowControl<TQuickLabel>(Panel)),
      SetBtn(RowControl<TChannelSetBtn>(Panel, Channel, Rack)),
      SelectBtn(RowControl<TChannelSelectBtn>(Panel, Channel, Rack.Hooks, SelectButtons)),
      Grid(RowControl<TSSGrid>(Panel, Channel, Rack))
{
    SetupFrontKnobs(*PanKnob, *VolKnob, Channel);
    SetupMixerTrackWheel(*TrackSelector, Channel, Main);
    KindIcon->QuickFont().SetName("P_QVGlyphs");
    KindIcon->SetCaption(u"r");
    // The rack's font, sized to the rows.
    TQuickFont& NameFont = SetBtn->QuickFont();
    // The parent's font is taken over before the height is set, so that it cannot replace the
    // row's own size.
    SetBtn->Perform(CM_PARENTFONTCHANGED);
    // A row height of 30 gives a font height of 12.6; the clamp keeps very small rows at 1 or
    // more.
    NameFont.SetHeight(std::clamp(NameFontScale * float(Rack.Layout.RowHeight), 1.0f, 1000.0f));
    UseValueControlMenu(*MuteBtn);
    UseValueControlMenu(*PanKnob);
    UseValueControlMenu(*VolKnob);
    UseValueControlMenu(*TrackSelector);
}

// Deletes in the reverse of the order the constructor lists them.
TRackRow::~TRackRow()
{
    delete Grid;
    delete SelectBtn;
    delete SetBtn;
    delete KindIcon;
    delete TrackSelector;
    delete VolKnob;
    delete PanKnob;
    delete MuteBtn;
}

// Hide works through this list, so a control left out of it would stay visible.
std::array<TControl*, 8> TRackRow::Controls() const
{
    return {MuteBtn, PanKnob, VolKnob, TrackSelector, KindIcon, SetBtn, SelectBtn, Grid};
}

void TRackRow::Hide()
{
    for (TControl* C : Controls())
        C->SetVisible(false);
}
