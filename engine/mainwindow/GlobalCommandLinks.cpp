/*
 * Keeps one pointer to the links object that answers the commands; it is never null, since it
 * starts at an idle instance and falls back to it. The base methods with bodies here reach the
 * typing keyboard and, while an engine exists, its MIDI devices.
 */
#include "engine/mainwindow/GlobalCommandLinks.h"

#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/mainwindow/TypingKeyboard.h"

namespace {

TGlobalCommandLinks IdleGlobalCommandLinks;
TGlobalCommandLinks* CurrentGlobalCommandLinks = &IdleGlobalCommandLinks;

} // namespace

TGlobalCommandLinks& GlobalCommandLinks() { return *CurrentGlobalCommandLinks; }

void InstallGlobalCommandLinks(TGlobalCommandLinks* Links)
{
    // The object is not owned, so its owner must install another or nullptr before destroying it.
    CurrentGlobalCommandLinks = Links ? Links : &IdleGlobalCommandLinks;
}

// Without the leading :: the method would call itself without end.
bool TGlobalCommandLinks::TypingKeyboardOn() { return ::TypingKeyboardOn(); }

bool TGlobalCommandLinks::TypedKeyDown(uint32_t KeyData) { return TypingKeyDown(KeyData); }

void TGlobalCommandLinks::SendControllerText(const std::string& Text)
{
    if (EngineObjects)
        EngineObjects->MIDIDevices().Controllers().SendControllerText(Text);
}

void TGlobalCommandLinks::MIDIDevicesChanged()
{
    if (EngineObjects)
        EngineObjects->MIDIDevices().DeviceCheck().ScheduleMIDIDeviceCheck();
}
