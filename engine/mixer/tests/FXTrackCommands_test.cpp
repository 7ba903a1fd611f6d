// The mixer window's menu and track commands: the menu's items as they open from the caption or
// a strip, groups, icons, and the current track's state file saved and opened through the
// dialogs.
#include "FXFormFixture.h"
#include "Units/controls/tests/ScriptedFileChooser.h"
#include "Units/controls/NameEditTables.h"
#include "Units/gui/QuickPopup.h"
#include "engine/mixer/PluginHosting.h"

#include <filesystem>

namespace {

// Runs the mixer window's menu items and checks what they change in the tracks and what they ask
// of the main program, which Links records. Commands work on the current and the selected tracks,
// so a test chooses these before it clicks an item. EffectsMenuPopup brings captions, checks and
// enabled states up to date, with false for the whole menu and true for a strip's, so conditions
// must be set before it and items read after it. Dialogs are answered in advance, the name dialog
// through NewName and the file dialogs through a scripted chooser.
class FXTrackCommands : public TFXFormFixture {
protected:
    TMenuItem& Item(const char16_t* Name) { return Form->EffectsMenuItem(Name); }
    std::u16string& RenameTo() { return Rig.Project.PluginLinks.NewName; }
};

TEST_F(FXTrackCommands, TheMenuFromTheCaptionAndFromAStrip)
{
    Mixer.Track(5).Name = u"Bass";
    Form->SetCurrentFXTrack(5, 0);
    // Opens the menu by the window's message instead of calling the popup, so the states checked
    // below also show that this way prepares the items.
    ASSERT_TRUE(Form->NavigateMessage(90, 0));
    EXPECT_EQ(Links.PoppedUp, &Form->EffectsMenu());
    EXPECT_EQ(Item(u"TrackSectionMenu").Caption, u"-Канал трека (Bass)");
    EXPECT_TRUE(Item(u"ViewCablesMenu").Visible());
    EXPECT_TRUE(Item(u"AutoPDCMenu").Visible());
    // Routing is disabled when the menu comes from the caption. Auto colour is disabled too, until
    // track 5 gets a separator below.
    EXPECT_FALSE(Form->RoutingMenu().Enabled);
    EXPECT_FALSE(Item(u"AutoColorGroupMenu").Enabled);
    EXPECT_TRUE(Form->RouteMenuItem(u"LinkMenu").Enabled);
    EXPECT_FALSE(Form->RouteMenuItem(u"LinkStartMenu").Enabled);

    struct TCheck {
        const char16_t* Name;
        bool Checked;
    };
    Mixer.Options.ColorfulMixer = 2;
    Mixer.Options.ShowCables = false;
    Mixer.Track(5).Separator = true;
    // Without the multithreaded mixer the track's own threading item keeps its check but can't be
    // chosen.
    Mixer.Hosting.Settings.MultithreadedMixer = false;
    Form->EffectsMenuPopup(false);
    // The first entry names its type because the element type of the braced list is deduced from
    // it. The item names are plain ASCII, so they can be narrowed character by character for the
    // message.
    for (const TCheck& C : {TCheck{u"ColorfulMediumMenu", true}, {u"ColorfulLowMenu", false},
                            {u"ViewCablesMenu", false}, {u"SeparatorMenu", true}, {u"AutoPDCMenu", true},
                            {u"FXWantTPMenu", true}, {u"ViewLinesMenu", true}})
        EXPECT_EQ(Item(C.Name).Checked(), C.Checked) << std::string(C.Name, C.Name + std::char_traits<char16_t>::length(C.Name));
    EXPECT_FALSE(Item(u"FXWantTPMenu").Enabled);
    EXPECT_TRUE(Item(u"AutoColorGroupMenu").Enabled);

    // From a strip, with three tracks chosen: the options part hides, the routing opens.
    Form->SelectFXTrack(6, true);
    Form->SelectFXTrack(7, true);
    // Passing 4 makes track 6 current and keeps the others selected, so 5, 6 and 7 give the "3
    // selected" checked below.
    Form->SetCurrentFXTrack(6, 4);
    // Cleared so that the check after the click can't pass on the earlier popup.
    Links.PoppedUp = nullptr;
    TMixerTrackBtn& Strip = *Form->Controls(6).BackBtn;
    Kit.Click(Strip, {Strip.Width() / 2, 6}, VK_RBUTTON);
    ASSERT_EQ(Links.PoppedUp, &Form->EffectsMenu());
    EXPECT_FALSE(Item(u"ViewCablesMenu").Visible());
    EXPECT_FALSE(Item(u"AutoPDCMenu").Visible());
    EXPECT_TRUE(Item(u"SoloMenu").Visible());
    EXPECT_EQ(Item(u"SaveMixStateMenu").ShortCut, ShortCut('S', ssCtrl | ssShift));
    EXPECT_EQ(Item(u"AltSoloMenu").Tag, 1);
    EXPECT_EQ(Item(u"MoveLeftMenu").Tag, -1);

    Form->EffectsMenuPopup(true);
    EXPECT_EQ(Item(u"TrackSectionMenu").Caption, u"-Mixer tracks (3 selected)");
    EXPECT_TRUE(Form->RoutingMenu().Enabled);
    // The current track's view can't be linked to, so the item that was enabled for track 5 is
    // disabled here.
    Form->SetCurrentFXTrack(CurrentFXTrackView, 0);
    Form->EffectsMenuPopup(true);
    EXPECT_FALSE(Form->RouteMenuItem(u"LinkMenu").Enabled);
}

// The audio editor items stay in a strip's menu, the levels' controller link and the detach
// belong to the options; what each asks of the main window.
TEST_F(FXTrackCommands, AudioEditorLevelLinksAndDetach)
{
    struct TCase {
        const char16_t* Name;
        int32_t Tag;
        TShortCut Key;
        bool InStripMenu;
    };
    // Opened as a strip's menu, so an item's visibility must equal InStripMenu.
    Form->EffectsMenuPopup(true);
    for (const TCase& C : {TCase{u"EditAudioMenu", 0, ShortCut('E', ssCtrl), true},
                           {u"LogAudioMenu", 1, ShortCut('E', ssShift), true},
                           {u"FXDetachMenu", 0, scNone, false},
                           {u"LinkParamsMenu", 0, scNone, false}}) {
        SCOPED_TRACE(std::string(C.Name, C.Name + std::char_traits<char16_t>::length(C.Name)));
        EXPECT_EQ(Item(C.Name).Visible(), C.InStripMenu);
        EXPECT_EQ(Item(C.Name).Tag, C.Tag);
        EXPECT_EQ(Item(C.Name).ShortCut, C.Key);
        EXPECT_FALSE(Item(C.Name).Caption.empty());
    }
    Form->SetCurrentFXTrack(9, 0);
    // The two items share the current track but load different states, the editor and the logger.
    Item(u"EditAudioMenu").Click();
    Item(u"LogAudioMenu").Click();
    EXPECT_EQ(Links.AudioEditors, (std::vector<std::pair<int32_t, std::u16string>>{
                                      {9, u"AudioEditorTrack.bst"}, {9, u"AudioLoggerTrack.bst"}}));
    // The item is still hidden from the strip popup above; a click from code works all the same.
    Item(u"LinkParamsMenu").Click();
    // 104 tracks with two levels each. The volumes come first, so track T has its volume at T and
    // its pan at 104 + T: 103 and 207 for the last. The size is asserted because the checks index
    // into the list.
    ASSERT_EQ(Links.LinkedIDs.size(), 208u);
    EXPECT_EQ(Links.LinkedIDs[0], FXEventID(0, 0, FXItemVol));
    EXPECT_EQ(Links.LinkedIDs[103], FXEventID(103, 0, FXItemVol));
    EXPECT_EQ(Links.LinkedIDs[104], FXEventID(0, 0, FXItemPan));
    EXPECT_EQ(Links.LinkedIDs[207], FXEventID(103, 0, FXItemPan));

    // From the work area onto the desktop where it stood, and back once there is a work area.
    TWinControl* Area = &Kit.Host();
    Form->SetParent(Area);
    // Taken while the window is still docked, when Left and Top count from the work area. Once
    // detached they count from the screen.
    const TPoint Screen = Area->ClientToScreen({Form->Left(), Form->Top()});
    Form->EffectsMenuPopup(false);
    EXPECT_FALSE(Item(u"FXDetachMenu").Checked());
    Item(u"FXDetachMenu").Click();
    EXPECT_EQ(Form->Parent(), nullptr);
    EXPECT_EQ(Form->Left(), Screen.X);
    EXPECT_EQ(Form->Top(), Screen.Y);
    Form->EffectsMenuPopup(false);
    EXPECT_TRUE(Item(u"FXDetachMenu").Checked());
    // There is no dock area yet, so the click has nowhere to put the window and it stays detached.
    Item(u"FXDetachMenu").Click();
    EXPECT_EQ(Form->Parent(), nullptr);
    Links.DockArea = Area;
    Item(u"FXDetachMenu").Click();
    EXPECT_EQ(Form->Parent(), Area);
    // Docking turns the position back into the work area's coordinates, so the window stays at the
    // same place on the screen.
    EXPECT_EQ(Area->ClientToScreen({Form->Left(), Form->Top()}), Screen);
}

// The delay compensation and track render items of the options: when each can be chosen, and
// what they ask of the program, from the menu and by their keys.
TEST_F(FXTrackCommands, DelayCompensationAndTrackRenderItems)
{
    // The two conditions are independent: the set-up needs automatic compensation off, the render
    // at least one armed track. The four cases cover every combination.
    struct TCase {
        bool AutoPDC;
        int32_t Armed;
        bool SetupEnabled, RenderEnabled;
    };
    for (const TCase& C : {TCase{true, 0, false, false}, {false, 0, true, false}, {true, 1, false, true},
                           {false, 3, true, true}}) {
        SCOPED_TRACE(testing::Message() << "automatic " << C.AutoPDC << ", armed " << C.Armed);
        Mixer.Options.AutoPDC = C.AutoPDC;
        // The number of armed tracks is what Links reports, so no track has to be armed here.
        Links.ArmedTracks = C.Armed;
        Form->EffectsMenuPopup(false);
        EXPECT_EQ(Item(u"SetupPDCMenu").Enabled, C.SetupEnabled);
        EXPECT_EQ(Item(u"RecRenderMenu").Enabled, C.RenderEnabled);
        EXPECT_EQ(Item(u"AutoPDCMenu").Checked(), C.AutoPDC);
    }
    EXPECT_EQ(Item(u"SetupPDCMenu").ShortCut, ShortCut('P', ssCtrl));
    EXPECT_EQ(Item(u"RecRenderMenu").ShortCut, ShortCut('R', ssAlt));
    // Both items belong to the options part and disappear from a strip's menu.
    Form->EffectsMenuPopup(true);
    EXPECT_FALSE(Item(u"SetupPDCMenu").Visible());
    EXPECT_FALSE(Item(u"RecRenderMenu").Visible());

    // By their keys, as the menu last showed them: a disabled item's key does nothing.
    Kit.Focus(*Form);
    // Sends both chords through the message loop to the focused window, so shortcuts are looked up
    // as in the running program.
    const auto PressKeys = [this] {
        Kit.LoopChord({VK_CONTROL}, 'P');
        Kit.LoopChord({VK_MENU}, 'R');
    };
    Mixer.Options.AutoPDC = true;
    Links.ArmedTracks = 0;
    // The popup must follow the changed conditions, since the keys go by the enabled states it
    // last set.
    Form->EffectsMenuPopup(false);
    PressKeys();
    EXPECT_TRUE(Links.PDCSetups.empty());
    EXPECT_EQ(Links.RenderDialogs, 0);
    Mixer.Options.AutoPDC = false;
    Links.ArmedTracks = 1;
    Form->EffectsMenuPopup(false);
    PressKeys();
    // One call with both flags set comes from the key, unlike the calls with both clear that the
    // switch makes below.
    EXPECT_EQ(Links.PDCSetups, (std::vector<std::pair<bool, bool>>{{true, true}}));
    EXPECT_EQ(Links.RenderDialogs, 1);

    // The switch: the set-up follows it unforced, the delay box only editable without it.
    Links.PDCSetups.clear();
    // Automatic compensation is off at this point, so the first click turns it on and the second
    // off again, and each asks for one set-up.
    Item(u"AutoPDCMenu").Click();
    EXPECT_TRUE(Mixer.Options.AutoPDC);
    EXPECT_FALSE(Form->DelayLabel().Enabled());
    Item(u"AutoPDCMenu").Click();
    EXPECT_FALSE(Mixer.Options.AutoPDC);
    EXPECT_TRUE(Form->DelayLabel().Enabled());
    EXPECT_EQ(Links.PDCSetups, (std::vector<std::pair<bool, bool>>{{false, false}, {false, false}}));
}

TEST_F(FXTrackCommands, CreateGroupSetsSeparatorsNamesAndColours)
{
    // The new group is the selection, tracks 3 to 5.
    Form->SetCurrentFXTrack(3, 0);
    Form->SelectFXTrack(4, true);
    Form->SelectFXTrack(5, true);
    Mixer.Track(5).Name = u"Snare";
    RenameTo() = u"Drums";
    Item(u"CreateGroupMenu").Click();
    // The first track opens the group, and a separator on track 6, just past the last one, closes
    // it.
    EXPECT_TRUE(Mixer.Track(3).Separator);
    EXPECT_FALSE(Mixer.Track(4).Separator);
    EXPECT_FALSE(Mixer.Track(5).Separator);
    EXPECT_TRUE(Mixer.Track(6).Separator);
    EXPECT_EQ(Mixer.Track(3).Name, u"Drums");
    EXPECT_EQ(Mixer.Track(4).Name, u"Drums");
    // The group's name goes only to tracks without one, so Snare keeps its own while all three
    // take one colour.
    EXPECT_EQ(Mixer.Track(5).Name, u"Snare");
    EXPECT_EQ(Mixer.Track(4).Color, Mixer.Track(3).Color);
    EXPECT_EQ(Mixer.Track(5).Color, Mixer.Track(3).Color);
    EXPECT_NE(Mixer.Track(7).Color, Mixer.Track(3).Color);

    // Auto colour: the group of the current track, whatever was selected.
    Mixer.Track(4).Color = 0x112233;
    // The separators at 3 and 6 enclose the current track's group, so its colour spreads to 3 and
    // 5. Track 9 is selected but lies outside; it keeps its colour and loses its selection.
    Form->SetCurrentFXTrack(4, 0);
    Form->SelectFXTrack(9, true);
    Item(u"AutoColorGroupMenu").Click();
    for (int32_t T : {3, 5})
        EXPECT_EQ(Mixer.Track(T).Color, 0x112233) << T;
    EXPECT_NE(Mixer.Track(9).Color, 0x112233);
    EXPECT_FALSE(Mixer.Track(9).Selected);

    // A cancelled name leaves the others' colours.
    Form->SetCurrentFXTrack(20, 0);
    Form->SelectFXTrack(21, true);
    // An empty answer counts as a cancelled dialog. The separators at 20 and 22 are set all the
    // same, but track 21 stays unnamed.
    RenameTo().clear();
    Item(u"CreateGroupMenu").Click();
    EXPECT_TRUE(Mixer.Track(20).Separator);
    EXPECT_TRUE(Mixer.Track(22).Separator);
    EXPECT_TRUE(Mixer.Track(21).Name.empty());
}

TEST_F(FXTrackCommands, IconsNameUnnamedTracksAndSeparatorsFollowTheItem)
{
    Form->SetCurrentFXTrack(8, 0);
    // The track has no name yet, so it takes the icon's. Once it is called Lead, the next icon
    // leaves the name alone.
    Form->IM0Click(5);
    EXPECT_EQ(Mixer.Track(8).IconIndex, 5);
    EXPECT_EQ(Mixer.Track(8).Name, MixerIconName(5));
    Mixer.Track(8).Name = u"Lead";
    Form->IM0Click(6);
    EXPECT_EQ(Mixer.Track(8).Name, u"Lead");

    Form->SelectFXTrack(9, true);
    // The 4 keeps track 9 selected while 8 becomes current, so one click must reach both.
    Form->SetCurrentFXTrack(8, 4);
    Item(u"SeparatorMenu").Click();
    EXPECT_TRUE(Mixer.Track(8).Separator);
    EXPECT_TRUE(Mixer.Track(9).Separator);
}

// The colour and icon items open the name dialog at that choice for the selected tracks.
TEST_F(FXTrackCommands, ColourAndIconItemsOpenTheNameDialogAtTheirChoice)
{
    TPresetPluginLinks& Dialog = Rig.Project.PluginLinks;
    Form->SetCurrentFXTrack(3, 0);
    Form->SelectFXTrack(4, true);
    RenameTo() = u"Keys";
    struct TCase {
        const char16_t* Item;
        int32_t Options;
    };
    // Both items pass 4, and the other bit tells the colour choice from the icon choice. The
    // options are reset for each case, so a click that opened no dialog would show.
    for (const TCase& C : {TCase{u"SetColorMenu", 8 | 4}, {u"SetIconMenu", 2 | 4}}) {
        Dialog.DialogOptions = 0;
        Item(C.Item).Click();
        EXPECT_EQ(Dialog.DialogCaption, u"Rename 2 tracks");
        EXPECT_EQ(Dialog.DialogOptions, C.Options);
    }
    // What the dialog returns goes to both selected tracks, not just the current one.
    EXPECT_EQ(Mixer.Track(4).Color, Mixer.Track(3).Color);
    EXPECT_EQ(Mixer.Track(4).IconIndex, 7);
}

// The send selections and the dock submenu's check reach the window from their items.
TEST_F(FXTrackCommands, SelectionAndDockItems)
{
    // All sends are switched off first, so the two set below are the only links the selection can
    // follow.
    for (int32_t S = 0; S < FXTrackCount; ++S)
        for (TFXRouteSend& Send : Mixer.Track(S).RouteSends)
            Send.Active = false;
    Mixer.Track(3).RouteSends[10].Active = true;
    Mixer.Track(12).RouteSends[3].Active = true;
    Form->SetCurrentFXTrack(3, 0);
    // Follows the sends that leave the current track: 3 feeds 10. Track 12 only feeds 3 and must
    // stay out.
    Item(u"Select1Menu").Click();
    EXPECT_TRUE(Mixer.Track(10).Selected);
    EXPECT_FALSE(Mixer.Track(12).Selected);
    // Track 3 is made current again because the item above changed the selection.
    Form->SetCurrentFXTrack(3, 0);
    EXPECT_EQ(Item(u"Select2Menu").ShortCut, ShortCut('L', ssCtrl | ssAlt));
    // The other direction selects the tracks that send into the current one, here 12 and no longer
    // 10.
    Item(u"Select2Menu").Click();
    EXPECT_TRUE(Mixer.Track(12).Selected);
    EXPECT_FALSE(Mixer.Track(10).Selected);

    Form->SetCurrentFXTrack(101, 0);
    // Opening the submenu sets its checks from the current track: 101 lies in the right panel, 50
    // in the middle one.
    Item(u"DockToMenu").Click();
    EXPECT_TRUE(Item(u"DockToRMenu").Checked());
    EXPECT_FALSE(Item(u"DockToMMenu").Checked());
    Form->SetCurrentFXTrack(50, 0);
    Item(u"DockToMenu").Click();
    EXPECT_TRUE(Item(u"DockToMMenu").Checked());
    EXPECT_FALSE(Item(u"DockToRMenu").Checked());
}

TEST_F(FXTrackCommands, SavedStateOpensIntoAnotherTrack)
{
    TScriptedFileChooser Chooser;
    const std::u16string Folder = Rig.File("states");
    // The folder has to exist before the script browses to it.
    std::filesystem::create_directories(Rig.Temp.Folder + "/states");
    Mixer.Track(3).Name = u"Bass";
    Mixer.Track(3).Color = 0x3060A0;
    Form->SetCurrentFXTrack(3, 0);

    // Cancelled: nothing written.
    Item(u"SaveMixStateMenu").Click();
    // Without a script the dialog runs once and is cancelled.
    EXPECT_EQ(Chooser.Runs, 1);
    EXPECT_FALSE(std::filesystem::exists(Rig.Temp.Folder + "/states/bass.bst"));

    // The script acts as the user while the dialog runs, and its return value says whether the
    // choice was accepted.
    Chooser.Script = [&](TScriptedFileChooser& C) {
        C.Browse(Folder);
        C.Type(u"bass.bst");
        return C.Accept();
    };
    Item(u"SaveMixStateMenu").Click();
    ASSERT_TRUE(std::filesystem::exists(Rig.Temp.Folder + "/states/bass.bst"));
    // The full path is remembered, not just the typed name.
    EXPECT_EQ(Files.LastMixStateFileName, Folder + u"/bass.bst");

    TFileChooserSession* Seen = nullptr;
    std::u16string Filter;
    Chooser.Script = [&](TScriptedFileChooser& C) {
        Seen = C.Session;
        // The mask is copied while the dialog is open, so the check below needn't touch the
        // session afterwards; Seen only shows that the dialog ran.
        Filter = C.Session->Filters.empty() ? u"" : C.Session->Filters[0].Mask;
        C.Browse(Folder);
        C.Type(u"bass.bst");
        return C.Accept();
    };
    // The state saved from track 3 goes into whichever track is current, so 8 must take its name
    // and colour.
    Form->SetCurrentFXTrack(8, 0);
    Item(u"OpenMixStateMenu").Click();
    ASSERT_NE(Seen, nullptr);
    EXPECT_EQ(Filter, u"*.bst");
    EXPECT_EQ(Mixer.Track(8).Name, u"Bass");
    EXPECT_EQ(Mixer.Track(8).Color, 0x3060A0);
}

} // namespace
