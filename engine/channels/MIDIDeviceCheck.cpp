/*
 * Runs a short series of device checks off a private window's timer: scheduling arms the timer,
 * and a tick that finds the program ready does one check and re-arms it until the count is used
 * up.
 */
#include "engine/channels/MIDIDeviceCheck.h"

namespace {

constexpr UINT_PTR MIDIRefreshTimerID = 1;

} // namespace

TMIDIDeviceCheck::TMIDIDeviceCheck(TMIDIDeviceLinks& Links)
    : FLinks(Links), FWnd(AllocateHWnd([this](HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) -> LRESULT {
          if (Msg == WM_TIMER && WParam == MIDIRefreshTimerID) {
              MIDIRefreshTimerTimer();
              return 0;
          }
          return DefWindowProc(Wnd, Msg, WParam, LParam);
      }))
{
}

TMIDIDeviceCheck::~TMIDIDeviceCheck()
{
    KillTimer(FWnd, MIDIRefreshTimerID);
    DeallocateHWnd(FWnd);
}

void TMIDIDeviceCheck::ScheduleMIDIDeviceCheck()
{
    // A new report during a running series starts the count and the interval over, since SetTimer
    // with the same ID replaces the timer.
    MIDIRefreshCount = MIDIDeviceChecks;
    SetTimer(FWnd, MIDIRefreshTimerID, MIDIRefreshInterval);
}

void TMIDIDeviceCheck::MIDIRefreshTimerTimer()
{
    // Not ready yet: the timer keeps running and tries again.
    if (!FLinks.ProgramReady() || FLinks.ShuttingDown())
        return;
    // Stopped first, so that no tick can start another check inside this one.
    KillTimer(FWnd, MIDIRefreshTimerID);
    FLinks.CheckMIDIDevices();
    if (--MIDIRefreshCount > 0)
        SetTimer(FWnd, MIDIRefreshTimerID, MIDIRefreshInterval);
}
