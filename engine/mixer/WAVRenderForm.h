#pragma once
// The render dialog: what is rendered and how, a live summary of the result, the render
// started, watched on a gauge and the main window's caption, cancelled or sent to the
// background. Its options are kept in the settings between uses, separately for rendering
// mixer tracks. Modal; its opener makes it, sets RenderFileName, the format boxes, RenderNow
// and MixerRendering, and shows it; it frees itself when it closes. GUI thread only.
#include "Units/gui/BaseVectorForm.h"
#include "engine/mixer/RenderDialogLinks.h"
#include "engine/mixer/RenderOptions.h"
#include "engine/mixer/RenderSummary.h"

#include <cstdint>
#include <string>
#include <vector>

class TChannelRack;
class TFXTrackRecording;
class TMixRoutine;
class TMixerTracks;
class TOfflineRender;
class TQuickCombo;
class TQuickGauge;
class TQuickLabel;
class TQuickBtn;
class TValueControl;
class TVectorCheckBox;
class TVectorPanel;
class TVectorSlider;

// The engine objects the dialog reads and drives.
struct TRenderDialogObjects {
    TOfflineRender& Render;
    TMixRoutine& Routine;
    TMixerTracks& Mixer;
    TFXTrackRecording& Recording;
    TChannelRack& Rack;
    TRenderDialogLinks& Links;
};

class TWAVRenderForm : public TVNBaseVectorForm {
public:
    TWAVRenderForm(TComponent* AOwner, const TRenderDialogObjects& Objects);
    ~TWAVRenderForm() override;

    // The stay-on-top windows are normal while the dialog runs.
    TModalResult ShowModal() override;

    bool RenderNow = false;
    bool MixerRendering = false;
    // Set by the background button: the render thread runs lower.
    bool BackgroundRender = false;
    std::u16string RenderFileName;
    int32_t RenderSongTicks = 0;

    // The render's side: the dialog running (buttons, gauge on the clock) or idle again and
    // closed; the application back from a background render.
    void ShowRenderRunning(bool Running);
    void RestoreApplication();

    // The song-mode openers: only the box of the file's type is ticked, WAV for a type it has none for.
    void CheckFormatOf(const std::u16string& FileName);
    // The options as the controls hold them.
    TRenderOptions RenderOptions() const;
    TRenderChoice Choice() const;
    bool Idle() const;
    // One progress step: gauge, task bar, caption, pending paints.
    void UpdateGauge();
    void UpdateRenderInfo(bool Prepare);

    // The controls, named as the settings name them.
    TVectorPanel *TypeBox, *FormatBox, *QualityBox, *MiscBox, *AdBox, *WebPanel;
    TQuickCombo *ModeBox, *LMBox, *IPBox, *WFBox, *FlacBitDepthBox;
    TVectorCheckBox *AcidBox, *SliceMarkersBox, *LCBox, *BatchBox, *DitherBox, *PlugHQBox, *KV720HQBox, *NoPolyBox;
    TVectorCheckBox *WAVBox, *MP3Box, *OGGBox, *FlacBox, *MIDBox;
    TVectorSlider *MP3BitrateSlider, *OggBitrateSlider, *FlacCompressionSlider;
    TQuickLabel *InfoLabel, *ModeLabel, *LMLabel, *IPLabel, *WFLabel, *MP3Label, *MP3BitrateLabel, *OggLabel,
        *OggBitrateLabel, *FlacLabel, *FlacCompressionLevelLabel, *FlacBitDepthLabel;
    TQuickLabel *NoInternetLabel1, *NoInternetLabel2, *NoInternetLabel4, *NoInternetLabel5, *RSSLabel;
    TQuickBtn *OkBtn, *CancelBtn, *BackBtn;
    TQuickGauge* RenderGauge;

private:
    void DesignControls();
    void DesignTypeBox();
    void DesignFormatBox();
    void DesignQualityBox();
    void DesignMiscBox();
    void DesignAdBox();
    void DesignButtons();

    std::vector<TValueControl*> KeptControls() const;
    std::string SettingsSection() const;
    void ReadSettings();
    void WriteSettings();

    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void FormClose(TCloseAction& Action);
    void OkBtnClick();
    void CancelBtnClick();
    void BackBtnClick();
    void ModeBoxChange();
    void SliderChange();
    void ShowGreyed();
    void PlaceBottomButtons(TControl& Control, int32_t& NewLeft);

    TRenderDialogObjects F;
    std::u16string FMaxText;
};

// The dialog while one is open, else nullptr.
extern TWAVRenderForm* WAVRenderForm;
