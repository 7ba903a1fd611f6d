/*
 * Plays a channel from an on-screen keyboard and edits its root note and key zone on the same
 * control. Refresh copies the channel's values into the controls with FRefreshing raised, so that
 * their change events are not taken for edits. User changes come back through LayerChanged or
 * ResetRoot into Store, which writes them under the mixer's lock. Reading and writing share
 * MiddleNoteP, which picks the integer that holds the edited root. The channel is fetched anew at
 * each use and may be null.
 */
#include "Units/host/engine/PluginKeyboard.h"

#include <algorithm>

#include "Units/audio/SmpLoader.h"
#include "Units/controls/CommonQuickControls2_VectorPanel.h"
#include "Units/controls/CommonQuickControls_CellSelector.h"
#include "Units/controls/MusicControls_VectorKeyboard.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/host/engine/PluginChannelControls.h"
#include "Units/host/engine/PluginForm.h"
#include "engine/channels/NoteNames.h"
#include "engine/channels/PublicChannel.h"
#include "engine/mixer/MixResources.h"
#include "platform/win/PICriticalSection.h"

namespace {

// The two forms of the keyboard.
struct TKbForm {
    uint32_t NoteFlag;
    int32_t BlackWidth, WhiteWidth, BlackAspect, Gutter;
    float FontHeight, FontAspect;
    uint8_t Gestures;
};
constexpr TKbForm NormalKb{0, 8, 13, 690, 14, 11, 0.77f, igPressAndTap};
constexpr TKbForm TouchKb{TouchKbNoteFlag, 30, 33, 400, 0, 14, 0.85f, igZoom | igPan | igRotate | igPressAndTap};

constexpr int32_t KbHeight = 64;
constexpr int32_t DefaultRoot = 60;
// The full range 0 to 256 stands for no zone. A zone of 0 to 127 still counts as one, because its
// upper end is below 256, and the caption names it.
constexpr int32_t NoZoneLow = 0, NoZoneHigh = 256;

} // namespace

TPluginKeyboard::TPluginKeyboard(TPluginForm& Form, TPluginChannelControls& Controls, TCustomVectorPanel& Panel)
    : FForm(Form), FControls(Controls), FPanel(Panel)
{
    FView = new TVectorPanel(&Form);
    FView->SetParent(&Panel);
    FView->SetScrollOptions(FView->ScrollOptions() | sbScrollChildren);
    FView->SetColor(Panel.Color());
    Controls.Keep(*FView, u"MIDIKbPanel");

    FKeyboard = new TQuickVectorMIDIKb(&Form);
    FKeyboard->SetParent(FView);
    FKeyboard->Hint = u"|Root note and key zone";
    FKeyboard->Tag = -1;
    FKeyboard->UpdateKeyColors();
    Controls.Keep(*FKeyboard, u"MIDIKb");
    FKeyboard->OnLayerChange = [this](TObject&) { LayerChanged(); };
    FKeyboard->OnNoteOn = [this](TObject&, int32_t Note, int32_t Velocity) { PlayNote(Note, Velocity); };
    // A release takes the same path as a press with the velocity negated: 100 on the way down,
    // -100 on the way up.
    FKeyboard->OnNoteOff = [this](TObject&, int32_t Note, int32_t Velocity) { PlayNote(Note, -Velocity); };

    FTouchBox = new TVectorCheckBox(&Form);
    FTouchBox->SetParent(&Panel);
    FTouchBox->SetCaption(u"Touch");
    FTouchBox->Hint = u"|Touch keyboard";
    FTouchBox->Tag = -1;
    Controls.Keep(*FTouchBox, u"TouchKbBox");
    FTouchBox->OnClick = [this](TObject&) { SetTouch(FTouchBox->Checked()); };

    FMiddleNoteSelect = new TSelector(&Form);
    FMiddleNoteSelect->SetParent(&Panel);
    FMiddleNoteSelect->SetNumCols(2);
    FMiddleNoteSelect->SetMax(1);
    FMiddleNoteSelect->Hint = u"|Edited root note";
    FMiddleNoteSelect->Tag = -1;
    Controls.Keep(*FMiddleNoteSelect, u"MiddleNoteSelect");
    // Refresh can itself set this selector back to 0; the flag keeps that from starting a second
    // Refresh inside the first.
    FMiddleNoteSelect->OnChange = [this](TObject&) {
        if (!FRefreshing)
            Refresh();
    };

    auto* DefNote = new TQuickBtn(&Form);
    DefNote->SetParent(&Panel);
    DefNote->SetCaption(u"Сброс");
    DefNote->Hint = u"|Default root note";
    DefNote->Tag = -1;
    Controls.Keep(*DefNote, u"DefNoteBtn");
    DefNote->OnClick = [this](TObject&) { ResetRoot(); };

    // Has to come last: it measures and scrolls the view and keyboard created above, and gives the
    // keys their first sizes.
    SetTouch(false);
}

// Leaves 4 pixels at either side, so a width of 400 gives a view of 392. The scroll bar's size is
// added to the height so it does not cover the keys. The scroll range is set after UpdateMetrics,
// from the keyboard's width at that point.
void TPluginKeyboard::Place(int32_t Top, int32_t Width)
{
    FView->SetBounds(4, Top, Width - 8, KbHeight + FView->HScrollerSize());
    FKeyboard->SetBounds(0, 0, FKeyboard->Width(), KbHeight);
    FKeyboard->UpdateMetrics();
    FView->SetHMax(FKeyboard->Width());
}

// The selector's second cell counts just for the two rendered file types; for other channels the
// sample's own root is edited.
bool TPluginKeyboard::EditsPresetRoot() const
{
    const TPublicChannel* C = FControls.Channel();
    return C && (C->FileType == SFT_SynthPreset || C->FileType == SFT_VaziZozur) && FMiddleNoteSelect->Value() == 1;
}

// Null means there is nowhere to store a root: no channel, or the sample's root is chosen and no
// sample is loaded. Store then changes nothing at all, the zone included.
int32_t* TPluginKeyboard::MiddleNoteP() const
{
    TPublicChannel* C = FControls.Channel();
    if (!C)
        return nullptr;
    if (EditsPresetRoot())
        return C->FileType == SFT_SynthPreset ? &C->SSNote : &C->DSParams.Tune;
    return C->WAVSample ? &C->WAVSample->MiddleNote : nullptr;
}

// A result of -1 covers both a missing place for the root and a stored default; Refresh and
// UpdateCaption treat the two alike.
int32_t TPluginKeyboard::EditedRoot() const
{
    const int32_t* Root = MiddleNoteP();
    return Root ? *Root : -1;
}

void TPluginKeyboard::Refresh()
{
    TPublicChannel* C = FControls.Channel();
    if (!C)
        return;
    FRefreshing = true;
    const bool Rendered = C->FileType == SFT_SynthPreset || C->FileType == SFT_VaziZozur;
    FMiddleNoteSelect->SetVisible(Rendered);
    if (Rendered) {
        TStringList Cells;
        Cells.Add(u"Sampler");
        Cells.Add(C->FileType == SFT_SynthPreset ? u"Pelmorra" : u"VaziZozur");
        FMiddleNoteSelect->SetHints(Cells);
    } else
        FMiddleNoteSelect->SetValue(0);
    // Read after the selector has been settled, since its value decides which root this is.
    const int32_t Root = EditedRoot();
    FKeyboard->SetMiddleNote(Root < 0 ? DefaultRoot : Root);
    FKeyboard->SetLayerKey(0, C->LayerMinKey);
    FKeyboard->SetLayerKey(1, C->LayerMaxKey);
    SetMono(C->Monophonic & 1);
    UpdateCaption();
    FRefreshing = false;
}

// Changes the one option bit and keeps the keyboard's others.
void TPluginKeyboard::SetMono(bool On)
{
    FKeyboard->Options = On ? FKeyboard->Options | kbMono : FKeyboard->Options & ~TMIDIKbOptions(kbMono);
}

void TPluginKeyboard::UpdateCaption()
{
    const TPublicChannel* C = FControls.Channel();
    if (!C)
        return;
    const int32_t Root = EditedRoot();
    std::u16string Text = u"Root note: " + (Root < 0 ? std::u16string(u"Default") : NoteNameWithOctave(Root));
    const int32_t Low = C->LayerMinKey, High = C->LayerMaxKey;
    if (Low > NoZoneLow || High < NoZoneHigh)
        Text += u" / zone: " + NoteNameWithOctave(Low) + u" to " + NoteNameWithOctave(High);
    FPanel.SetCaption(Text);
}

void TPluginKeyboard::LayerChanged()
{
    if (FRefreshing)
        return;
    // A default root shows as C5 on the keys: it stays the default unless the user moved it.
    const int32_t Root = EditedRoot();
    // With a stored root of -1 the keys show 60. If a zone edge was dragged and the key is still
    // 60, -1 is stored again; if the root was moved to 62, then 62 is stored.
    const int32_t Moved = FKeyboard->MiddleNote() == (Root < 0 ? DefaultRoot : Root) ? Root : FKeyboard->MiddleNote();
    Store(Moved, FKeyboard->LayerMinKey(), FKeyboard->LayerMaxKey());
}

// A Pelmorra preset gets -1 as its default and keeps its zone. In the other cases the root becomes
// 60 and the zone is cleared along with it.
void TPluginKeyboard::ResetRoot()
{
    if (EditsPresetRoot() && FControls.Channel()->FileType == SFT_SynthPreset)
        Store(-1, FControls.Channel()->LayerMinKey, FControls.Channel()->LayerMaxKey);
    else
        Store(DefaultRoot, NoZoneLow, NoZoneHigh);
    // Store updates the caption but not the keys, so they are read back from the channel here.
    Refresh();
}

void TPluginKeyboard::Store(int32_t Root, int32_t Low, int32_t High)
{
    TPublicChannel* C = FControls.Channel();
    int32_t* RootP = MiddleNoteP();
    if (!C || !RootP)
        return;
    // Undo is saved before the fields are overwritten, while the channel still holds the old zone.
    if (Low != C->LayerMinKey || High != C->LayerMaxKey)
        FControls.SaveUndo(*FKeyboard);
    // Compared before the write; afterwards the two would always be equal and no new render would
    // follow.
    const bool PresetRootChanged = EditsPresetRoot() && *RootP != Root;
    {
        // The root, zone and resulting pitch change together under the lock. The block ends before
        // the caption update and the reload, so the lock is not held through them.
        TPICriticalSectionLock Lock(C->Hosting.Mix.MixLock);
        *RootP = Root;
        C->LayerMinKey = Low;
        C->LayerMaxKey = High;
        C->UpdateLevels_Pitch();
    }
    UpdateCaption();
    // A rendered preset's root is its render's note: it renders again.
    if (PresetRootChanged)
        FForm.Links().ReloadChannelSample(*C);
    FControls.MarkChanged();
}

void TPluginKeyboard::PlayNote(int32_t Note, int32_t Velocity)
{
    // The sum is made unsigned because the touch flag is the top bit and would overflow a signed
    // addition. Note 60 becomes 0x8000003C in touch form and stays 60 otherwise.
    if (TPublicChannel* C = FControls.Channel())
        FForm.Links().PlayKeyboardNote(*C, int32_t(uint32_t(Note) + MIDIKbNoteFlag), Velocity);
}

void TPluginKeyboard::SetTouch(bool On)
{
    // The key in the middle of the view stays there as the keys change size.
    const TRect Inside = FView->GetRect_Action();
    int32_t Velocity;
    // The view's centre is turned into the keyboard's own coordinates by subtracting its Left.
    // This must happen before the key sizes change. GetKeyAt also fills Velocity, which is not
    // used here.
    const int32_t Middle = FKeyboard->GetKeyAt((Inside.Left + Inside.Right) / 2 - FKeyboard->Left(),
                                               FKeyboard->Height() - 1, Velocity);
    const TKbForm& F = On ? TouchKb : NormalKb;
    MIDIKbNoteFlag = F.NoteFlag;
    FKeyboard->BlackWidth = F.BlackWidth;
    FKeyboard->WhiteWidth = F.WhiteWidth;
    FKeyboard->BlackAspect = F.BlackAspect;
    FKeyboard->SetGutterSize(F.Gutter);
    FKeyboard->QuickFont().SetHeight(F.FontHeight);
    FKeyboard->QuickFont().SetAspect(F.FontAspect);
    FKeyboard->Touch.InteractiveGestures = F.Gestures;
    // The new key sizes give the new width, and that gives the scroll range. CentreKey follows
    // last because its position is clipped to that range.
    FKeyboard->UpdateKeyGeometry();
    FKeyboard->UpdateMetrics();
    FView->SetHMax(FKeyboard->Width());
    CentreKey(Middle);
}

// Adding the scroll position to Left gives a place that does not depend on the current scroll:
// scrolled by 200 with Left at -200, a key centred at 500 stays at 500. A view 300 wide is then
// sent to 350. ClipKey brings in the -1 that ScrollToRoot passes when there is no root.
void TPluginKeyboard::CentreKey(int32_t Key)
{
    TRect R;
    FKeyboard->GetKeyRect(FKeyboard->ClipKey(Key), R);
    const TRect Inside = FView->GetRect_Action();
    const int32_t KeyCentre = FView->HPos() + FKeyboard->Left() + (R.Left + R.Right) / 2;
    FView->SetPosEx(0, KeyCentre - (Inside.Left + Inside.Right) / 2, nbpClipToMoveRange);
}

void TPluginKeyboard::ShowPlayedKey(int32_t Key, bool Down)
{
    if (Down)
        FKeyboard->PressKey(Key);
    else
        FKeyboard->ReleaseKey(Key);
}
