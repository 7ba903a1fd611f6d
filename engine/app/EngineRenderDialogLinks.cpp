/*
 * Lets the render dialog drive the program: it switches between song and pattern, stops the
 * transport, disarms recording, resets channels and works the main window's caption and state.
 * Engine requests go through E, window requests through the application's main form, which may be
 * absent. NewWAVRenderForm builds the dialog on the same engine objects.
 */
#include "engine/app/EngineRenderDialogLinks.h"

#include "engine/app/EngineObjects.h"
#include "engine/app/EngineStart.h"
#include "engine/app/Transport.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/WAVRenderForm.h"
#include "platform/vcl/Application.h"

// The switch runs opposite to the song mode flag: 0 is song and 1 is pattern.
int32_t TEngineRenderDialogLinks::SongPatternSwitch() { return E.Song().SongMode ? 0 : 1; }

// Undoes the inversion of SongPatternSwitch, so a value read there and written back restores the
// mode: 0 sets song mode to 1, and a nonzero value sets it to 0.
void TEngineRenderDialogLinks::SetSongPatternSwitch(int32_t Value) { E.Transport().SetSongMode(Value == 0 ? 1 : 0, 0); }

void TEngineRenderDialogLinks::StopTransport() { E.Transport().SetTransportPlaying(Transport_Stop, 0); }

void TEngineRenderDialogLinks::DisarmRecording() { E.Transport().SetRecordArmed(false); }

void TEngineRenderDialogLinks::ResetAllChannels() { E.Transport().ResetAllChannels(0, true); }

void TEngineRenderDialogLinks::UpdatePlayRange()
{
    // The mixer lock is held for the whole update, so code that takes the same lock cannot meet a
    // half-changed range.
    TPICriticalSectionLock Lock(E.Mix().MixLock);
    E.UpdatePlayRange();
}

void TEngineRenderDialogLinks::SetCurrentFXTrack(int32_t Track) { E.Mixer().CurrentFXTrack = Track; }

std::u16string TEngineRenderDialogLinks::MainCaption()
{
    // With no application or no main form the caption reads as empty, and the setters below do
    // nothing.
    TCustomForm* Main = Application ? Application->MainForm() : nullptr;
    return Main ? Main->Caption() : std::u16string();
}

void TEngineRenderDialogLinks::SetMainCaption(const std::u16string& Caption)
{
    if (TCustomForm* Main = Application ? Application->MainForm() : nullptr)
        Main->SetCaption(Caption);
}

void TEngineRenderDialogLinks::MinimizeApplication()
{
    if (TCustomForm* Main = Application ? Application->MainForm() : nullptr)
        Main->SetWindowState(TWindowState::wsMinimized);
}

void TEngineRenderDialogLinks::RestoreApplication()
{
    if (TCustomForm* Main = Application ? Application->MainForm() : nullptr)
        Main->SetWindowState(TWindowState::wsNormal);
}

TQuickRegIniFile* TEngineRenderDialogLinks::Settings() { return AppSettingsFile; }

TWAVRenderForm* NewWAVRenderForm(TComponent* Owner, TEngineObjects& E, TRenderDialogLinks* Links)
{
    // Null Links falls back to the engine's own. The form comes back as a plain pointer, with
    // Owner passed on to its constructor.
    return new TWAVRenderForm(Owner, {E.Render(), E.Routine(), E.Mixer(), E.Recording(), E.Rack(),
                                      Links ? *Links : E.RenderDialogLinks()});
}
