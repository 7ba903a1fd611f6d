/*
 * Puts the skin's title picture on screen and takes it away again. ShowSplashIfWanted asks the
 * settings and the command line, then ShowSplash loads and scales the picture, makes the form and
 * records it in SplashForm. SplashAnim works out each frame from MotionStep until CloseSplash
 * calls Done.
 */
#include "engine/app/SplashWindow.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>

#include "Units/base/CommandLine.h"
#include "Units/base/QuickRegIniFile.h"
#include "Units/base/Rounding.h"
#include "Units/gui/DIBmp.h"
#include "engine/app/EngineStart.h"
#include "engine/app/SkinFolders.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"

TDragThumbForm* SplashForm = nullptr;

namespace {

constexpr double LongestShrinkMS = 60000;

} // namespace

TAboutForm::TAboutForm(TComponent* AOwner) : TDragThumbForm(AOwner)
{
    SetThreaded(true);
    AnimMode = LAM_Zoom;
    OnAnim = [this](TObject&) { SplashAnim(*this); };
}

TAboutForm::~TAboutForm() { EndThread(); }

void SplashAnim(TAboutForm& Form)
{
    const double t = Form.MotionStep;
    Form.TargetCenter = {Form.StartX, Form.StartY};
    // The sine is added at each step, so it sets the turning speed; the turn reverses about every
    // 11000 units of t.
    Form.TargetAngle += float(std::sin(t * 0.000285 + std::numbers::pi) * 0.04);
    Form.Angle = Form.TargetAngle;
    Form.TargetTrans = 255;
    Form.Trans = 255;
    // Gives 250 / 500 = 0.5 at t = 0 and about 0.34 from 60000 on; the clamp also keeps a negative
    // t out of the square root.
    Form.TargetZoom = float(250 / (std::sqrt(std::clamp(t, 0.0, LongestShrinkMS)) + 500));
    Form.Zoom = Form.TargetZoom;
}

void ShowSplash()
{
    if (SplashForm)
        return;
    TDIB Picture(1, 1, 32, false);
    try {
        Picture.LoadFromFile(GetSkinFile(u"Title.png"));
    } catch (const std::exception&) {
        return; // a start without its picture is still a start
    }
    Picture.SetBitCount(32);
    Picture.QuickStretch_PPI(int32_t(Round(Screen->PixelsPerInch() * 4.0 / 3)), 0);
    auto* Form = new TAboutForm(Application);
    Form->Reference = &SplashForm;
    SplashForm = Form;
    // Set before Init, which needs the centre for the top left corner: 1920 wide with a 400 wide
    // picture gives 960 - 200 = 760.
    Form->StartX = Screen->Width() * 0.5;
    Form->StartY = Screen->Height() * 0.5;
    Form->Init(int32_t(Round(Form->StartX - Picture.Width() * 0.5)), int32_t(Round(Form->StartY - Picture.Height() * 0.5)),
               Picture);
    Form->AnimSpeed = 8;
}

void CloseSplash()
{
    if (SplashForm)
        SplashForm->Done(false);
}

void ShowSplashIfWanted()
{
    // Without a settings file, or without the value in it, the splash is wanted.
    if (AppSettingsFile && !AppSettingsFile->ReadBool(u"General\\MIDIForm", u"SplashBox", true))
        return;
    if (ProgramCommandLine().Has(TCommandSwitch::NoSplash))
        return;
    ShowSplash();
}
