/*
 * Builds the mixer window and the controls of its track strips, and takes them down again. The
 * constructor sets up the fonts, creates the fixed controls and only then connects the resize
 * handler and lays the panels out, so that no layout meets a half-built form. Strip controls are
 * made separately, track by track, and kept in FControls, where a null pointer means that the
 * control does not exist at the moment. CreateStripControls can therefore run again for the same
 * track: it adds what the strip's place now asks for, frees what it no longer wants and keeps the
 * rest.
 */
#include "engine/mixer/FXForm.h"

#include "Units/base/Rounding.h"
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/CommonQuickControls_VectorWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/NewCaption.h"
#include "Units/gui/QuickFont.h"
#include "Units/gui/QuickDispMetrics.h"
#include "engine/channels/ValueControlMenu.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXSendBtn.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"

#include <algorithm>

namespace {

constexpr TColor FXPanelColor = TColor(0x002D2825);  // RGB(37,40,45)

// The pointer is cleared before the delete, so code that runs during the control's destruction
// finds null and not a dying object. A null pointer is accepted.
template <class T> void FreeControl(T*& Control)
{
    T* Gone = Control;
    Control = nullptr;
    delete Gone;
}

// The six entries besides the dashes match the range 0..5 to which FXViewModeSelectChange clamps
// the mode; a new entry needs that range widened too.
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
    // The drop point goes from panel to screen to form coordinates, because the form handles the
    // drop as its own. The effect value is a local that is discarded afterwards.
    Panel->SetOnDropFiles([&Form, Panel](TObject&, TStringList& Files, TPoint At) {
        int32_t Effect = 1;
        Form.DropFiles(Files, Form.ScreenToClient(Panel->ClientToScreen(At)), Effect);
    });
    return Panel;
}

} // namespace

// Leaves every pointer null, which MakeStripControl takes as not yet built, so the strip can be
// created again later.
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
    // Strips without controls are valid here: selection changes call this for tracks whether or
    // not their strip is built.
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
    // Gives 1 or 2 rows: an inverse scaling of 1 gives 2, 0.8 gives 1.6 and so 2, and 0.5 gives 1.
    FHistoryRowsPerPixel = std::clamp(int32_t(Round(2 * InvScale)), 1, 2);
    const std::array<const char*, StripFontCount> FontNames{"P_Normal", "P_NormalBold", "P_Normal", "P_Tiny", "P_QVGlyphs",
                                                            "P_QVGlyphs"};
    // The position in the list is the font's index in FStripFonts. Repeated names still give
    // separate font objects, so one can be altered without the other.
    for (size_t F = 0; F < FontNames.size(); ++F) {
        FStripFonts[F] = std::make_unique<TQuickFont>();
        FStripFonts[F]->SetName(FontNames[F]);
    }
    CreateFormControls();
    // Connected only now, because FormResize uses the panels and caption buttons that
    // CreateFormControls has just made; the SetBounds above must not reach it.
    OnResize = [this](TObject&) { FormResize(); };
    AdjustPanels();
}

// The resize handler goes first, so that no layout runs over controls being freed. The clock must
// let go of this object before it dies, even if no wobble is running. The strip controls, which
// have the form as their owner, are freed while its members still exist.
TFXForm::~TFXForm()
{
    OnResize = nullptr;
    DisconnectSharedAnimTimer({&CableWobbleTick, this});
    for (TFXTrackControls& C : FControls)
        C.Free();
}

void TFXForm::CreateFormControls()
{
    // The caption bar comes first because the buttons and the view-mode selector are placed on it.
    FNewCaption = new TNewCaption(this);
    FNewCaption->SetName(u"NewCaption");
    FNewCaption->SetParent(this);
    CreateCaptionButtons();
    FViewModeSelect = new TQuickCombo(this);
    FViewModeSelect->SetName(u"FXViewModeSelect");
    FViewModeSelect->SetParent(FNewCaption);
    FViewModeSelect->SetItems(ViewModeItems());
    FViewModeSelect->Hint = u"|Слой эффектов";
    // Set before OnChange is connected, so the starting value cannot set off a rebuild while the
    // panels do not exist yet.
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
        P.CablesPanel->Tag = Side;
        P.CablesPanel->SetTransparent(true);
        // Side is captured by value, since the loop variable is gone by the time the box paints.
        // The order is left, middle, right, and other code relies on index 1 being the middle
        // panel.
        P.CablesPanel->OnPaint = [this, Side](TObject&) { CablesPanelMPaint(Side); };
        WireTracksPanel(Side);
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
    CreateFXSlotControls();
    CreateEffectsMenu();
    CreateRouteMenus();
    CreateSplitterBoxes();
    FEQLabelFont = std::make_unique<TQuickFont>();
    FEQLabelFont->SetName("P_Tiny");
    CreateEQControls();
}

// Brings one control in line with Wanted and returns true only when it has just been created.
// Callers do their one-time setup under that result, so a control kept from an earlier call is not
// set up again.
template <class T> bool TFXForm::MakeStripControl(T*& Control, int32_t Track, bool Wanted)
{
    if (!Wanted) {
        FreeControl(Control);
        return false;
    }
    if (Control)
        return false;
    Control = new T(this);
    Control->Tag = Track;
    ++ControlsCreated;
    return true;
}

namespace {

// A strip's level control carries its parameter's event ID, which the value menu acts on.
void UseLevelControlMenu(TControl& Control, int32_t EventID)
{
    // Overwrites the track number that MakeStripControl put in Tag, so the track of a level
    // control can't be read from its Tag directly.
    Control.Tag = EventID;
    UseValueControlMenu(Control);
}

void SetGlyphButton(TQuickBtn& Btn, const char16_t* Glyph, const char16_t* Hint)
{
    Btn.SetCaption(Glyph);
    Btn.QuickFont().SetName("P_QVGlyphs");
    Btn.Hint = Hint;
}

} // namespace

void TFXForm::CreateStripControls(int32_t Track, const TMixerStripPlace& Place)
{
    TFXTrackControls& C = FControls[size_t(Track)];
    // The current-track view gets no send button, so SendBtn stays null for that strip.
    const bool Insert = Track != CurrentFXTrackView;
    if (MakeStripControl(C.BackBtn, Track, true))
        C.BackBtn->FXForm = this;
    if (MakeStripControl(C.VolSlider, Track, true)) {
        UseLevelControlMenu(*C.VolSlider, FXEventID(Track, 0, FXItemVol));
        C.VolSlider->Hint = u"|^b^aVolume";
        // Index 0 sets the lower bound and index 1 the upper one, here and for the wheels below.
        C.VolSlider->SetMinMax(0, 0);
        C.VolSlider->SetMinMax(1, FXMaxLevel);
        C.VolSlider->SetDefaultValue(FXUnityLevel);
    }
    if (MakeStripControl(C.PanWheel, Track, true)) {
        UseLevelControlMenu(*C.PanWheel, FXEventID(Track, 0, FXItemPan));
        C.PanWheel->Hint = u"|^b^aPanning";
        C.PanWheel->SetMinMax(0, -6400);
        C.PanWheel->SetMinMax(1, 6400);
        C.PanWheel->SetDefaultValue(0);
    }
    if (MakeStripControl(C.MuteBtn, Track, true))
        C.MuteBtn->Hint = u"|^dMute / solo";
    if (MakeStripControl(C.RecBtn, Track, true))
        SetGlyphButton(*C.RecBtn, u"\uF095", u"|^dЗаписать в браузер");
    if (MakeStripControl(C.PluginsBtn, Track, true))
        SetGlyphButton(*C.PluginsBtn, u"\uF08D", u"|^dEnable effect slots / view editors");
    if (MakeStripControl(C.SendBtn, Track, Insert)) {
        TFXSendBtn& Send = *C.SendBtn;
        Send.QuickFont().SetName("P_QVGlyphs");
        Send.SetStayDown(true);
        Send.SetPopupMenu(FSendMenu);
        Send.OnClick = [this, Track](TObject&) { SendBtnClick(Track); };
    }
    if (MakeStripControl(C.DelBtn, Track, Place.HasDelBtn))
        SetGlyphButton(*C.DelBtn, u"\uF094", u"|Компенсация задержки трека");
    if (MakeStripControl(C.SSWheel, Track, Place.HasStereo)) {
        UseLevelControlMenu(*C.SSWheel, FXEventID(Track, 0, FXItemStereoSep));
        C.SSWheel->Hint = u"|^b^aРазделение стерео";
        C.SSWheel->SetMinMax(0, -64);
        C.SSWheel->SetMinMax(1, 64);
        C.SSWheel->SetDefaultValue(0);
    }
    if (MakeStripControl(C.RevSBtn, Track, Place.HasStereo)) {
        SetGlyphButton(*C.RevSBtn, u"\uF093", u"|Свап левый и правый канал ");
        // The offset tells this button apart from those tagged with the bare track: track 5 gives
        // 0x10005, whose low 16 bits still hold the track.
        C.RevSBtn->Tag = Track + 0x10000;
    }
    if (MakeStripControl(C.FlipYBtn, Track, Place.HasStereo))
        SetGlyphButton(*C.FlipYBtn, u"\uF092", u"|Reverse polarity");
    // Runs on every call, also when nothing new was created, so the wiring must bear being
    // repeated.
    WireStripControls(Track);
}
