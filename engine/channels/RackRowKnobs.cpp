/*
 * Ties a row's wheels to event IDs: Tag holds the ID, and one shared handler sends the wheel's
 * value to SetEventValue under it. Setup fixes range, speed, tags and handlers, then runs the same
 * update that can be called again whenever the channel's knob settings or values change.
 */
#include "engine/channels/RackRowKnobs.h"

#include "Units/base/AllTools_Text.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "engine/channels/EventControls.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SetEventValue.h"
#include "engine/channels/StepSeqFormLinks.h"

namespace {

void FrontKnobChange(TObject& Sender)
{
    auto& W = static_cast<TCustomWheel&>(Sender);
    SetEventValue(int32_t(W.Tag), W.Value(), FrontKnobFlags);
}

void ApplyKnob(TVectorWheel& W, const TRowKnobSettings& S, int32_t Value)
{
    W.SetDefaultValue(S.Default);
    // An empty list is passed rather than skipping the call, so that a detent from an earlier
    // update does not stay.
    W.SetPauseSteps(S.HasDetent ? std::vector<int32_t>{S.Default} : std::vector<int32_t>{});
    W.Hint = S.Hint;
    W.SetValue(Value);
}

} // namespace

void SetupFrontKnobs(TVectorWheel& Pan, TVectorWheel& Vol, TPublicChannel& C)
{
    for (TVectorWheel* W : {&Pan, &Vol}) {
        W->SetMinMax(0, 0);
        W->SetMinMax(1, FrontKnobMax);
        W->OnChange = FrontKnobChange;
    }
    Vol.SetMoveSpeed(FrontKnobSpeed);
    // 12800 / 16 = 800, the same speed as the volume knob, but following the range.
    Pan.SetMoveSpeed(FrontKnobMax / 16);
    // Updates do not touch the tags, so a channel whose RECEventID changes needs the setup again.
    Pan.Tag = C.RECEventID + CI_Pan;
    Vol.Tag = C.RECEventID + CI_Vol;
    UpdateFrontKnobs(Pan, Vol, C);
}

void UpdateFrontKnobs(TVectorWheel& Pan, TVectorWheel& Vol, const TPublicChannel& C)
{
    ApplyKnob(Pan, C.RowKnobs.Pan, C.FrontPan);
    ApplyKnob(Vol, C.RowKnobs.Vol, C.FrontVol);
}

std::u16string MixerTrackText(int32_t Track) { return Track == 0 ? u"---" : IntToStrPadded(Track, 0, u' '); }

void SetupMixerTrackWheel(TVectorDigiWheel& W, TPublicChannel& C, TStepSeqMainLinks& Main)
{
    W.SetBounds(W.Left(), W.Top(), 41, 24);
    W.SetMinMax(0, 0);
    W.SetMinMax(1, MixerTrackWheelMax);
    W.SetDefaultValue(0);
    W.SetValue(C.TargetFXTrack());
    W.Hint = u"|^b^a^^(двойной-клик) ^Цель микшер канала";
    W.Tag = C.RECEventID + CI_FXTrack;
    W.OnGetText = [](TObject&, int32_t Value, std::u16string& Text) { Text = MixerTrackText(Value); };
    // Main is held by reference and must outlive the wheel. The value is written before the mixer
    // changes track.
    W.OnChange = [&Main](TObject& Sender) {
        FrontKnobChange(Sender);
        Main.MakeMixerTrackCurrent(static_cast<TCustomWheel&>(Sender).Value());
    };
    W.OnDblClick = [&Main](TObject& Sender) { Main.ShowMixerAtTrack(static_cast<TCustomWheel&>(Sender).Value()); };
}
