/*
 * Brings the GUI units up in a fixed order and takes them down largely in reverse, so that a unit
 * is still there while those started after it shut down. Besides starting units it fills global
 * hooks: the plugin view scaling, the font cache's bank source and the error box. The stop clears
 * these or puts a default back, so none is left pointing at a unit that has ended.
 */
#include "engine/app/GUIUnits.h"

#include "Units/base/MessageBoxHook.h"
#include "Units/base/QVLibrary.h"
#include "Units/base/QuickThreads.h"
#include "Units/base/WindowTools.h"
#include "Units/controls/ControlsContext.h"
#include "Units/controls/ControlsStartup.h"
#include "Units/controls/MsgForm.h"
#include "Units/controls/NameEditForm.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/GenericAnim.h"
#include "Units/gui/GlyphCursors.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/gui/QuickPopup.h"
#include "Units/gui/QuickTimers.h"
#include "Units/gui/TouchTools.h"
#include "Units/gui/jpeg.h"
#include "Units/host/VST3Editor.h"
#include "platform/fontcache/FontCache.h"
#include "platform/vcl/Application.h"

namespace {

// Without display metrics the factor is 1, that is no scaling.
float MainWindowScaling() { return MainDispMetrics ? MainDispMetrics->PPIScaling : 1; }

} // namespace

void StartGUIUnits()
{
    InitSharedDLLFolders();
    InitQuickFontUnit();
    InitGlyphCursors();
    InitDispMetrics();
    // The function is installed, not its present result, so a later change of the metrics' scaling
    // is seen at the next call.
    VST3ViewScaling = MainWindowScaling;
    InitAnimClockConnection();
    InstallMsgBoxHook();
    InstallFancyAnimationLevelHook();
    InitTouchTools();
    InitWindowTools();
    InitQuickPopupUnit();
    InitGenericAnimUnit();
    InitJpegUnit();
    InitQuickControls();
    InstallMsgForm();
    InstallNameEditDialog();
    FontCache_SetThreadBankSource(AcquireProcessThreadBank);
    // An error a message loop caught is shown as the program's own boxes are.
    ShowErrorBox = [](const std::u16string& Caption, const std::u16string& Text) {
        // Caption and text travel as one string split by a bar: "Disk" and "Full" become
        // "Disk|Full".
        HintMessageBox(Caption + u"|" + Text, MB_ICONERROR);
    };
}

void StopGUIUnits()
{
    // The controls' end: a locked drag lets the cursor go and their timer goes while the timer
    // queues still run.
    ResetControlsContext();
    RemoveNameEditDialog();
    DoneQuickControls();
    // Cleared before the message box hook goes, so that later errors no longer take the program's
    // own box.
    ShowErrorBox = nullptr;
    FontCache_SetThreadBankSource(nullptr);
    DoneGenericAnimUnit();
    DoneQuickPopupUnit();
    DoneWindowTools();
    FreeTouchTools();
    SetMessageBoxHook(nullptr);
    DoneAnimClockConnection();
    // A default function goes back in before the metrics are freed, so the pointer stays callable.
    VST3ViewScaling = VST3Unscaled;
    FreeDispMetrics();
    DoneGlyphCursors();
    DoneQuickFontUnit();
    // Comes after every unit above has stopped, the controls with their timer included.
    DestroyTimerWindow();
}
