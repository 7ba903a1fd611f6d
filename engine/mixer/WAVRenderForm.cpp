/*
 * Turns the state of the dialog's controls into render options, starts and cancels the render and
 * shows its progress. Showing the form restores the kept options, stops playback and fills in the
 * summary; the start button then hands a snapshot of the options to the renderer.
 * ShowRenderRunning switches the form between idle and running, and the visibility of the start
 * button is the only record of which it is. While a render runs, a shared timer drives
 * UpdateGauge, and closing the form only asks for a cancel.
 */
#include "engine/mixer/WAVRenderForm.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/FormPlacement.h"
#include "Units/base/WindowTools.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Gauge.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/gui/AnimClockConnection.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/FXTrackRecording.h"
#include "engine/mixer/FXTrackRecordingFile.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixRoutine.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/VoiceEngine.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Messages.h"

#include <algorithm>
#include <cmath>

TWAVRenderForm* WAVRenderForm = nullptr;

namespace {

constexpr int32_t FormatItemFloat = 2;
constexpr int32_t SplitTrackFiles = 105;
constexpr int32_t PaintsPerGaugeStep = 256;
constexpr intptr_t CancelTag = 111, BackgroundTag = 112;

// The shared timer calls a plain function with an untyped pointer. Connecting and disconnecting
// both pass this same pair of function and form.
void GaugeTick(void* Form) { static_cast<TWAVRenderForm*>(Form)->UpdateGauge(); }

std::u16string DialogNumber(int64_t Value) { return IntToStrPadded(Value, 1, u'0'); }

} // namespace

TWAVRenderForm::TWAVRenderForm(TComponent* AOwner, const TRenderDialogObjects& Objects)
    : TVNBaseVectorForm(AOwner), F(Objects)
{
    // The inherited placement runs first; PlaceBottomButtons then overrides only the left edge,
    // and only for the two buttons it knows by tag.
    OnAlignPosition = [this](TWinControl& Sender, TControl& Control, int32_t& NewLeft, int32_t& NewTop,
                             int32_t& NewWidth, int32_t& NewHeight, TRect& AlignRect, const TAlignInfo& Info) {
        FormAlignPosition(Sender, Control, NewLeft, NewTop, NewWidth, NewHeight, AlignRect, Info);
        PlaceBottomButtons(Control, NewLeft);
    };
    {
        TLoadingBracket Design(*this);
        DesignControls();
    }
    SetNoResize();
    WAVRenderForm = this;

    QualityBox->SetCollapsed(true);
    MiscBox->SetCollapsed(true);
    IPBox->SetDefaultValue(F.Links.SettingsInterpolation());
    IPBox->SetValue(4);
    WFBox->SetValue(0);
    LMBox->SetValue(RenderTail_Leave);
    ModeBox->SetValue(F.Links.SongPatternSwitch());

    // Handlers are attached after the starting values are set, so setting those cannot run
    // UpdateRenderInfo or write the song mode back from the constructor.
    const auto Refresh = [this](TObject&) { UpdateRenderInfo(false); };
    for (TVectorCheckBox* Box : {WAVBox, MP3Box, OGGBox, FlacBox, MIDBox, BatchBox})
        Box->OnClick = Refresh;
    WFBox->OnChange = Refresh;
    FlacBitDepthBox->OnChange = Refresh;
    for (TVectorSlider* Slider : {MP3BitrateSlider, OggBitrateSlider, FlacCompressionSlider})
        Slider->OnChange = [this](TObject&) { SliderChange(); };
    ModeBox->OnChange = [this](TObject&) { ModeBoxChange(); };
    OkBtn->OnClick = [this](TObject&) { OkBtnClick(); };
    CancelBtn->OnClick = [this](TObject&) { CancelBtnClick(); };
    BackBtn->OnClick = [this](TObject&) { BackBtnClick(); };
    OnShow = [this](TObject&) { FormShow(); };
    OnCloseQuery = [this](TObject&, bool& CanClose) { FormCloseQuery(CanClose); };
    OnClose = [this](TObject&, TCloseAction& Action) { FormClose(Action); };
}

TWAVRenderForm::~TWAVRenderForm()
{
    // The timer holds a bare pointer to this form, so the connection must be gone before the form
    // is, even if it is destroyed during a render.
    DisconnectSharedAnimTimer({&GaugeTick, this});
    // Cleared only if it still points here, so that a dialog made later stays registered.
    if (WAVRenderForm == this)
        WAVRenderForm = nullptr;
}

TModalResult TWAVRenderForm::ShowModal()
{
    if (Application)
        Application->NormalizeTopMosts();
    const TModalResult Result = TVNBaseVectorForm::ShowModal();
    if (Application)
        Application->RestoreTopMosts();
    return Result;
}

// Cancel sits where the start button is; the background button ends at its left margin.
void TWAVRenderForm::PlaceBottomButtons(TControl& Control, int32_t& NewLeft)
{
    // With the start button at 346, its left margin 4 and a width of 150, the background button
    // goes to 346 - 4 - 150 = 192.
    if (Control.Tag == CancelTag)
        NewLeft = OkBtn->Left();
    else if (Control.Tag == BackgroundTag)
        NewLeft = OkBtn->Left() - OkBtn->Margins().Left() - Control.Width();
}

void TWAVRenderForm::CheckFormatOf(const std::u16string& FileName)
{
    // Upper-casing makes "song.Flac" tick FlacBox. A name without an extension matches none of the
    // four and so ticks WAVBox.
    const std::u16string Ext = UpperCase(ExtractFileExt(FileName));
    const bool MID = Ext == u".MID", MP3 = Ext == u".MP3", OGG = Ext == u".OGG", FLAC = Ext == u".FLAC";
    MIDBox->SetChecked(MID);
    MP3Box->SetChecked(MP3);
    OGGBox->SetChecked(OGG);
    FlacBox->SetChecked(FLAC);
    WAVBox->SetChecked(!(MID || MP3 || OGG || FLAC));
}

// Starting, closing, changing the mode and refreshing the summary all depend on this, so hiding
// OkBtn for another reason would block them.
bool TWAVRenderForm::Idle() const { return OkBtn->Visible(); }

TRenderChoice TWAVRenderForm::Choice() const
{
    TRenderChoice C;
    C.WAV = WAVBox->Checked();
    C.MP3 = MP3Box->Checked();
    C.OGG = OGGBox->Checked();
    C.FLAC = FlacBox->Checked();
    C.MID = MIDBox->Checked();
    C.WAVFormat = WFBox->Value();
    C.MP3Rate = MP3BitrateSlider->Value();
    C.OggRate = OggBitrateSlider->Value();
    // For mixer rendering the armed tracks set the number of files and BatchBox has no say in it;
    // otherwise splitting uses a fixed number, not a count of tracks.
    if (MixerRendering)
        C.Files = F.Recording.CountArmedFXTracks();
    else
        C.Files = BatchBox->Checked() ? SplitTrackFiles : 1;
    return C;
}

TRenderOptions TWAVRenderForm::RenderOptions() const
{
    const TRenderChoice C = Choice();
    TRenderOptions O;
    O.WAV = C.WAV;
    O.MP3 = C.MP3;
    O.OGG = C.OGG;
    O.FLAC = C.FLAC;
    O.MID = C.MID;
    static constexpr int32_t WAVFormats[] = {RecordFormatInt16, RecordFormatInt24, RecordFormatFloat};
    // The position in WFBox selects the format; the clamp keeps a value such as -1 inside the
    // table, giving 16-bit.
    O.WAVFormat = WAVFormats[std::clamp(C.WAVFormat, 0, 2)];
    // The rate sliders run from 0 to the table's last index, so their values are used as indexes
    // without a check. A change to a slider's range must respect that.
    O.MP3BitRate = MP3BitRates[size_t(C.MP3Rate)];
    O.OGGBitRate = OggBitRates[size_t(C.OggRate)];
    // The slider's 0 to 8 becomes 0 to 1; its starting value 5 gives 0.625.
    O.FLACCompression = float(FlacCompressionSlider->Value()) / 8;
    O.FLACBits = FlacBitDepthBox->Value() == 1 ? 24 : 16;
    O.SplitMixerTracks = BatchBox->Checked();
    O.MixerRendering = MixerRendering;
    O.SaveSliceMarkers = SliceMarkersBox->Checked();
    O.AcidChunks = AcidBox->Checked();
    O.TailMode = LMBox->Value();
    O.Interpolation = IPBox->Value();
    O.HQForAllPlugins = PlugHQBox->Checked();
    O.BassSynthAliasFree = KV720HQBox->Checked();
    O.NoMaxPoly = NoPolyBox->Checked();
    O.PDCTrim = LCBox->Checked();
    O.Dither = DitherBox->Checked();
    O.Background = BackgroundRender;
    return O;
}

// ---------------------------------------------------------------- settings

std::vector<TValueControl*> TWAVRenderForm::KeptControls() const
{
    // Reading and writing share this list. ModeBox is left out because it follows the song's own
    // switch, and the format boxes because the opener sets them.
    return {TypeBox,   FormatBox,       QualityBox, MiscBox,          AdBox,           LMBox,           IPBox,
            WFBox,     MP3BitrateSlider, OggBitrateSlider, FlacBitDepthBox, FlacCompressionSlider, DitherBox,
            NoPolyBox, KV720HQBox,      PlugHQBox,  BatchBox,         AcidBox,         SliceMarkersBox, LCBox};
}

std::string TWAVRenderForm::SettingsSection() const
{
    // MixerRendering must keep its value from FormShow to FormClose, or options read from one
    // section would be written to the other.
    return std::string("General\\WAVRenderForm") + (MixerRendering ? " (mixer)" : "");
}

void TWAVRenderForm::ReadSettings()
{
    // Without a settings store the controls keep the values they were built with.
    if (TQuickRegIniFile* Ini = F.Links.Settings()) {
        const std::vector<TValueControl*> Kept = KeptControls();
        ControlsFromToReg(Kept, *Ini, SettingsSection(), false);
    }
    // Comes after the stored values so that the mixer's own 32-bit option wins over the stored WAV
    // format.
    if (MixerRendering)
        WFBox->UpdateValue(F.Mixer.Options.Rec32Bit ? FormatItemFloat : 0, true);
}

void TWAVRenderForm::WriteSettings()
{
    TQuickRegIniFile* Ini = F.Links.Settings();
    if (!Ini)
        return;
    const std::vector<TValueControl*> Kept = KeptControls();
    ControlsFromToReg(Kept, *Ini, SettingsSection(), true);
}

// ---------------------------------------------------------------- handlers

void TWAVRenderForm::FormShow()
{
    if (MixerRendering) {
        MiscBox->SetVisible(false);
        for (TControl* C : std::initializer_list<TControl*>{
                 WAVBox, MP3Box, OGGBox, FlacBox, MIDBox, MP3Label, MP3BitrateSlider, MP3BitrateLabel, OggLabel,
                 OggBitrateSlider, OggBitrateLabel, FlacLabel, FlacCompressionSlider, FlacCompressionLevelLabel,
                 FlacBitDepthLabel, FlacBitDepthBox})
            C->SetVisible(false);
        // Only the WAV format list stays, with the margin the full panel keeps below its last row.
        const int32_t Margin = FormatBox->Height() - FlacBitDepthBox->BoundsRect().Bottom;
        // By the design sizes the panel is 136 high and its last row ends at 130, a margin of 6;
        // the WAV list ends at 64, so the new height is 70.
        FormatBox->SetHeight(WFBox->BoundsRect().Bottom + Margin);
        WAVBox->SetChecked(true);
        RenderFileName.clear();
    }
    ReadSettings();
    // The rate labels are built empty, so they are filled here from the sliders just restored.
    SliderChange();
    UpdateRenderInfo(true);
    // Has to stay last: the options must be restored and the transport stopped before the render
    // starts.
    if (RenderNow)
        OkBtnClick();
}

void TWAVRenderForm::OkBtnClick()
{
    if (!Idle())
        return;
    F.Render.StartRendering(RenderFileName, RenderOptions());
}

void TWAVRenderForm::CancelBtnClick() { F.Render.Cancel(); }

void TWAVRenderForm::BackBtnClick()
{
    // Set before the start, because RenderOptions copies the flag into the options passed on.
    BackgroundRender = true;
    if (Idle())
        OkBtnClick();
    F.Links.MinimizeApplication();
}

void TWAVRenderForm::FormCloseQuery(bool& CanClose)
{
    // A running render keeps the form open. Once it has stopped, ShowRenderRunning(false) makes
    // the form idle and closes it.
    CanClose = Idle();
    if (!CanClose)
        F.Render.Cancel();
}

void TWAVRenderForm::FormClose(TCloseAction& Action)
{
    WriteSettings();
    F.Rack.RebuildChannelTypeLists();
    // The form is freed after closing, so pointers to it must not be used from then on.
    Action = caFree;
}

void TWAVRenderForm::ModeBoxChange()
{
    if (!Idle())
        return;
    F.Links.SetSongPatternSwitch(ModeBox->Value());
    UpdateRenderInfo(false);
}

void TWAVRenderForm::SliderChange()
{
    MP3BitrateLabel->SetCaption(DialogNumber(MP3BitRates[size_t(MP3BitrateSlider->Value())]) + u"kbps");
    OggBitrateLabel->SetCaption(DialogNumber(OggBitRates[size_t(OggBitrateSlider->Value())]) + u"kbps");
    FlacCompressionLevelLabel->SetCaption(u"level " + DialogNumber(FlacCompressionSlider->Value()));
    UpdateRenderInfo(false);
}

// ---------------------------------------------------------------- the summary

void TWAVRenderForm::UpdateRenderInfo(bool Prepare)
{
    // Controls still call this during a render; going on would set the gauge back to zero and
    // alter the range being rendered.
    if (!Idle())
        return;
    TSongState& Song = F.Routine.Voices.Song;
    if (Prepare) {
        if (F.Links.LiveMode())
            F.Links.SwitchLiveModeOff();
        F.Links.StopTransport();
        F.Links.DisarmRecording();
        F.Links.ResetAllChannels();
        {
            TPICriticalSectionLock Lock(F.Routine.Voices.Mix.MixLock);
            F.Routine.ClearPositionChangeList();
        }
        F.Links.SetCurrentFXTrack(MasterFXTrack);
    }
    // The mode or the selection may have changed, so the range is worked out again before its ends
    // are read below.
    F.Links.UpdatePlayRange();
    const int32_t TicksPerBar = std::max(Song.TicksPerBar, 1);
    RenderSongTicks = F.Routine.PlayRangeEnd - F.Routine.PlayRangeStart;
    // The range's end is exclusive. With 384 ticks per bar and an end of 1536, 1535 / 384 + 1
    // gives bar 4, where 1536 would give 5.
    FMaxText = DialogNumber((F.Routine.PlayRangeEnd - 1) / TicksPerBar + 1);

    const TRenderChoice C = Choice();
    SetCaption(RenderCaption(RenderFileName, C, MixerRendering));
    ShowGreyed();
    ModeBox->PutItem(0, F.Links.PlaylistSelectionStart() < 0 ? u"Вся песня" : u"Song selection");
    RenderGauge->Max = RenderSongTicks;
    RenderGauge->SetMaxText(FMaxText);
    RenderGauge->SetValue(0);
    InfoLabel->SetCaption(RenderInfoText(Song, RenderSongTicks, C));
}

void TWAVRenderForm::ShowGreyed()
{
    const auto Grey = [](std::initializer_list<TQuickGraphicControl*> Controls, bool Greyed) {
        for (TQuickGraphicControl* C : Controls)
            C->SetShowDisabled(Greyed);
    };
    Grey({WFBox, WFLabel}, !WAVBox->Checked());
    Grey({MP3BitrateSlider, MP3BitrateLabel, MP3Label}, !MP3Box->Checked());
    Grey({OggBitrateSlider, OggBitrateLabel, OggLabel}, !OGGBox->Checked());
    Grey({FlacBitDepthBox, FlacBitDepthLabel, FlacCompressionSlider, FlacCompressionLevelLabel, FlacLabel},
         !FlacBox->Checked());
    // Dither only acts on 16-bit output.
    Grey({DitherBox}, WFBox->Value() > 0 && !MP3Box->Checked());
}

// ---------------------------------------------------------------- the run

void TWAVRenderForm::ShowRenderRunning(bool Running)
{
    // Must come before Close below: FormCloseQuery refuses, and cancels the render, while the form
    // isn't idle.
    OkBtn->SetVisible(!Running);
    CancelBtn->SetVisible(Running);
    if (Running) {
        RenderGauge->SetVisible(true);
        AdBox->SetVisible(true);
        ConnectSharedAnimTimer({&GaugeTick, this}, false);
        return;
    }
    // No last update: the engine is back at the song's start by now.
    DisconnectSharedAnimTimer({&GaugeTick, this});
    F.Links.TaskbarProgress(0, 0);
    // A modal form ends with mrOk whether the render finished or was cancelled, so the result
    // doesn't tell the two apart.
    if (Modal())
        ModalResult = mrOk;
    else
        Close();
}

void TWAVRenderForm::RestoreApplication()
{
    // Only the background button minimizes the application, so only then is there something to
    // restore.
    if (BackgroundRender)
        F.Links.RestoreApplication();
}

void TWAVRenderForm::UpdateGauge()
{
    const TSongState& Song = F.Routine.Voices.Song;
    double Whole;
    // Keeping the fraction makes the glow repeat every 4000 ms: a tick count of 5000 gives 1.25,
    // hence 0.25.
    RenderGauge->FGlowPos = float(std::modf(GetTickCount() * 0.00025, &Whole));
    const int32_t Value = F.Routine.Voices.MixTick - F.Render.GaugeStartTick;
    // Held to the last tick of the range, so the bar shown can't pass the one in FMaxText when the
    // position reaches the end.
    const int32_t Bar = std::min(Song.GetSongPosTicksInt(), F.Routine.PlayRangeEnd - 1) / std::max(Song.TicksPerBar, 1) + 1;
    const std::u16string ValueText = DialogNumber(Bar);
    RenderGauge->SetValue(Value, ValueText);
    F.Links.TaskbarProgress(Value, RenderGauge->Max);
    const std::u16string Caption = u"Rendering: " + ValueText + u"/" + FMaxText;
    // The text changes only with the bar, so most timer steps leave the caption alone.
    if (F.Links.MainCaption() != Caption)
        F.Links.SetMainCaption(Caption);
    ProcessPaintMessages(PaintsPerGaugeStep);
}
