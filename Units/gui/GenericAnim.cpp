/*
 * Runs small animated windows on the GUI thread and one waiting animation on a thread of its own.
 * StartGenericAnim makes a window, connects it to the shared clock and lists it; each tick hands
 * the elapsed time to the window's handler, and a false result leads through Done to the
 * destructor, which takes the window off the clock and the list. Drifting texts and rings differ
 * only in their handler and in what ID holds. The waiting animation is counted by StartWaitAnim
 * and StopWaitAnim, which have to be paired, and is reached through hooks that InitGenericAnimUnit
 * installs.
 */
#include "Units/gui/GenericAnim.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "Units/base/AllTools_Color.h"
#include "Units/base/Rounding.h"
#include "Units/base/WindowTools.h"
#include "Units/gui/AnimClockConnection.h"
#include "Units/gui/AnimationSettings.h"
#include "Units/gui/GlyphCursors.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Screen.h"
#include "platform/win/Atoms.h"
#include "platform/win/Focus.h"
#include "platform/win/TimerQueues.h"

bool GenericAnimsVisible = true;

namespace {

constexpr double Pi = std::numbers::pi;
const char16_t* const WaitAnimAtomName = u"Quorvane waiting cursor animation";

// The living generic animations, in the order they started.
std::vector<TGenericAnimForm*>& RunningAnims()
{
    static std::vector<TGenericAnimForm*> List;
    return List;
}

TWaitAnimForm* WaitAnim = nullptr;
ATOM WaitAnimAtom = 0;

// The fraction with the sign of X.
double Frac(double X)
{
    return X - std::trunc(X);
}

void ClearToTransparent(TDIB& DIB)
{
    DIB.FillRect(DIB.GetRect(), 0, 256);
}

} // namespace

TGenericAnimForm::~TGenericAnimForm()
{
    // Off the clock first, so that no tick reaches a form that is going away.
    DisconnectSharedAnimTimer_ByObj(this);
    if (Reference && *Reference == this)
        *Reference = nullptr;
    // A form whose clock connection failed was never listed; the erase then finds nothing.
    std::erase(RunningAnims(), this);
}

void TGenericAnimForm::Done()
{
    // The variable is cleared before the release, so its holder stops using the form at once. The
    // comparison leaves it alone when it already names a newer animation.
    if (Reference && *Reference == this) {
        *Reference = nullptr;
        Reference = nullptr;
    }
    Release();
}

void TGenericAnimForm::FirstShow()
{
    SetPos(Pos(), true);
    SetVisible(GenericAnimsVisible);
}

void TGenericAnimForm::AnimTimerTick(void* Form)
{
    static_cast<TGenericAnimForm*>(Form)->Tick();
}

void TGenericAnimForm::Tick()
{
    // The handler gets the time before this tick's step is added, so a new animation starts at 0.
    AnimStep = AnimStepI;
    // The first tick always shows the animation.
    const bool Ended = OnUpdateAnim && !OnUpdateAnim(*this) && AnimStepI != 0;
    AnimStepI += GetSharedAnimStep_MS();
    // Last: without a window the animation is freed at once.
    if (Ended)
        Done();
}

bool TGenericAnimForm::DriftAnimHandler(TGenericAnimForm& Sender)
{
    const double T = Sender.AnimStep;
    // The square of Fade is taken from 300, not 255, which holds the picture opaque for about 450
    // ms; it reaches 0 near 1154 ms, and that ends the animation.
    const double Fade = 0.015 * T;
    Sender.SetAlpha(int32_t(std::clamp<int64_t>(300 - Round(Fade * Fade), 0, 255)));
    if (T > 400) {
        // Each position comes from the start position and the whole drift time, so rounding errors
        // do not add up. At T = 640 and 0.5 pixels per ms the offset is 120 pixels.
        const TRect& From = Sender.OrigPos;
        const int32_t X = From.Left + int32_t(Round((T - 400) * Sender.HSpeed));
        const int32_t Y = From.Top + int32_t(Round((T - 400) * Sender.VSpeed));
        Sender.SetPos({X, Y, X + From.Right - From.Left, Y + From.Bottom - From.Top}, false);
    }
    Sender.Repaint();
    return Sender.Alpha() > 0;
}

bool TGenericAnimForm::RingAnimHandler(TGenericAnimForm& Sender)
{
    // Duration 0 keeps P at 0 and the result true: such a ring stays as it is until something else
    // ends it.
    const int32_t Duration = Sender.ID.X;
    const double P = Duration <= 0 ? 0.0 : std::min(Sender.AnimStep / Duration, 1.0);
    if (TDIB* DIB = Sender.DIB()) {
        ClearToTransparent(*DIB);
        // The white gets stronger with progress: 64 at the start, 160 halfway, 256 at the end.
        const int32_t C = int32_t(Round(192 * P + 64));
        const float H = float(DIB->Width()) / 2, L = H - 0.5f;
        // One angle stays at pi / 2 while the other falls from 2.5 pi to pi / 2; at a quarter of
        // the time it is 2 pi.
        DIB->DrawCircleEx_A(L, L, L - (L + 0.5f) / 16, 1, L, L, H + 0.5f, 1, float(Pi / 2),
                            float(2 * Pi * (1.25 - P)), L, L, ScaleColorAlpha(0xFFFFFFFF, C), 1.0f);
    }
    // Tick adds its step after the handler, so AnimStepI is still this tick's time. The extra 25
    // ms leave time for the finished ring to show: a 500 ms ring goes on until 525.
    const bool Going = Duration == 0 || Sender.AnimStepI < Duration + 25;
    const TPoint Cursor = GlyphCursorSize();
    Sender.MoveToCursor({Cursor.X / 4, Cursor.Y});
    return Going;
}

TGenericAnimForm* StartGenericAnim(const TRect& R, TDIB* DIB, TOnUpdateAnimEvent Handler)
{
    if (FancyAnimationsLevel <= 1)
        return nullptr;
    auto* Anim = new TGenericAnimForm(Application);
    Anim->SetPos(R, true);
    Anim->OrigPos = Anim->Pos();
    Anim->ID = {Anim->OrigPos.Left, Anim->OrigPos.Top};
    if (DIB) {
        // This converts the caller's own picture, not a copy.
        DIB->SetBitCount(32);
        DIB->DrawPart(*Anim->DIB(), 0, 0, DIB->GetRect());
    }
    Anim->OnUpdateAnim = Handler;
    // Connected before it is started or listed, so a failure needs no more than a plain delete.
    if (!ConnectSharedAnimTimer({&TGenericAnimForm::AnimTimerTick, Anim}, true)) {
        delete Anim;
        return nullptr;
    }
    ResetSharedAnimOverflow();
    Anim->Start();
    RunningAnims().push_back(Anim);
    return Anim;
}

TGenericAnimForm* StartGenericAnimAt(TPoint TopLeft, TDIB* DIB, TOnUpdateAnimEvent Handler)
{
    const int32_t W = DIB ? DIB->Width() : 0, H = DIB ? DIB->Height() : 0;
    return StartGenericAnim({TopLeft.X, TopLeft.Y, TopLeft.X + W, TopLeft.Y + H}, DIB, Handler);
}

TGenericAnimForm* StartDriftAnim(TPoint TopLeft, TDIB* DIB, float HSpeed, float VSpeed)
{
    // Runs before the new animation exists, so that it does not hurry itself. A text at 120 ms
    // jumps to 400, where the drift begins; one already at 700 keeps its time.
    for (TGenericAnimForm* Running : RunningAnims())
        if (Running->OnUpdateAnim == &TGenericAnimForm::DriftAnimHandler && Running->ID == TopLeft)
            Running->AnimStepI = std::max(Running->AnimStepI, 400);
    TGenericAnimForm* Anim = StartGenericAnimAt(TopLeft, DIB, &TGenericAnimForm::DriftAnimHandler);
    if (Anim) {
        // From pixels per 24 ms to pixels per ms. Setting the speeds after the start is early
        // enough, as the handler uses them only past 400 ms.
        Anim->HSpeed = HSpeed / 24;
        Anim->VSpeed = VSpeed / 24;
    }
    return Anim;
}

TGenericAnimForm* CreateTextImage(TPoint Pos, const std::u16string& Text, TQuickFont* Font, float HSpeed,
                                  float VSpeed, uint32_t Color)
{
    if (Text.empty())
        return nullptr;
    TQuickFont UIFont;
    if (!Font) {
        UIFont.SetName(UIFontName);
        UIFont.SetHeight(float(std::clamp(MainDispMetrics->ScalePixels(14), 1, 1000)));
        UIFont.SetWeight(0.25f);
        UIFont.FXSpacing = UIFont.Weight();
        Font = &UIFont;
    }
    TDIB Picture(16, 16, 32, false);
    TRect R{0, 0, 10000, 10000};
    Picture.DrawText_Shadow(*Font, Text, R, 0, Color, 0xFF000000, 256, 6.0f);
    // Needs the picture's size after the text is drawn. With a desktop ending at 1920, a picture
    // 200 wide and Pos.X 1800, the left edge is 1720 instead of 1795.
    const TPoint At{std::min(Pos.X - 5, Screen->DesktopRect().Right - Picture.Width()),
                    Pos.Y + 1 - Picture.Height() / 2};
    return StartDriftAnim(At, &Picture, HSpeed, VSpeed);
}

TGenericAnimForm* StartRingAnim(int32_t Duration)
{
    const int32_t S = MainDispMetrics->ScalePixels(16);
    TGenericAnimForm* Anim = StartGenericAnim({0, 0, S, S}, nullptr, &TGenericAnimForm::RingAnimHandler);
    // StartGenericAnim has put the window's left edge into ID.X; the handler reads the duration
    // there.
    if (Anim)
        Anim->ID.X = Duration;
    return Anim;
}

void DoneAllGenericAnims()
{
    // A copy, because Done can free a form at once and its destructor then erases it from the list
    // being walked.
    const std::vector<TGenericAnimForm*> Running = RunningAnims();
    for (auto It = Running.rbegin(); It != Running.rend(); ++It)
        if ((*It)->OnUpdateAnim == &TGenericAnimForm::RingAnimHandler)
            (*It)->Done();
}

TWaitAnimForm::TWaitAnimForm(TComponent* AOwner) : TThreadedLayeredControl(AOwner), FMetrics(*MainDispMetrics)
{
    SetThreaded(true);
}

TWaitAnimForm::~TWaitAnimForm()
{
    EndThread(); // its steps read our fields
    // StopWaitAnim has cleared the pointer before its delete; this covers a form deleted in
    // another way.
    if (WaitAnim == this)
        WaitAnim = nullptr;
}

void TWaitAnimForm::FirstShow()
{
    ResetAnimTime();
    const int32_t S = FMetrics.ScalePixels(33) | 1; // odd: the centre falls on a pixel
    DotSize = 2.2f * FMetrics.PPIScaling;
    SetPos({0, 0, S, S}, false);
    SetVisible(true);
}

void TWaitAnimForm::AnimTick()
{
    TDIB* Image = DIB();
    if (!Image)
        return;
    // The foreground is asked for only at every 16th tick. Out of the foreground the animation
    // goes on at alpha 0 and keeps its count of starts.
    if (++RunningStep % 16 == 0) {
        const int32_t Shown = IsAppInForeground() ? 255 : 0;
        if (Shown != Alpha()) {
            SetAlpha(Shown);
            if (Shown)
                ResetAnimTime(); // the fade-in again
        }
    }
    const double A = FAnimTime;
    // One turn takes 5600 ms. U below swings between 0 and 1 once in four turns, 22400 ms, and
    // sets how far the dots spread.
    const double C = A * 2 * Pi / 5600 - 2.0 / 3;
    const double Turn = Frac(C);
    const double U = (std::sin(2 * Pi * Frac(C / 4)) + 1) / 2;
    const double Spread = 0.85 * U + 0.15;
    const double FadeIn = std::min(A, 500.0) * 0.002;

    ClearToTransparent(*Image);
    const double Centre = (Image->Width() - 1) / 2.0;
    // With U = 1 the six dots stand 60 degrees apart, all alike, on the widest orbit. With U = 0
    // they close up to 9 degrees on three quarters of it, and the last one shrinks to 13/18 of
    // DotSize at a sixth of the opacity.
    const double Step = Spread * 2 * Pi / 6;
    const double Tail = (1 - U) / 6;
    const double Orbit = (Centre - DotSize + 0.5) * (0.25 * U + 0.75);
    // Saturation 1 and lightness 0.7: at lightness 1 every hue would be white.
    const uint32_t Color = HSLToColor(float(Frac(timeGetTime() * 0.0001)), 1.0f, 0.7f) | 0xFF000000;
    for (int32_t I = 0; I < 6; ++I) {
        const double Angle = I * Step - 2 * Pi * Turn;
        Image->DrawCircle_A(float(Centre + std::sin(Angle) * Orbit), float(Centre + std::cos(Angle) * Orbit), 0,
                            float(DotSize * (1 - I * Tail / 3) + 0.5), Color, float((1 - I * Tail) * FadeIn));
    }
    const int32_t W = Image->Width();
    // A quarter of the width to the left and nearly the full height up: (-8, -31) for an image of
    // 33 pixels.
    MoveToCursor({-int32_t(Round(0.25 * W)), -int32_t(Round(0.95 * W))});
}

void StartWaitAnim()
{
    // The first start leaves RefCount at 0 and only further ones add to it, so after two starts
    // the first stop brings it to 0 and the second, at -1, ends the animation.
    if (WaitAnim) {
        ++WaitAnim->RefCount;
        return;
    }
    // Another module of the process shows its own.
    if (FindAtom(WaitAnimAtomName) != 0)
        return;
    WaitAnimAtom = AddAtom(WaitAnimAtomName);
    WaitAnim = new TWaitAnimForm(Application);
    WaitAnim->Start();
}

void StopWaitAnim()
{
    if (!WaitAnim || --WaitAnim->RefCount >= 0)
        return;
    // The atom goes after the window, so another module cannot start its own while this one still
    // shows.
    delete std::exchange(WaitAnim, nullptr);
    DeleteAtom(std::exchange(WaitAnimAtom, ATOM(0)));
}

TWaitAnimForm* WaitAnimForm()
{
    return WaitAnim;
}

bool IsAppInForeground()
{
    // Every window of the window core is this program's.
    return GetForegroundWindow() != nullptr;
}

void InitGenericAnimUnit()
{
    // Starts from the hooks already set, so that the others among them are kept.
    TWindowToolsHooks Hooks = WindowToolsHooks();
    Hooks.StartWaitAnim = StartWaitAnim;
    Hooks.StopWaitAnim = StopWaitAnim;
    SetWindowToolsHooks(std::move(Hooks));
}

void DoneGenericAnimUnit()
{
    StopWaitAnim();
}
