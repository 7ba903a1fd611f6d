// The main window's skin and the work area's background: a picture, or the procedural
// wallpaper of a definition file.
#include "Units/base/FileFolderTools.h"
#include "Units/base/ProgramPaths.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/gui/DIBmp.h"
#include "Units/gui/ProceduralSkinImages.h"
#include "Units/gui/MsgBoxes.h"
#include "Units/gui/QuickDispMetrics.h"
#include "Units/gui/QuickFontPresets.h"
#include "Units/gui/WPControl.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/SkinFolders.h"
#include "engine/mainwindow/MainForm.h"
#include "engine/mainwindow/SkinScript.h"
#include "engine/mainwindow/WorkWallpaper.h"
#include "engine/mixer/EngineGUIPosts.h"

namespace {

// The file name is appended as it stands, so ProgramFolder has to end with a path separator.
std::u16string DefaultWallpaperFile() { return ProgramFolder + u"Artwork/Wallpapers/Default.txt"; }

double FontScaleOf(TControl& Control)
{
    const TDispMetrics* Metrics = GetDispMetrics(Control);
    return Metrics ? Metrics->PPIScaling : 1;
}

} // namespace

void TTamborelMainForm::DoShow()
{
    // PaintWorkBackground does nothing while the form is hidden, so a background chosen before the
    // window shows gets its painting from the call after this one.
    TVectorForm::DoShow();
    PaintWorkBackground();
}

void TTamborelMainForm::LoadBitmaps()
{
    // The skin folder is set before the script is read. The alternative folder is cleared because
    // LoadSkinScript fills it only when the script names one; without this the previous skin's
    // alternative would stay in force.
    CurrentSkinFolder = SkinFolderOf(MainWindowLinks().Settings->SkinName());
    AltSkinFolder.clear();
    LoadSkinScript();
    ResizeToolbars();
    BuildProceduralSkinImages();
    // The linked buttons take their pictures anew from their sources.
    for (TQuickBtn* Btn : {UndoBtn, SaveAsBtn, RenderBtn, EditAudioBtn, RecAudioBtn, SongSetBtn, HelpBtn})
        Btn->CheckLinkedBtn();
}

void TTamborelMainForm::LoadSkinScript()
{
    // Set before reading, so a skin without a readable config.txt counts as loaded too.
    SkinLoaded = true;
    const std::optional<TSkinScript> Script = ReadSkinScript(GetSkinFile(u"config.txt"));
    if (!Script)
        return;
    if (Script->AltSkin)
        AltSkinFolder = SkinFolderOf(*Script->AltSkin);
    if (EngineObjects)
        for (const std::u16string& Hint : Script->Hints)
            EngineObjects->Posts().ShowHintMsg(Hint);
    // A version other than 0 only brings the warning; the folders and hints taken above stay in
    // use.
    if (Script->Version != 0)
        HintMessageBox(u"Warning|This skin is not compatible with this version of Velvona...", MB_ICONEXCLAMATION);
}

void TTamborelMainForm::SetBackground()
{
    // The wallpaper starts out empty, so a picture file that does not exist leaves a width of 0
    // and falls into the test for a failed picture below.
    WorkPanel->WallPaper().SetSize(0, 0, 32);
    // No web view here: a page shows the default wallpaper.
    if (BackgroundMode == wbWebPage) {
        if (EngineObjects)
            EngineObjects->Posts().AppendDebugLogLine("Web page backgrounds are not available: showing the default wallpaper");
        BackgroundMode = wbProcedural;
        BackgroundPage = DefaultWallpaperFile();
    }
    if (BackgroundMode == wbPicture) {
        TDIBmp& Bmp = WorkPanel->WallPaper();
        if (SafeFileExists(BackgroundPicture)) {
            try {
                Bmp.LoadFromFile(BackgroundPicture);
                Bmp.SetBitCount(32);
            } catch (const std::exception&) {
                Bmp.SetSize(0, 0, 32);
            }
        }
        // A missing file, a failed load and a picture one pixel wide all end here and give way to
        // the default wallpaper.
        if (Bmp.Width() <= 1) {
            Bmp.SetSize(0, 0, 32);
            BackgroundMode = wbProcedural;
            BackgroundPage = DefaultWallpaperFile();
        }
    }
    WorkPanel->Options |= wpWheelOnCapture;
    // No panel has this size, so the call below paints even when the panel's size is the one
    // painted last. For a picture that call returns at once, since the bitmap already holds it.
    PaintedSize = {-1, -1};
    PaintWorkBackground();
}

void TTamborelMainForm::PaintWorkBackground()
{
    const TPoint Size{WorkPanel->Width(), WorkPanel->Height()};
    // Definitions are read and drawn anew only when the panel's size has changed since the last
    // painting. PaintedSize is recorded after this test, so a call made while the form is hidden
    // does not count as a painting.
    if (BackgroundMode != wbProcedural || !Visible() || (Size.X == PaintedSize.X && Size.Y == PaintedSize.Y))
        return;
    PaintedSize = Size;
    // One scale serves both the reading of the definition and the drawing, which keeps its
    // measures and the texts in step.
    const double F = FontScaleOf(*WorkPanel);
    const std::u16string File = BackgroundPage.empty() ? DefaultWallpaperFile() : BackgroundPage;
    const TWallpaperDefinition Def = ReadWallpaperDefinition(File, F);
    TDIBmp& Bmp = WorkPanel->WallPaper();
    Bmp.SetSize(Size.X, Size.Y, 32);
    TQuickFont* Caption = FindFontPreset("P_NormalBold");
    TQuickFont* Version = FindFontPreset("P_Normal");
    ::PaintWorkBackground(Bmp, Def, F, {Caption, Version, MainWindowLinks().Settings->VersionText()});
    Bmp.ConvertTo24Bit();
    WorkPanel->Invalidate();
}
