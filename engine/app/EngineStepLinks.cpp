/*
 * Serves the step sequencer's requests for grid repaints, hints and value texts. Grid calls go
 * through GridOf, which turns a channel number into the rack window's grid and lets them do
 * nothing when there is none. Texts come from the event value links or from formatters that read
 * Song.
 */
#include "engine/app/EngineStepLinks.h"

#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "engine/app/EngineEventValueLinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/app/TransportLinks.h"
#include "engine/app/VisualUpdates.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/RackRow.h"
#include "engine/channels/SSGrid.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/commands/HintMessages.h"
#include "engine/pianoroll/SongPosText.h"

TSSGrid* TEngineStepLinks::GridOf(int32_t ChanNum)
{
    TChanList& Channels = E.Rack().ChanList;
    // With four channels, 0 to 3 pass and -1 or 4 give nullptr. The range is tested before
    // GetChannel sees the number.
    if (!StepSeqForm || ChanNum < 0 || ChanNum >= Channels.Count())
        return nullptr;
    TRackRow* Row = StepSeqForm->RowOf(*Channels.GetChannel(ChanNum));
    return Row ? Row->Grid : nullptr;
}

void TEngineStepLinks::RepaintStepGrid(int32_t ChanNum)
{
    if (TSSGrid* Grid = GridOf(ChanNum))
        Grid->Invalidate();
}

void TEngineStepLinks::ShowStepGridView(int32_t ChanNum, int32_t Mode)
{
    if (TSSGrid* Grid = GridOf(ChanNum))
        Grid->SetPR(Mode);
}

void TEngineStepLinks::UpdateStepGridScale()
{
    if (StepSeqForm)
        StepSeqForm->PosLEDPanel->Invalidate();
}

void TEngineStepLinks::RefreshSongPosSlider()
{
    // The pointer is tested because the transport may not exist when a request comes in.
    if (Transport)
        Transport->Links().UpdateSongPosSlider();
}

void TEngineStepLinks::ShowHintMsg(const std::u16string& Text) { E.VisualUpdates().ShowHintMsg(Text); }

std::u16string TEngineStepLinks::FormatSongPosBST(int32_t Ticks, int32_t TicksPerBar, bool Raw)
{
    // Song is dereferenced without a test, so it must be set before the first call; HintValueTime
    // relies on the same.
    return ::FormatSongPosBST(*Song, Ticks, TicksPerBar, Raw);
}

std::u16string TEngineStepLinks::HintValue(int32_t Value, int32_t Max)
{
    return E.EventValueLinks().GetHintValue(Value, Max);
}

std::u16string TEngineStepLinks::HintValuePan(int32_t Value, int32_t Max)
{
    return E.EventValueLinks().GetHintValue_Pan(Value, Max);
}

std::u16string TEngineStepLinks::HintValueTime(int32_t Value) { return GetHintValue_Time(*Song, Value); }

std::u16string TEngineStepLinks::CentsToStr(int32_t Cents) { return E.EventValueLinks().CentsToStr(Cents); }
