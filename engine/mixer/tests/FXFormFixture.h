/*
 * Runs a real TFXForm over a real track table, so that a test can drive the window and then look
 * at both the tracks and the calls the window made. TFXFormFixture builds the rig, the tracks and
 * the links first and creates the form last, in its constructor's body. Calls from the form reach
 * TRecordingFXFormLinks, which mostly stores them in vectors and counters. Loads of track states
 * are passed on to the state-file model, and value changes are written to the tracks as well once
 * a test has set ApplyValuesTo.
 */
#pragma once
// The mixer window on a plain form of the headless window core, with the track table and a
// state-file model behind it; the links record what the window asks of the main window.
#include "PresetRig.h"
#include "Units/controls/tests/ControlKit.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXForm.h"
#include "engine/mixer/FXTrackStateFiles.h"
#include "engine/mixer/MixerTrackBtn.h"
#include "engine/mixer/MixerTracks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TRecordingFXFormLinks : public TFXFormLinks {
public:
    // Only a reference to the state files is kept, so they must outlive the links.
    explicit TRecordingFXFormLinks(TFXTrackStateFiles& Files) : Files(Files) {}
    void AutoSaveProject(int32_t Mode) override { AutoSaves.push_back(Mode); }
    void LoadFXTrackState(int32_t Track, const std::u16string& FileName) override { Files.LoadFXTrackState(Track, FileName); }
    void RefreshMixerDependents() override { ++Refreshes; }
    void CurrentFXTrackChanged() override { ++CurrentChanges; }
    void PopupPluginMenu(TPluginRack& Slot, TPoint Screen) override { PluginMenus.push_back({&Slot, Screen}); }
    void PopupMenu(TPopupMenu& Menu, TPoint Screen) override
    {
        EffectsMenus.push_back(Screen);
        PoppedUp = &Menu;
    }
    TFXTrackStateFiles* MixStateFiles() override { return &Files; }
    void FrontVolWheelChange(int32_t ID, int32_t Value) override
    {
        // The change is recorded whether or not it is applied, so a test can check the request
        // alone with the tracks left untouched.
        ValueChanges.push_back({ID, Value});
        if (ApplyValuesTo)
            SetFXEventValue(*ApplyValuesTo, ID, Value);
    }
    // Answers NewIndex modulo 10 when MovesSlots, else that nothing moved.
    int32_t MoveSlotPlugin(int32_t Track, int32_t Slot, int32_t NewIndex) override
    {
        SlotMoves.push_back({Track, Slot, NewIndex});
        // Adding 10 first keeps the remainder from going negative: -1 gives 9 and 10 gives 0.
        // Nothing is moved in the tracks; only the answer the window gets is different.
        return MovesSlots ? (NewIndex + 10) % 10 : Slot;
    }
    void ShowHelpContext(int32_t Context) override { HelpContexts.push_back(Context); }
    TWinControl* WorkArea() override { return DockArea; }
    void ShowRemoteControlForm(const std::vector<int32_t>& EventIDs) override { LinkedIDs = EventIDs; }
    void OpenAudioEditor(int32_t Track, const std::u16string& TemplateName) override
    {
        AudioEditors.push_back({Track, TemplateName});
    }
    void AutoSetupPDC(bool Interactive, bool Force) override { PDCSetups.push_back({Interactive, Force}); }
    int32_t CountArmedFXTracks() override { return ArmedTracks; }
    void ShowMixerRenderDialog() override { ++RenderDialogs; }
    struct TSlotMove {
        int32_t Track, Slot, NewIndex;
        // Lets tests compare whole vectors of moves at once.
        bool operator==(const TSlotMove&) const = default;
    };
    std::vector<TSlotMove> SlotMoves;
    bool MovesSlots = false;
    std::vector<int32_t> HelpContexts;
    TWinControl* DockArea = nullptr;
    std::vector<int32_t> LinkedIDs;
    std::vector<std::pair<int32_t, std::u16string>> AudioEditors;
    std::vector<std::pair<bool, bool>> PDCSetups;  // interactive, forced
    int32_t ArmedTracks = 0;
    int32_t RenderDialogs = 0;
    struct TPluginMenuCall {
        // The slot is kept by address: an entry tells which rack was asked for, not what it held
        // at the time.
        TPluginRack* Slot;
        TPoint At;
    };
    TFXTrackStateFiles& Files;
    std::vector<int32_t> AutoSaves;
    int32_t Refreshes = 0;
    int32_t CurrentChanges = 0;
    std::vector<TPluginMenuCall> PluginMenus;
    std::vector<TPoint> EffectsMenus;
    TPopupMenu* PoppedUp = nullptr;
    std::vector<std::pair<int32_t, int32_t>> ValueChanges;  // ID, value
    // Values stored as the main window's value handler would, when set.
    TMixerTracks* ApplyValuesTo = nullptr;
};

class TFXFormFixture : public ::testing::Test {
protected:
    explicit TFXFormFixture(TKitFonts Fonts = TKitFonts::Recording) : Kit(Fonts)
    {
        // The tracks have to exist before the form is made over them.
        Mixer.CreateFXTracks();
        // A window of its own at the screen's corner: the kit's host is smaller than the mixer.
        Owned = std::make_unique<TFXForm>(nullptr, Mixer, Links);
        Form = Owned.get();
        Form->SetBounds(0, 0, 980, 600);
        Form->Show();
        // Handles what showing the window has queued, so that each test starts from a settled
        // window.
        Kit.Pump();
    }

    TPluginRack& Slot(int32_t Track, int32_t Index) { return *Mixer.Track(Track).PluginsT[Index]; }
    // Fills the slot through the rig's helper, then marks it as an effect.
    void GivePlugin(int32_t Track, int32_t Index, const std::u16string& Name)
    {
        GivePresetKeeper(Slot(Track, Index), Name, 4);
        Slot(Track, Index).IsFX = true;
    }
    // Takes a point inside a track's strip and gives it in screen coordinates, which is what
    // GetFXTrackAt and GetPluginAt work with.
    TPoint StripPoint(int32_t Track, TPoint At)
    {
        return Form->Controls(Track).BackBtn->ClientToScreen(At);
    }
    // DropFiles wants a point relative to the form, so the screen point is converted back. The
    // result tells whether the drop was taken; what becomes of Effect is not passed on.
    bool Drop(TStringList& Files, TPoint Screen)
    {
        int32_t Effect = 1;
        return Form->DropFiles(Files, Form->ScreenToClient(Screen), Effect);
    }

    // The order of these members matters. They are built from the top down and destroyed from the
    // bottom up: Mixer refers to Rig and TrackLinks, Files to Rig and StateLinks, and Links to
    // Files, so each must come after what it refers to.
    TPresetRig Rig;
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Rig.Hosting, TrackLinks};
    TFXTrackStateLinks StateLinks;
    TFXTrackStateFiles Files{Rig.Model, StateLinks};
    TRecordingFXFormLinks Links{Files};
    TControlKit Kit;
    std::unique_ptr<TFXForm> Owned; // goes before the kit
    // A plain pointer to the window that Owned holds, for short access in tests; it must not be
    // deleted.
    TFXForm* Form = nullptr;
};
