/*
 * Takes the instance down in a fixed order. ShutdownEngine runs CloseEverything while the forms
 * and engine objects still exist, then destroys the forms, stops the GUI units and frees the
 * globals. The start-up flags are reset last, which leaves the process ready for another
 * StartBrivoInstance.
 */
#include "engine/app/EngineShutdown.h"

#include "Units/base/FileFolderTools.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/gui/MsgBoxes.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/GUIUnits.h"
#include "engine/app/MainForms.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Forms.h"
#include "platform/win/PublicWindows.h"

std::atomic<bool> ShuttingDown{false};

void CloseEverything()
{
    // Messages already queued are handled before ShuttingDown is set, as requests are refused from
    // then on.
    if (Application)
        Application->ProcessMessages();
    ShuttingDown = true;
    if (Application)
        Application->OnMessage = nullptr;
    EngineObjects->Stop();
    EngineObjects->CloseAudioOutput();
    if (Application && !Hosted)
        Application->ProcessMessages();
    SaveMainForms();
    if (TCustomForm* Main = AppForm(TAppForm::MainForm)) {
        // No other process may hand a file to a window about to go.
        UnpublishWindow(Main->Handle());
        Main->Hide();
    }
}

void FreeEngineGlobals()
{
    delete EngineObjects;
    EngineObjects = nullptr;
    // The zip folder lies inside this one, so a single delete removes both.
    DeleteDirTree(RunTempFolder);
    RunTempFolder.clear();
    RunZipFolder.clear();
    delete AppSettingsFile;
    AppSettingsFile = nullptr;
    // StartBrivoInstance refuses to start while this count is above zero.
    --EngineInstanceCount;
}

void ShutdownEngine()
{
    CloseEverything();
    if (Application)
        Application->SetHint({});
    DestroyAppForms();
    StopGUIUnits();
    FreeEngineGlobals();
    EngineHost = nullptr;
    PluginMode = false;
    StartupDone = false;
    ShuttingDown = false;
    SetMsgBoxPresenter(nullptr);
}
