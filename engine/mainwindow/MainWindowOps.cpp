/*
 * Works out whether the song position may move, and does small jobs for the main window: step
 * LEDs, metronome sample, zip progress and zoom. The unlock flag and the live-zone test combine
 * into SongPosFree, and a change of that result reaches the play range and the slider. The class
 * does not watch the play button or the transport, so UpdateSongPosFree has to be called again
 * after they change.
 */
#include "engine/mainwindow/MainWindowOps.h"

#include <algorithm>
#include <cmath>

#include "Units/base/ProgramPaths.h"
#include "Units/controls/CommonQuickControls_PaintBox.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/QuickScroller.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/Transport.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/SongState.h"
#include "engine/channels/StepSeqForm.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "engine/mixer/MixResources.h"

namespace {

constexpr int64_t ZipProgressSteps = 21;
constexpr double ZoomExponent = 0.225;

} // namespace

TMainWindowOps::TMainWindowOps(TEngineObjects& SetEngine) : Engine(SetEngine) {}

void TMainWindowOps::SetSongPosUnlocked(bool Value)
{
    SongPosUnlocked = Value;
    UpdateSongPosFree();
}

bool TMainWindowOps::LiveZoneHoldsPosition() const
{
    const TTransport& T = Engine.Transport();
    return T.PerformanceMode && T.PerformanceStart > 0 && Engine.Song().SongMode && StartBtn && StartBtn->Down();
}

void TMainWindowOps::UpdateSongPosFree()
{
    const bool Free = SongPosUnlocked && !LiveZoneHoldsPosition();
    if (Free == SongPosFree)
        return;
    SongPosFree = Free;
    {
        // The play range is updated under MixLock, and the inner block releases the lock before
        // the slider is touched.
        TPICriticalSectionLock Lock(Engine.Mix().MixLock);
        Engine.Transport().UpdatePlayRange();
    }
    if (SongPosSlider)
        SongPosSlider->SetEnabled(Free);
}

void TMainWindowOps::ResetStepLEDs()
{
    LastStepLED = -1;
    if (!StepSeqForm)
        return;
    StepSeqForm->UpdateLeds();
    StepSeqForm->PosLEDPanel->Invalidate();
}

std::u16string MetronomeFileName(int32_t& Number)
{
    // The clamped value goes back to the caller, so 7 becomes 3. Zero adds no digit, 1 gives
    // Metronome2.wav and 3 gives Metronome4.wav.
    Number = std::clamp(Number, 0, 3);
    return Number == 0 ? u"Metronome.wav" : u"Metronome" + std::u16string(1, char16_t(u'1' + Number)) + u".wav";
}

void TMainWindowOps::LoadMetronomeSound()
{
    const std::u16string Name = MetronomeFileName(MetronomeNumber);
    LoadChannelSample(Engine.SampleWork(), Engine.MetronomeChannel(), ProgramFolder + u"Data/System/" + Name, 0);
    Engine.Posts().ShowHintMsg(u"");
}

void TMainWindowOps::ZipMasterProgress(int64_t ItemSize, int64_t TotalSize)
{
    if (TotalSize <= 0)
        return;
    // Whole steps before and after the item: with a total of 2100, going from 50 to 150 moves 0 to
    // 1 and shows b, while 150 to 180 stays at 1 and shows nothing new. At 2100 the step is 21,
    // which the clamp holds at u.
    const int64_t Before = ZipProgressDone * ZipProgressSteps / TotalSize;
    ZipProgressDone += ItemSize;
    const int64_t After = ZipProgressDone * ZipProgressSteps / TotalSize;
    if (After == Before)
        return;
    const char16_t Letter = char16_t(u'a' + std::clamp<int64_t>(After, 0, ZipProgressSteps - 1));
    if (ShowHintMsgDirect)
        ShowHintMsgDirect(u"^." + std::u16string(1, Letter) + u"Processing zip file");
}

void TMainWindowOps::ZoomInMenuClick(TQuickScroller& Scroller, int32_t Tag, double Center)
{
    // Tag 0 gives a factor of about 0.86 and Tag 1 about 1.17; the two multiply to 1.
    Scroller.Zoom(std::pow(2.0, (2 * Tag - 1) * ZoomExponent), Center);
}

std::u16string TextOrNone(const std::u16string& Text) { return Text.empty() ? u"(нет) " : Text; }
