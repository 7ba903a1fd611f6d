#include "engine/mixer/FXForm.h"

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"

#include <algorithm>

namespace {

constexpr TColor FXPanelColor = TColor(0x002D2825);  // RGB(37,40,45)

template <class T> void FreeControl(T*& Control)
{
    T* Gone = Control;
    Control = nullptr;
    delete Gone;
}

TStringList ViewModeItems()
{
    TStringList Items;
    for (const char16_t* Item : {u"Компактный", u"Компактный 2", u"-", u"Широкий 1", u"Широкий 2", u"Широкий 3", u"-",
                                 u"Очень большой"})
        Items.Add(Item);
    return Items;
}

// Files dropped on the panel go to the form.
TCustomVectorPanel* MakePanel(TCustomWPForm& Form, TWinControl& Parent, const std::u16string& Name, TColor Color)
{
    auto* Panel = new TVectorPanel(&Parent);
    Panel->SetName(Name);
    Panel->SetParent(&Parent);
    Panel->SetColor(Color);
    Panel->SetOnDropFiles([&Form, Panel](TObject&, TStringList& Files, TPoint At) {
        int32_t Effect = 1;
        Form.DropFiles(Files, Form.ScreenToClient(Panel->ClientToScreen(At)), Effect);
    });
    return Panel;
}

} // namespace

void TFXTrackControls::Free()
{
    FreeControl(VolSlider);
    FreeControl(PanWheel);
    FreeControl(SSWheel);
    FreeControl(SendWheel);
    FreeControl(SendBtn);
    FreeControl(RecBtn);
    FreeControl(PluginsBtn);
    FreeControl(MuteBtn);
    FreeControl(DelBtn);
    FreeControl(FlipYBtn);
    FreeControl(RevSBtn);
    FreeControl(BackBtn);
}

void TFXTrackControls::Invalidate()
{
    if (BackBtn)
        BackBtn->Invalidate();
}

TFXForm::TFXForm(TComponent* AOwner, TMixerTracks& Mixer, TFXFormLinks& Links)
    : TChildVectorForm(AOwner), FMixer(Mixer), FLinks(Links)
{
    SetName(u"FXForm");
    SetBorderStyle(vfbsSizable);
    SetColor(FXPanelColor);
    SetBounds(0, 0, 980, 600);
    const float InvScale = MainDispMetrics ? MainDispMetrics->DivPPIScaling : 1;
    FHistoryRowsPerPixel = std::clamp(int32_t(Round(2 * InvScale)), 1, 2);
    CreateFormControls();
    OnResize = [this](TObject&) { AdjustPanels(); };
    AdjustPanels();
}

TFXForm::~TFXForm()
{
    OnResize = nullptr;
    for (TFXTrackControls& C : FControls)
        C.Free();
}

void TFXForm::CreateFormControls()
{
    FNewCaption = new TNewCaption(this);
    FNewCaption->SetParent(this);
    FViewModeSelect = new TQuickCombo(this);
    FViewModeSelect->SetName(u"FXViewModeSelect");
    FViewModeSelect->SetParent(FNewCaption);
    FViewModeSelect->SetItems(ViewModeItems());
    FViewModeSelect->Hint = u"|Слой эффектов";
    FViewModeSelect->SetValue(FMixer.Options.FXViewMode);
    FViewModeSelect->OnChange = [this](TObject&) { FXViewModeSelectChange(); };

    const char16_t* PanelNames[MixerDockPanels] = {u"TracksPanelL", u"TracksPanelM", u"TracksPanelR"};
    const char16_t* CableNames[MixerDockPanels] = {u"CablesPanelL", u"CablesPanelM", u"CablesPanelR"};
    for (int32_t Side = 0; Side < MixerDockPanels; ++Side) {
        TTracksPanel& P = FTracksPanel[size_t(Side)];
        P.Panel = MakePanel(*this, *this, PanelNames[Side], FXPanelColor);
        P.CablesPanel = new TQuickPaintBox(P.Panel);
        P.CablesPanel->SetName(CableNames[Side]);
        P.CablesPanel->SetParent(P.Panel);
    }

    FSharedPanel = MakePanel(*this, *this, u"SharedPanel", FXPanelColor);
    FMixInSelect = new TQuickCombo(FSharedPanel);
    FMixInSelect->SetName(u"MixInSelect");
    FMixInSelect->SetParent(FSharedPanel);
    FMixInSelect->Hint = u"|^dАудио вход";
    FMixOutSelect = new TQuickCombo(FSharedPanel);
    FMixOutSelect->SetName(u"MixOutSelect");
    FMixOutSelect->SetParent(FSharedPanel);
    FMixOutSelect->Hint = u"|^dАудио выход";
    FDelayLabel = new TQuickLabel(FSharedPanel);
    FDelayLabel->SetName(u"DelayLabel");
    FDelayLabel->SetParent(FSharedPanel);
    FDelayLabel->SetCaption(u"Нет");
    FDelayPostBtn = new TQuickBtn(FSharedPanel);
    FDelayPostBtn->SetName(u"DelayPostBtn");
    FDelayPostBtn->SetParent(FSharedPanel);
    FPluginsPanel = MakePanel(*this, *FSharedPanel, u"PluginsPanel", FXPanelColor);
}

template <class T> void TFXForm::MakeStripControl(T*& Control, int32_t Track, bool Wanted)
{
    if (!Wanted) {
        FreeControl(Control);
        return;
    }
    if (Control)
        return;
    Control = new T(this);
    Control->Tag = Track;
    ++ControlsCreated;
}

void TFXForm::CreateStripControls(int32_t Track, const TMixerStripPlace& Place)
{
    TFXTrackControls& C = FControls[size_t(Track)];
    const bool First = !C.BackBtn;
    const bool Insert = Track != CurrentFXTrackView;
    MakeStripControl(C.BackBtn, Track, true);
    MakeStripControl(C.VolSlider, Track, true);
    MakeStripControl(C.PanWheel, Track, true);
    MakeStripControl(C.MuteBtn, Track, true);
    MakeStripControl(C.RecBtn, Track, true);
    MakeStripControl(C.PluginsBtn, Track, true);
    MakeStripControl(C.SendBtn, Track, Insert);
    MakeStripControl(C.DelBtn, Track, Place.HasDelBtn);
    MakeStripControl(C.SSWheel, Track, Place.HasStereo);
    MakeStripControl(C.RevSBtn, Track, Place.HasStereo);
    MakeStripControl(C.FlipYBtn, Track, Place.HasStereo);
    if (!First)
        return;
    C.VolSlider->Hint = u"|^b^aVolume";
    C.VolSlider->SetMinMax(0, 0);
    C.VolSlider->SetMinMax(1, FXMaxLevel);
    C.VolSlider->SetDefaultValue(FXUnityLevel);
    C.PanWheel->Hint = u"|^b^aPanning";
    C.PanWheel->SetMinMax(0, -6400);
    C.PanWheel->SetMinMax(1, 6400);
    C.PanWheel->SetDefaultValue(0);
    C.MuteBtn->Hint = u"|^dMute / solo";
}
