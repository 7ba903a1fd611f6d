#include "engine/midi/RemoteControlDialog.h"

#include "engine/commands/HintMessages.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/midi/MIDIEngineLinks.h"
#include "engine/midi/MIDIProcessLinks.h"
#include "engine/midi/MIDIProcessParams.h"
#include "engine/midi/RemoteControlLists.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

// The upper 16 bits hold the channel and the lower 16 the parameter, so ParamB is parameter 6 of
// channel 1.
constexpr int32_t ParamA = 0x00000005, ParamB = 0x00010006, ParamC = 0x00020007, Unnamed = 0x00030001;
constexpr int32_t MixerParam = 0x20801FC0; // a track's own parameter: omni-capable
constexpr int32_t ClipSource = 0x00040000;

class TDialogLinks : public TRemoteControlDialogLinks {
public:
    bool EventIDName(int32_t ID, std::u16string& Name, std::u16string& Owner) override
    {
        if (ID == Unnamed)
            return false;
        // The name comes from the lowest hex digit: ParamB, 0x00010006, becomes "P6".
        Name = u"P" + std::u16string(1, char16_t(u'0' + (ID & 0xF)));
        Owner = u"Owner";
        return true;
    }
    int32_t ChannelCount() override { return 2; }
    void SelectOnlyChannel(int32_t Index) override { Selected = Index; }
    // The single clip ends up as item 3 of the internal controller list, after "none" and two
    // headings.
    std::vector<TInternalController> AutomationClips() override { return {{u"Clip", ClipSource}}; }
    void ShowHint(const std::u16string& Text) override { Hint = Text; }
    bool AutoDetectController() override { return AutoDetect; }
    void UntouchEvent(int32_t ID) override { Untouched.push_back(ID); }

    std::u16string Hint;
    bool AutoDetect = false;
    int32_t Selected = -1;
    std::vector<int32_t> Untouched;
};

class TCountingLinks : public TRemoteControlLinks {
public:
    void MappingsChanged() override { ++Changes; }
    // Returns no lock, as these tests have nothing to guard against. The callback marks the moment
    // of locking, so a test can act between the dialog's preparation and its locked section.
    TPICriticalSection* MixLock() override
    {
        if (OnMixLock)
            OnMixLock();
        return nullptr;
    }
    int Changes = 0;
    std::function<void()> OnMixLock; // run just before the mixer lock is taken
};

class TBrowserLinks : public TMIDIEngineLinks {
public:
    TBrowserLinks() { InstallMIDIEngineLinks(this); }
    ~TBrowserLinks() override { InstallMIDIEngineLinks(nullptr); }
    void RefreshProjectBrowser() override { ++Refreshes; }
    int Refreshes = 0;
};

// Member order matters. Lists and Dialog hold on to the objects declared above them, and members
// are destroyed in reverse, so the dialog goes before what it uses.
struct TDialogRig {
    TBrowserLinks Browser;
    TCountingLinks EngineLinks;
    TRemoteControlLists Lists{EngineLinks};
    TDialogLinks Links;
    std::optional<TRemoteControlDialog> Dialog;
    bool ClosedByDialog = false;

    TRemoteControlDialog& Open(const std::vector<int32_t>& IDs)
    {
        Dialog.emplace(Lists, Links);
        // Set before Open so that a close at any later point is noticed.
        Dialog->OnClose = [this] { ClosedByDialog = true; };
        Dialog->Open(IDs);
        return *Dialog;
    }
    // Puts a link straight into a list, without the dialog, to play the part of one that already
    // exists. The flags come from the list, so the link matches its kind.
    void AddLink(int32_t List, int32_t ControlID, int32_t EventID)
    {
        auto L = NewRemoteControl(RemoteControlListFlags[List]);
        L->ControlID = ControlID;
        L->EventID = EventID;
        Lists.Add(List, std::move(L));
    }
};

TMIDIProcessParams Knob(int32_t Port, int32_t Chan, int32_t Data1, TPMEFlags Flags = 0)
{
    TMIDIProcessParams P;
    // Port and channel are packed in one number with 64 channel places per port, offset by one
    // port: port 3, channel 1 gives 4 * 64 + 1 = 257.
    P.MIDIChanEx = (Port + 1) * 64 + Chan;
    P.MIDIChan = Chan;
    P.Data1 = Data1;
    P.InEV = 64;
    P.OutEV = 32768;
    P.PMEFlags = Flags;
    return P;
}

// The panel counts channels from 1 while control IDs count from 0, so the default Chan of 1
// matches MakeControlID(0, 0, Ctrl).
TLinkMIDIPanel CC(int32_t Ctrl, int32_t Port = 0, int32_t Chan = 1)
{
    TLinkMIDIPanel Panel;
    Panel.Port = Port;
    Panel.Chan = Chan;
    Panel.Ctrl = Ctrl;
    return Panel;
}

} // namespace

TEST(RemoteControlDialog, MultilinkMovesThroughTheParametersAndClosesAfterTheLast)
{
    TDialogRig R;
    TRemoteControlDialog& D = R.Open({ParamA, ParamB, ParamC});
    ASSERT_EQ(D.EventIDs(), (std::vector<int32_t>{ParamA, ParamB, ParamC}));
    // "2/3" is the place of ParamB among the three parameters, and "P6" is its name.
    EXPECT_EQ(D.EventTexts()[1], u"\uE5A0\u0002\uE50000\u20012/3\uE5FFP6");
    EXPECT_TRUE(LinkDialogHook);

    // Nothing has been set in the panel, yet accepting still moves on to the next parameter.
    D.AcceptClick();
    EXPECT_EQ(D.EventIndex(), 1);
    EXPECT_EQ(R.Links.Hint, HintValueGaugeText(u"Multilink...", 1, 3));
    EXPECT_EQ(R.Links.Selected, 1); // ParamB's channel
    D.SkipClick();
    EXPECT_EQ(D.EventIndex(), 2);
    EXPECT_FALSE(R.ClosedByDialog);
    // Index 2 is the last of three, so this skip closes the dialog instead of moving.
    D.SkipClick();
    EXPECT_TRUE(R.ClosedByDialog);
    EXPECT_TRUE(D.Closed());
    EXPECT_FALSE(LinkDialogHook);
}

TEST(RemoteControlDialog, UnnamedParametersAreDroppedAmongSeveralAndKeptAlone)
{
    // An unnamed ID is dropped only when named ones remain. Given alone it is kept, so the dialog
    // still has something to link.
    struct TCase {
        std::vector<int32_t> Given, Kept;
    };
    for (const TCase& C : {TCase{{ParamA, Unnamed, ParamB}, {ParamA, ParamB}}, TCase{{Unnamed}, {Unnamed}}}) {
        TDialogRig R;
        EXPECT_EQ(R.Open(C.Given).EventIDs(), C.Kept);
    }
    TDialogRig R;
    // Built by hand, because the rig's Open hides the return value that is checked here. With no
    // IDs the dialog refuses to open and sets no hook.
    R.Dialog.emplace(R.Lists, R.Links);
    EXPECT_FALSE(R.Dialog->Open({}));
    EXPECT_FALSE(LinkDialogHook);
}

TEST(RemoteControlDialog, AutoSearchLearnsANewControlOnly)
{
    TDialogRig R;
    TRemoteControlDialog& D = R.Open({ParamA});
    D.AutoUpdate = true;
    EXPECT_EQ(D.LearnControl(Knob(3, 1, 7)), 1);
    EXPECT_EQ(D.MIDIPanel().Port, 3);
    // Channel 1 of the message is shown as 2 in the panel.
    EXPECT_EQ(D.MIDIPanel().Chan, 2);
    EXPECT_EQ(D.MIDIPanel().Ctrl, 7);
    EXPECT_EQ(R.Links.Hint, u"^.k^^64 ^Absolute knob");

    // Moving the panel away from 7 makes a second learning of the same knob visible: if it were
    // taken, Ctrl would go back to 7.
    D.SetMIDIPanel(CC(9));
    D.LearnControl(Knob(3, 1, 7)); // the same knob again
    EXPECT_EQ(D.MIDIPanel().Ctrl, 9);

    struct TCase {
        int32_t Data1, Ctrl;
    };
    // Pitch bend and notes have no controller number of their own and map to values beyond the
    // usual range: bend to 255, and note 60 to 256 + 60 = 316.
    for (const TCase& C : {TCase{PseudoCtrlBend, 255}, TCase{PseudoCtrlNote + 60, 316}}) {
        D.LearnControl(Knob(0, 0, C.Data1));
        EXPECT_EQ(D.MIDIPanel().Ctrl, C.Ctrl);
    }
    // Messages marked as coming from the host are not learned: the call returns 0 and the panel
    // keeps the last note.
    EXPECT_EQ(D.LearnControl(Knob(5, 5, 20, PME_FromHost)), 0);
    EXPECT_EQ(D.MIDIPanel().Ctrl, 316);
}

TEST(RemoteControlDialog, AutoDetectionAcceptsEachNewControl)
{
    TDialogRig R;
    R.Links.AutoDetect = true;
    TRemoteControlDialog& D = R.Open({ParamA, ParamB});
    D.AutoUpdate = true;
    // With auto-detection on, learning a control also accepts it, so the dialog moves to ParamB
    // without a click.
    D.LearnControl(Knob(0, 0, 7));
    EXPECT_EQ(D.EventIndex(), 1);
    D.LearnControl(Knob(0, 0, 7)); // still the same knob: the next parameter waits for another
    EXPECT_EQ(D.EventIndex(), 1);
    D.LearnControl(Knob(0, 0, 8));
    EXPECT_TRUE(R.ClosedByDialog);
    TRemoteControlList& Midi = R.Lists.List(0);
    ASSERT_EQ(Midi.Count(), 2);
    EXPECT_EQ(Midi[0].ControlID, MakeControlID(0, 0, 7));
    EXPECT_EQ(Midi[0].EventID, ParamA);
    EXPECT_EQ(Midi[1].ControlID, MakeControlID(0, 0, 8));
    EXPECT_EQ(Midi[1].EventID, ParamB);
    // One change notice per accepted parameter.
    EXPECT_EQ(R.EngineLinks.Changes, 2);
    EXPECT_EQ(R.Links.Untouched, (std::vector<int32_t>{ParamA, ParamB}));
}

TEST(RemoteControlDialog, LearningHintsTellKnobsEndlessKnobsAndSwitches)
{
    TMIDIProcessParams P = Knob(0, 0, 7);
    struct TCase {
        int32_t IsIncrement, OutEV;
        std::u16string Hint;
    };
    // IsIncrement chooses the wording: 0 is an absolute knob, 1 an endless one whose OutEV is the
    // signed step, and 2 a switch. In the absolute hint the letter follows OutEV: 32768 gave "k"
    // in the test above, and 65536 gives "u".
    for (const TCase& C : {TCase{0, 65536, u"^.u^^64 ^Absolute knob"}, TCase{1, 3, u"^^Increment +3^Endless knob"},
                           TCase{1, -1, u"^^Decrement -1^Endless knob"}, TCase{2, 1, u"Switch"}}) {
        TDialogRig R;
        TRemoteControlDialog& D = R.Open({ParamA});
        P.IsIncrement = C.IsIncrement;
        P.OutEV = C.OutEV;
        D.LearnControl(P);
        EXPECT_EQ(R.Links.Hint, C.Hint);
    }
}

TEST(RemoteControlDialog, InternalControllerClearsTheMIDIPanelAndGoesToListOne)
{
    for (const bool CanAutomate : {false, true}) {
        TDialogRig R;
        TRemoteControlDialog& D = R.Open({ParamA});
        // An assertion, not an expectation, because the index 3 used below means the clip only if
        // the list has exactly this layout.
        ASSERT_EQ(D.IntCtrlItems(),
                  (std::vector<std::u16string>{u"(нет)", u"-Controller plugins", u"-Automation clips", u"Clip"}));
        // Filled first, so that the defaults seen afterwards prove that choosing an internal
        // controller cleared the panel.
        D.SetMIDIPanel(CC(7));
        D.SetIntPanel({3, CanAutomate});
        EXPECT_EQ(D.MIDIPanel().Ctrl, DefaultCtrlSelect);
        EXPECT_EQ(D.MIDIPanel().Port, DefaultPortSelect);
        D.AcceptClick();
        ASSERT_EQ(R.Lists.List(0).Count(), 0);
        ASSERT_EQ(R.Lists.List(1).Count(), 1);
        // CanAutomate adds the lowest flag bit to the list's own flags: 8 becomes 9.
        EXPECT_EQ(R.Lists.List(1)[0].Flags, CanAutomate ? 9 : 8);
        EXPECT_EQ(R.Lists.List(1)[0].ControlID, ClipSource);
    }
}

TEST(RemoteControlDialog, AMIDIChangeClearsTheInternalPanel)
{
    TDialogRig R;
    TRemoteControlDialog& D = R.Open({ParamA});
    D.SetIntPanel({3, true});
    D.SetMIDIPanel(CC(7));
    // A link has one source, so the MIDI choice puts the internal one back to item 0 and drops its
    // automate switch as well.
    EXPECT_EQ(D.IntPanel().IntCtrl, 0);
    EXPECT_FALSE(D.IntPanel().CanAutomate);
}

TEST(RemoteControlDialog, AnEmptyNewLinkIsDropped)
{
    TDialogRig R;
    R.Open({ParamA}).AcceptClick();
    EXPECT_EQ(R.Lists.List(0).Count() + R.Lists.List(1).Count(), 0);
    // Accepting reports a change even when no link is stored.
    EXPECT_EQ(R.EngineLinks.Changes, 1);
}

TEST(RemoteControlDialog, OmniStoresTheOmniFormOfTheTarget)
{
    struct TCase {
        int32_t ID, Stored;
    };
    // An omni target replaces the fixed track with a marker. MixerParam keeps its low 22 bits,
    // 0x1FC0, and becomes 0x3FC01FC0; ParamC keeps parameter 7, and its channel 2 gives way to
    // OmniChannel.
    for (const TCase& C : {TCase{MixerParam, int32_t((MixerParam & 0x3FFFFF) + 0x3FC00000)},
                           TCase{ParamC, int32_t((OmniChannel << 16) | 7)}}) {
        TDialogRig R;
        TRemoteControlDialog& D = R.Open({C.ID});
        ASSERT_TRUE(D.OmniUsable());
        TLinkMIDIPanel Panel = CC(7);
        Panel.Omni = true;
        D.SetMIDIPanel(Panel);
        D.AcceptClick();
        ASSERT_EQ(R.Lists.List(0).Count(), 1);
        EXPECT_EQ(R.Lists.List(0)[0].EventID, C.Stored);
        EXPECT_TRUE(R.Lists.List(0)[0].HasOmniTarget());
    }
    TDialogRig R;
    EXPECT_FALSE(R.Open({0x20800010}).OmniUsable()); // a slot's parameter follows no track
}

TEST(RemoteControlDialog, ExistingLinksAreShownAndReplacedOnAccept)
{
    TDialogRig R;
    R.AddLink(0, MakeControlID(2, 4, 10), ParamA);
    // The note mode sits in the flags from bit 8 up, so 2 << 8 must come back as NoteMode 2.
    R.Lists.List(0)[0].Flags |= RC_Smoothing | (2 << 8);
    // The sign picks the filter and the size its time: -469 shows as 1 pole at 200ms, +469 as 3
    // poles at the same time.
    R.Lists.List(0)[0].SmoothSpeed = -469;
    TRemoteControlDialog& D = R.Open({ParamA});
    EXPECT_EQ(D.EntryTexts(), (std::vector<std::u16string>{u"Link 1", u"New link"}));
    // Opening marks the links being edited. The mark keeps an entry from conflicting with its own
    // original, and it must be gone after accepting.
    EXPECT_EQ(R.Lists.List(0)[0].Flags & RC_Marked, RC_Marked);
    EXPECT_EQ(D.MIDIPanel().Port, 2);
    EXPECT_EQ(D.MIDIPanel().Chan, 5);
    EXPECT_EQ(D.MIDIPanel().Ctrl, 10);
    EXPECT_EQ(D.MIDIPanel().NoteMode, 2);
    EXPECT_TRUE(D.UseSmoothing());
    EXPECT_EQ(D.SmoothingText(), u"^^1 pole^200ms");
    EXPECT_FALSE(D.HasConflict()); // its own original is marked

    D.SetMIDIPanel(CC(11));
    // Switches from the existing link to the "New link" entry, so the next panel change leaves the
    // first entry alone.
    D.ShowEntry(1);
    D.SetMIDIPanel(CC(12));
    D.AcceptClick();
    TRemoteControlList& Midi = R.Lists.List(0);
    // One link replaced and one added, not three in total: the original with controller 10 is
    // gone.
    ASSERT_EQ(Midi.Count(), 2);
    EXPECT_EQ(Midi[0].ControlID, MakeControlID(0, 0, 11));
    EXPECT_EQ(Midi[0].Flags & RC_Marked, 0);
    EXPECT_EQ(Midi[1].ControlID, MakeControlID(0, 0, 12));
    // Both entries are written in one accept, so browser and engine are each told once.
    EXPECT_EQ(R.Browser.Refreshes, 1);
    EXPECT_EQ(R.EngineLinks.Changes, 1);
}

TEST(RemoteControlDialog, ConflictsShowAndAreRemovedWhenAsked)
{
    for (const bool Removal : {false, true}) {
        TDialogRig R;
        R.AddLink(0, MakeControlID(0, 0, 7), ParamB);
        TRemoteControlDialog& D = R.Open({ParamA});
        EXPECT_FALSE(D.HasConflict());
        D.SetMIDIPanel(CC(7));
        EXPECT_TRUE(D.HasConflict());
        EXPECT_EQ(R.Lists.List(0)[0].Flags & RC_MIDILink, RC_MIDILink); // shown, not removed yet
        D.ConflictRemoval = Removal;
        D.AcceptClick();
        std::vector<int32_t> Targets;
        for (int32_t I = 0; I < R.Lists.List(0).Count(); ++I)
            Targets.push_back(R.Lists.List(0)[I].EventID);
        // Without removal the older link to ParamB stays in front and the new one is appended
        // after it.
        const std::vector<int32_t> Expected = Removal ? std::vector<int32_t>{ParamA} : std::vector<int32_t>{ParamB, ParamA};
        EXPECT_EQ(Targets, Expected);
    }
}

TEST(RemoteControlDialog, RemovingConflictsCompilesNothingInsideTheLocks)
{
    TDialogRig R;
    R.AddLink(0, MakeControlID(0, 0, 7), ParamB);
    TRemoteControlDialog& D = R.Open({ParamA});
    D.SetMIDIPanel(CC(7));
    D.SetFormulaText(u"Input*2");
    D.ConflictRemoval = true;
    // A compile sets the formula valid again, so a formula made invalid once the entry is
    // written shows whether it was compiled again under the lock.
    bool Armed = true; // closing takes the lock again
    R.EngineLinks.OnMixLock = [&Armed] {
        // Only the first lock is acted on. Closing locks again, and by then the formula should be
        // left alone.
        if (!std::exchange(Armed, false))
            return;
        // Compiling the same text gives the evaluator the entry already uses, so clearing Valid
        // here reaches the link's own formula. The release returns only the reference taken here.
        TFormulaEval* F = CompileLinkFormula(u"Input*2");
        ASSERT_NE(F, nullptr);
        F->Valid = false;
        ReleaseLinkFormula(F);
    };
    D.AcceptClick();
    TRemoteControlList& Midi = R.Lists.List(0);
    ASSERT_EQ(Midi.Count(), 1);
    EXPECT_EQ(Midi[0].EventID, ParamA);
    // The link must still have its formula, otherwise the check of Valid below would have nothing
    // to look at.
    ASSERT_NE(Midi[0].MapFormulaEval, nullptr);
    EXPECT_FALSE(Midi[0].MapFormulaEval->Valid);
}

TEST(RemoteControlDialog, SmoothingAndFormulaDisplays)
{
    struct TSmoothCase {
        int32_t Speed;
        std::u16string Text;
    };
    TDialogRig R;
    TRemoteControlDialog& D = R.Open({ParamA});
    // Speed and time are not proportional: 1024 is 1000ms, but 469 is 200ms where a straight scale
    // would give about 458ms. Zero turns smoothing off.
    for (const TSmoothCase& C : {TSmoothCase{469, u"^^3 poles^200ms"}, TSmoothCase{-469, u"^^1 pole^200ms"},
                                 TSmoothCase{0, u"^^Disabled^"}, TSmoothCase{1024, u"^^3 poles^1000ms"}}) {
        D.SetSmoothSpeed(C.Speed);
        EXPECT_EQ(D.SmoothingText(), C.Text) << C.Speed;
    }

    struct TFormulaCase {
        std::u16string Text, Message;
        bool Error;
        uint32_t Curve;
    };
    // The plain text "Input" and an empty text both count as no formula, so they show the default
    // message and not "Compiled ok."
    for (const TFormulaCase& C : {TFormulaCase{u"Input", u"(default 1:1 mapping)", false, CurveColorDefault},
                                  TFormulaCase{u"", u"(default 1:1 mapping)", false, CurveColorDefault},
                                  TFormulaCase{u"Tension(Input,10)", u"Compiled ok.", false, CurveColorCompiled}}) {
        D.SetFormulaText(C.Text);
        EXPECT_EQ(D.FormulaDisplay().Message, C.Message);
        EXPECT_EQ(D.FormulaDisplay().Error, C.Error);
        EXPECT_EQ(D.FormulaDisplay().CurveColor, C.Curve);
        EXPECT_EQ(D.FormulaDisplay().SelectionColor, FormulaSelectionColor);
    }
    D.SetFormulaText(u"Input*(");
    std::u16string Message;
    int32_t Pos = 0;
    // The expected message and position are taken from the compiler itself, so the test holds even
    // if the wording of errors changes.
    EXPECT_EQ(CompileLinkFormula(u"Input*(", Message, Pos), nullptr);
    EXPECT_TRUE(D.FormulaDisplay().Error);
    EXPECT_EQ(D.FormulaDisplay().Message, Message);
    EXPECT_EQ(D.FormulaDisplay().ErrorPos, Pos);
    EXPECT_EQ(D.FormulaDisplay().CurveColor, CurveColorError);
    EXPECT_EQ(D.FormulaDisplay().SelectionColor, FormulaErrorSelectionColor);

    // A formula that does not compile leaves the link 1:1.
    D.SetMIDIPanel(CC(7));
    D.AcceptClick();
    // The bad formula does not block the link. It is stored with no evaluator.
    ASSERT_EQ(R.Lists.List(0).Count(), 1);
    EXPECT_EQ(R.Lists.List(0)[0].MapFormulaEval, nullptr);
}

TEST(RemoteControlDialog, ResetClearsPanelsFormulaAndSmoothing)
{
    TDialogRig R;
    TRemoteControlDialog& D = R.Open({ParamA});
    D.SetMIDIPanel(CC(7));
    D.SetFormulaText(u"1-Input");
    D.SetSmoothSpeed(-100);
    D.ResetClick();
    EXPECT_EQ(D.MIDIPanel().Ctrl, DefaultCtrlSelect);
    // Reset puts the text back to "Input", not to an empty string, though both mean 1:1.
    EXPECT_EQ(D.FormulaText(), u"Input");
    EXPECT_EQ(D.FormulaDisplay().Message, u"(default 1:1 mapping)");
    EXPECT_FALSE(D.UseSmoothing());
    EXPECT_EQ(D.SmoothSpeed(), DefaultSmoothSpeed);
}
