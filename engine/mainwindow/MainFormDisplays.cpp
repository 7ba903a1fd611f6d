// The main window's smaller displays and controls beside the designed buttons: the song
// position, the snap, the voice count, the master peak meter and its label, the MIDI LEDs, the
// caption area with its maximise button, and the pattern selector's context menu.
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_Label.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_SysBtn.h"
#include "Units/controls/QuickDock_ToolBar.h"
#include "Units/controls/WAVScope_Volumeter.h"
#include "Units/gui/NewMenu.h"
#include "Units/gui/QuickPopup.h"
#include "engine/mainwindow/MainForm.h"
#include "platform/vcl/DesignedControl.h"
#include "platform/vcl/Menus.h"

void TTamborelMainForm::CreateDisplays()
{
    // The bars grow only as far as both rows still fit a window 1280 pixels wide.
    // After the transport buttons; its range follows the song or pattern once one is loaded.
    SongPosSlider = DesignedControl<TVectorSlider>(this, RecordToolBar, u"SongPosSlider", {142, 12, 222, 29});
    SongPosSlider->SetOrientation(trHorizontal);
    SongPosSlider->SetEnabled(false);
    RecordToolBar->SetWidth(228);

    SnapLabel = DesignedControl<TQuickBtn>(this, PatternToolBar, u"SnapLabel", {112, 4, 126, 37});
    SnapSelect = DesignedControl<TQuickCombo>(this, PatternToolBar, u"SnapSelect", {126, 4, 172, 37});
    PatternToolBar->SetWidth(178);

    // The scope leaves room for the meter beside it.
    MixScopeBox->SetWidth(164);
    MixVolumeter = DesignedControl<TWAVVolumeter>(this, MonitorToolBar, u"MixVolumeter", {178, 4, 194, 37});
    MixVolumeter->Hint = u"|Пик-метр (мастер)";

    CPUChartBox->SetWidth(48);
    // The voice count is transparent: a box behind it gives it its ground.
    constexpr TRect VoiceCountPlace{128, 5, 154, 36};
    CPUBox = DesignedControl<TQuickPaintBox>(this, CPUToolBar, u"CPUBox", VoiceCountPlace);
    PolyDigiLabel = DesignedControl<TQuickLabel>(this, CPUToolBar, u"PolyDigiLabel", VoiceCountPlace);
    PolyDigiLabel->SetCaption(u"0");
    PolyDigiLabel->SetOptions(loTransparent | loVCenter);
    PolyDigiLabel->SetAlignment(taCenter);

    MainVolLabel = DesignedControl<TQuickLabel>(this, TimeToolBar, u"MainVolLabel", {308, 4, 324, 37});
    MainVolLabel->SetOptions(loTransparent | loVCenter);
    TimeToolBar->SetWidth(330);

    // The caption area lies behind the menu bar; the maximise button ends it on the right. All
    // three follow the bar's width.
    CaptionBox = DesignedControl<TQuickPaintBox>(this, ControlToolBar, u"CaptionBox", {10, 2, 420, 18});
    CaptionBox->SendToBack();
    NewMainMenu->SetWidth(410);
    CaptionBox->SetAnchors(akLeft | akTop | akRight);
    // Their frames are shades of the window's dark colour; the menu's light text reads on it.
    for (TQuickPaintBox* Box : {InfoBox, CaptionBox, MixScopeBox})
        Box->SetColor(Color());
    NewMainMenu->SetAnchors(akLeft | akTop | akRight);
    MaxBtn = DesignedControl<TSysBtn>(this, ControlToolBar, u"MaxBtn", {422, 2, 438, 18});
    MaxBtn->SetAnchors(akTop | akRight);
    MaxBtn->SetCaption(u"o");
    MaxBtn->Hint = u"|Развернуть / Восстановить";
    MaxBtn->SetSysCommand(TSysCommand::scMaximize);

    // At the info area's right end; the sync LED starts dark (bit 0).
    MIDISyncLED = DesignedControl<TQuickPaintBox>(this, ControlToolBar, u"MIDISyncLED", {396, 21, 410, 36});
    MIDISyncLED->Tag = -1;
    MIDIInputLED = DesignedControl<TQuickPaintBox>(this, ControlToolBar, u"MIDIInputLED", {412, 21, 426, 36});

    PatMenu = new TQuickMenuItem(this);
    PatMenu->SetName(u"PatMenu");
    PatMenu->Caption = u"&Паттерны";
    MainMenu->Items().Insert(3, PatMenu);
    // The menu bar has no room for an eighth title at this width; the pattern selector opens it.
    PatMenu->SetVisible(false);
    PatSelect->OnContextPopup = [this](TObject&, TPoint MousePos, bool& Handled) {
        Handled = true;
        const TPoint At = PatSelect->ClientToScreen(MousePos);
        MainMenu->PopupEx(At.X, At.Y, PatSelect, PatMenu);
    };
}
