#pragma once
// The keyboard panel of a channel's plugin window: an on-screen keyboard that plays the channel
// and whose gutter picks the channel's root note and key zone, its touch form, the choice
// between the sample's root and a rendered preset's root, and the panel's caption. GUI thread.
#include <cstdint>

class TCustomVectorPanel;
class TPluginChannelControls;
class TPluginForm;
class TPublicChannel;
class TQuickCheckBox;
class TQuickVectorMIDIKb;
class TSelector;
class TVectorPanel;

// Added to the notes the keyboard plays while it is in its touch form.
constexpr uint32_t TouchKbNoteFlag = 0x80000000u;

class TPluginKeyboard {
public:
    TPluginKeyboard(TPluginForm& Form, TPluginChannelControls& Controls, TCustomVectorPanel& Panel);

    // The root, the zone, mono mode and the root choice from the channel.
    void Refresh();
    void SetMono(bool On);
    void SetTouch(bool On);
    // DefNoteBtn: a Pelmorra preset's root back to its default, else C5 and no zone.
    void ResetRoot();
    // The key scrolled to the middle of the keyboard's view.
    void CentreKey(int32_t Key);
    void ScrollToRoot() { CentreKey(EditedRoot()); }
    // A note the channel plays, lit or put out.
    void ShowPlayedKey(int32_t Key, bool Down);
    void UpdateCaption();
    // The keyboard's width and the row's height in the panel, below its other controls.
    void Place(int32_t Top, int32_t Width);

    TQuickVectorMIDIKb& Keyboard() const { return *FKeyboard; }
    TVectorPanel& View() const { return *FView; }
    TSelector& MiddleNoteSelect() const { return *FMiddleNoteSelect; }
    uint32_t MIDIKbNoteFlag = 0;

private:
    // Where the edited root lives (MiddleNoteP): the sample's, or the rendered preset's.
    int32_t* MiddleNoteP() const;
    bool EditsPresetRoot() const;
    int32_t EditedRoot() const;
    void LayerChanged();
    // Root and zone stored as one edit of the user's.
    void Store(int32_t Root, int32_t Low, int32_t High);
    void PlayNote(int32_t Note, int32_t Velocity);

    TPluginForm& FForm;
    TPluginChannelControls& FControls;
    TCustomVectorPanel& FPanel;
    TVectorPanel* FView = nullptr;
    TQuickVectorMIDIKb* FKeyboard = nullptr;
    TQuickCheckBox* FTouchBox = nullptr;
    TSelector* FMiddleNoteSelect = nullptr;
    bool FRefreshing = false;
};
