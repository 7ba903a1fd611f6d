#pragma once
// Autosave: a copy of a changed project goes into the backup folder one interval after the
// change ("Untitled (autosaved at 9h41).vnp"), while playing only in the most careful mode
// (else at the stop), and in that mode also right before a plugin loads. Mode 0 only reminds.
// Nothing existing is written over; a failure is shown and logged. GUI thread only.
#include <array>
#include <cstdint>

class TEngineObjects;
class TTamborelMainForm;
class TTimer;

// AutoSaveProject's triggers.
constexpr int32_t AutoSaveDue = 0, AutoSaveBeforeRisk = 1;
// The settings' modes: never (remind), rarely, sometimes, regularly, often (and before risks).
constexpr int32_t AutoSaveNever = 0, AutoSaveOften = 4;
constexpr std::array<uint32_t, 5> AutoSaveIntervals = {600000, 900000, 600000, 300000, 300000};

class TAutoSave {
public:
    TAutoSave(TTamborelMainForm& Form, TEngineObjects& Engine);
    TAutoSave(const TAutoSave&) = delete;
    TAutoSave& operator=(const TAutoSave&) = delete;

    // Mode clamped to 0..4; the timer gets its interval and restarts.
    void SetAutoSaveInterval(int32_t Mode);
    int32_t Mode() const { return FMode; }
    // The timer runs only while the project is changed and not yet autosaved.
    void UpdateAutoSaveTimer();
    void AutoSaveTimerTimer();
    void AutoSaveProject(int32_t Trigger);

    // Owned by the main window; disabled until a change.
    TTimer* const AutoSaveTimer;

private:
    TTamborelMainForm& Form;
    TEngineObjects& Engine;
    int32_t FMode = 2;
};
