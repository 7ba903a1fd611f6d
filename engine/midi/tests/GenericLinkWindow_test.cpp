// The generic link window's model: its entries, OK, skip and selection, learning a moved
// controller, the preview, and what reaches the mapping and its files once it closes.
#include "engine/midi/GenericLinkWindow.h"
#include "engine/commands/HintMessages.h"
#include "engine/midi/GenericLinkWindowLinks.h"
#include "engine/midi/GenericMappings.h"
#include "engine/midi/LinkFormulaCurve.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/midi/MIDIEngineLinks.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/tests/MIDIProcessRecordingLinks.h"
#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int32_t CutoffID = 0x30000 + 7;     // channelsettings, parameter 7
constexpr int32_t ResonanceID = 0x30000 + 8;  // channelsettings, parameter 8
constexpr int32_t MixerID = 0x20408003;       // mixer
constexpr int32_t UnknownID = 0x30000 + 99;
constexpr int32_t LinkPort = 2;

// Reads in binary, so two results compare byte for byte. A file that can't be opened gives an
// empty string, not an error.
std::string ReadLinkText(const std::string& File)
{
    std::ifstream In(File, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
}

// Stands in for the engine's message boxes while it exists: the constructor installs it for the
// whole process and the destructor puts null back, so two of them must not overlap. Each box is
// kept as its text, a space and its flags.
class TMessageBoxes : public TMIDIEngineLinks {
public:
    TMessageBoxes() { InstallMIDIEngineLinks(this); }
    ~TMessageBoxes() override { InstallMIDIEngineLinks(nullptr); }
    void ShowMsgBox(const std::string& Text, int32_t Flags) override { Boxes.push_back(Text + " " + std::to_string(Flags)); }
    std::vector<std::string> Boxes;
};

// The program around the window: named parameters, a mapping on a temporary folder, and
// what the window told it.
class TWindowProgram : public TGenericLinkWindowLinks, public TGenericMappingLinks {
public:
    // Names decides what is known. On false, Name and Owner are left as they came, which is the
    // path UnknownID takes.
    bool EventIDName(int32_t ID, std::u16string& Name, std::u16string& Owner) override
    {
        const auto Found = Names.find(ID);
        if (Found == Names.end())
            return false;
        Name = Found->second;
        Owner = u"Synth";
        return true;
    }
    TGenericMappings& Mappings() override { return Holder; }
    TGenericMappingLinks& MappingLinks() override { return *this; }
    // Notes which kind of load was asked for, then does a real one from the temporary folder. Port
    // 2 is the one open port it reports, so a load with AllPorts false leaves out links on other
    // ports, even when their files exist.
    void LoadGenericMappings(bool AllPorts) override
    {
        Loads.push_back(AllPorts);
        Holder.LoadGenericMappings(MappingFolder(), AllPorts, {{LinkPort, -1}});
    }
    std::u16string MappingFolder() override { return Utf8ToUtf16(Temp.Slashed()); }
    void ShowHint(const std::u16string& Text) override { Hints.push_back(Text); }
    bool AutoDetectController() override { return AutoDetect; }
    void NotifyControllersMappingChanged() override { ++Notified; }
    // The focus is a channel window whose ids start at 0x20000, so a link to parameter 7 resolves
    // to 0x20007, not to CutoffID, which lies on the channel at 0x30000.
    TMappingFocus GetFocusedMappingTarget() override { return {u"channelsettings", true, 0x20000}; }

    std::string LocalFile(int32_t Port) const { return Temp.Path("local/Port " + std::to_string(Port) + ".vnmapping"); }
    // Looks the link up in the mapping of the moment. A load puts another mapping in place, so
    // tests ask again after closing the window and don't keep an earlier pointer.
    TGenericMidiLink* Link(int32_t Param) { return Holder.Mapping()->FindLinkForWindow(u"channelsettings", Param); }

    vntest::TTempFolder Temp;
    TGenericMappings Holder{*this};
    std::map<int32_t, std::u16string> Names{{CutoffID, u"Cutoff"}, {ResonanceID, u"Resonance"}, {MixerID, u"Volume"}};
    std::vector<bool> Loads;
    std::vector<std::u16string> Hints;
    bool AutoDetect = false;
    int32_t Notified = 0;
};

// A program whose port 2 already links the cutoff to CC 74 on channel 1.
class GenericLinkWindowTest : public ::testing::Test {
protected:
    // Loads through Holder and not through P, so P.Loads is still empty when a test starts and
    // holds just the loads the window asked for.
    void SetUp() override
    {
        P.Holder.LoadGenericMappings(P.MappingFolder(), true, {});
        TGenericMidiLink* Link = P.Holder.Mapping()->AddLink(gmlPort, u"channelsettings", 7, gmwChannel,
                                                             MakeGenericLinkID(LinkPort, 0, 74), -1);
        Link->MapFormulaEval = CompileLinkFormula(u"1-Input");
        // The link must be on disk before a test opens the window: opening loads the folder again,
        // and a link that lived in memory alone would be gone.
        ASSERT_TRUE(P.Holder.Mapping()->SaveToPath(P.MappingFolder()));
        SavedCutoff = ReadLinkText(P.LocalFile(LinkPort));
    }
    // Sends a control change on channel 0 with value 64: the status byte is lowest, then the
    // controller, then the value. Controller 10 gives 0x400AB0. The device is new on each call, so
    // whatever is remembered between two moves is remembered by the window.
    void Move(int32_t Port, int32_t Control, TPMEFlags Flags = PME_System | PME_FromMIDI)
    {
        TMIDIInDevice Device;
        Device.PortNum = Port;
        Device.ProcessMIDIEvent(0xB0 | uint32_t(Control) << 8 | 64u << 16, {}, Flags);
    }

    // Process and Messages come before P, so they are destroyed after it and are still installed
    // while the program and its mapping go away.
    TMIDIProcessRecordingLinks Process;
    TMessageBoxes Messages;
    TWindowProgram P;
    std::string SavedCutoff;
};

// The counter in a text is made after the unknown ids are dropped: in the second case the mixer is
// third of three ids, yet reads "2/2". An unknown id that stands alone stays, with an empty name.
// When nothing is left, Open returns false.
TEST_F(GenericLinkWindowTest, OpeningKeepsALoneUnknownIdAndDropsUnknownOnesOfSeveral)
{
    struct TCase {
        std::vector<int32_t> IDs;
        std::vector<std::u16string> Texts;
    };
    const TCase Cases[] = {
        {{UnknownID}, {u"1/1 - "}},
        {{CutoffID, UnknownID, MixerID}, {u"1/2 - Cutoff", u"2/2 - Volume"}},
        {{UnknownID, UnknownID}, {}},
        {{}, {}},
    };
    for (const TCase& C : Cases) {
        TGenericLinkWindow W(P);
        EXPECT_EQ(W.Open(C.IDs), !C.Texts.empty());
        EXPECT_EQ(W.EventTexts, C.Texts);
        EXPECT_EQ(W.MultiEvent(), C.Texts.size() > 1);
    }
}

TEST_F(GenericLinkWindowTest, OpeningLoadsEveryPortAndShowsTheExistingLink)
{
    TGenericLinkWindow W(P);
    ASSERT_TRUE(W.Open({CutoffID, ResonanceID}));
    EXPECT_EQ(P.Loads, std::vector<bool>{true});
    EXPECT_EQ(W.Controls.Port, LinkPort);
    // The window counts channels from 1 and the link id from 0, so the link saved with channel 0
    // shows as 1.
    EXPECT_EQ(W.Controls.Chan, 1);
    EXPECT_EQ(W.Controls.Ctrl, 74);
    EXPECT_EQ(W.Controls.Formula, u"1-Input");
    EXPECT_EQ(W.FormulaDisplay().Message, u"Compiled ok.");
    W.SkipClick();
    EXPECT_EQ(W.CurrentEventIdx, 1);
    EXPECT_EQ(W.Controls.Ctrl, -1) << "no link: no controller";
    EXPECT_EQ(W.FormulaDisplay().Message, u"(default 1:1 mapping)");
    EXPECT_EQ(W.FormulaDisplay().CurveColor, CurveColorDefault);
}

TEST_F(GenericLinkWindowTest, SkippingEveryParameterChangesAndDeletesNothing)
{
    bool Closed = false;
    {
        // The scope ends before the checks, so they also cover the window's destruction. The list
        // of loads has one entry for opening and one for Finish; destroying a finished window must
        // not add a third.
        TGenericLinkWindow W(P);
        W.OnClose = [&] { Closed = true; };
        ASSERT_TRUE(W.Open({CutoffID, ResonanceID}));
        W.Controls.Ctrl = 20; // dropped: never stored
        W.SkipClick();
        EXPECT_EQ(P.Hints.back(), HintValueGaugeText(u"Multilink...", 1, 2));
        // Skipping the last parameter asks to be closed through OnClose. That callback just sets a
        // flag here, so the test still has to call Finish itself, as the window's owner would.
        W.SkipClick();
        EXPECT_TRUE(Closed);
        W.Finish();
    }
    EXPECT_EQ(P.Notified, 0);
    ASSERT_NE(P.Link(7), nullptr);
    EXPECT_EQ(P.Link(7)->ID, MakeGenericLinkID(LinkPort, 0, 74));
    EXPECT_EQ(P.Link(8), nullptr);
    EXPECT_EQ(ReadLinkText(P.LocalFile(LinkPort)), SavedCutoff);
    EXPECT_EQ(P.Loads, (std::vector<bool>{true, false})) << "the open ports are reloaded";
}

TEST_F(GenericLinkWindowTest, NoControllerWithOKRemovesTheLinkOnClosing)
{
    TGenericLinkWindow W(P);
    ASSERT_TRUE(W.Open({CutoffID}));
    // Controller -1 means no link. Confirmed with OK it is a stored choice, unlike a skip, and
    // Finish then deletes the link, saves, and reports the change once.
    W.Controls.Ctrl = -1;
    W.OkClick();
    ASSERT_NE(P.Link(7), nullptr) << "nothing changes before the window closes";
    W.Finish();
    EXPECT_EQ(P.Link(7), nullptr);
    EXPECT_EQ(P.Notified, 1);
    EXPECT_FALSE(fs::exists(P.LocalFile(LinkPort))) << "the port's last link went";
}

TEST_F(GenericLinkWindowTest, OKOnTheFirstThenClosingByTheCaptionAppliesTheFirstAndSavesIt)
{
    {
        TGenericLinkWindow W(P);
        ASSERT_TRUE(W.Open({ResonanceID, MixerID}));
        // The values are port, channel, controller, formula, smoothing and its speed. Channel 3 as
        // shown becomes channel 2 in the saved id. The assignment only fills in the text;
        // SetFormula passes it to the window for compiling.
        W.Controls = {LinkPort, 3, 71, u"Tension(Input,10)", true, 300};
        W.SetFormula(W.Controls.Formula);
        W.OkClick();
        W.Controls.Ctrl = 72; // the second is never stored
        W.Finish();
    }
    EXPECT_EQ(P.Loads.back(), false);
    // A separate mapping reads the folder, so these checks prove what reached the disk and not
    // what the program still holds in memory.
    TGenericMidiMapping Read;
    Read.LoadFromPath(P.MappingFolder(), {});
    const TGenericMidiLink* Link = Read.FindLinkForWindow(u"channelsettings", 8);
    ASSERT_NE(Link, nullptr);
    EXPECT_EQ(Link->ID, MakeGenericLinkID(LinkPort, 2, 71));
    ASSERT_NE(Link->MapFormulaEval, nullptr);
    EXPECT_EQ(Link->MapFormulaEval->Text(), u"Tension(Input,10)");
    EXPECT_TRUE(Link->UseSmoothing);
    EXPECT_EQ(Link->SmoothSpeed, 300);
    EXPECT_EQ(Read.FindLinkForWindow(u"mixer", MixerID), nullptr);
    EXPECT_NE(Read.FindLinkForWindow(u"channelsettings", 7), nullptr) << "the other link stays";
}

TEST_F(GenericLinkWindowTest, SelectingAnotherParameterDropsUnstoredEditsAndResetStoresNothing)
{
    TGenericLinkWindow W(P);
    ASSERT_TRUE(W.Open({CutoffID, ResonanceID}));
    W.ResetClick();
    EXPECT_EQ(W.Controls.Ctrl, -1);
    EXPECT_EQ(W.Controls.Formula, u"Input");
    // Going to the other parameter and back fills the controls from the stored entry again. Reset
    // had changed the controls alone, so controller 74 returns and the entry's temporary link
    // still equals its original.
    W.EventSelectChange(1);
    W.EventSelectChange(0);
    EXPECT_EQ(W.Controls.Ctrl, 74);
    EXPECT_EQ(W.EventList[0].LinkTemporary, W.EventList[0].LinkOriginal);
}

TEST_F(GenericLinkWindowTest, AutoSearchLearnsEachKnobOnceAndHostMessagesDriveTheirParameter)
{
    TGenericLinkWindow W(P);
    ASSERT_TRUE(W.Open({ResonanceID, MixerID}));
    W.AutoUpdate = true;
    Move(4, 10);
    EXPECT_EQ(W.Controls.Port, 4);
    EXPECT_EQ(W.Controls.Ctrl, 10);
    // Overwriting the learned controller by hand makes a second learning visible: had the repeated
    // move been taken, this 1 would have turned back into 10.
    W.Controls.Ctrl = 1;
    Move(4, 10);
    EXPECT_EQ(W.Controls.Ctrl, 1) << "the same knob again fills nothing";
    Move(4, 11);
    EXPECT_EQ(W.Controls.Ctrl, 11);
    EXPECT_EQ(W.CurrentEventIdx, 0) << "without auto-detection nothing is confirmed";
    EXPECT_EQ(P.Hints.back(), u"^.k^^64 ^Absolute knob");

    Process.Recording = true;
    // Port 2 and controller 74 are those of the saved cutoff link. None of the learned moves
    // reached the value path, so the single recorded call must come from this host message.
    Move(LinkPort, 74, PME_System | PME_FromMIDI | PME_FromHost);
    EXPECT_EQ(W.Controls.Ctrl, 11) << "a host message is not learned";
    EXPECT_EQ(Process.Calls.size(), 1u) << "it drives the linked cutoff";
}

TEST_F(GenericLinkWindowTest, AutoDetectionConfirmsEachNewKnobAndMovesOn)
{
    P.AutoDetect = true;
    bool Closed = false;
    TGenericLinkWindow W(P);
    W.OnClose = [&] { Closed = true; };
    ASSERT_TRUE(W.Open({ResonanceID, MixerID}));
    W.AutoUpdate = true;
    Move(4, 10);
    EXPECT_EQ(W.CurrentEventIdx, 1);
    // A knob sends many messages per turn. If each one confirmed, a single turn would run through
    // all the parameters; so the next one waits for a different controller, here 12.
    Move(4, 10);
    EXPECT_FALSE(Closed) << "the same knob does not confirm the next parameter";
    Move(4, 12);
    EXPECT_TRUE(Closed);
    EXPECT_EQ(W.EventList[0].LinkValue.Value, MakeGenericLinkID(4, 0, 10));
    EXPECT_EQ(W.EventList[1].LinkValue.Value, MakeGenericLinkID(4, 0, 12));
    // Finish saves first and then reloads the open ports. The new links go to port 4's file, but
    // the reload leaves them out of the running mapping.
    W.Finish();
    EXPECT_TRUE(fs::exists(P.LocalFile(4)));
    EXPECT_EQ(P.Holder.Mapping()->FindLinkForWindow(u"mixer", MixerID), nullptr) << "port 4 is not open";
}

TEST_F(GenericLinkWindowTest, ThePreviewStepsMarksErrorsAndHintsThePointersValues)
{
    TGenericLinkWindow W(P);
    ASSERT_TRUE(W.Open({ResonanceID}));
    W.SetFormula(u"Round(Input)");
    const std::vector<float> Curve = SampleFormulaCurve(W.PreviewFormula(), 100);
    // Round steps from 0 to 1 just above an input of 0.5. The two samples lie on either side of
    // the step, which leaves its exact index open.
    EXPECT_EQ(Curve[140], 0.0f);
    EXPECT_EQ(Curve[160], 1.0f);
    EXPECT_EQ(W.FormulaDisplay().CurveColor, CurveColorCompiled);

    W.SetFormula(u"Input*(2+");
    EXPECT_TRUE(W.FormulaDisplay().Error);
    EXPECT_EQ(W.FormulaDisplay().CurveColor, 0xFF2038FFu);
    EXPECT_EQ(W.FormulaDisplay().SelectionColor, FormulaErrorSelectionColor);
    EXPECT_GE(W.FormulaDisplay().ErrorPos, 0);
    EXPECT_EQ(W.PreviewFormula(), nullptr);

    W.SetFormula(u"Tension(Input,10)");
    // Tension(0.5,10) is about 0.7683, shown with two decimals.
    EXPECT_EQ(FormulaCurveHintText(W.PreviewFormula(), 0.5), u"^^In: 0.50 out: 0.77^");
}

TEST_F(GenericLinkWindowTest, ASaveThatFailsSaysSoKeepsTheFilesAndTheNewLinks)
{
    constexpr int32_t NewPort = 3;
    TGenericLinkWindow W(P);
    ASSERT_TRUE(W.Open({ResonanceID}));
    W.Controls.Port = NewPort;
    W.Controls.Ctrl = 20;
    W.OkClick();
    // Root writes through the read-only mode; a folder where the new port's file goes stops
    // everyone.
    fs::create_directory(P.LocalFile(NewPort));
    // Read and execute let the existing files be listed and read, but no file can be created in
    // the folder.
    fs::permissions(P.Temp.Path("local"), fs::perms::owner_read | fs::perms::owner_exec);
    W.Finish();
    // The rights come back before the first assertion, because a failed ASSERT leaves the test at
    // once and the temporary folder could then not be cleared.
    fs::permissions(P.Temp.Path("local"), fs::perms::owner_all);

    ASSERT_EQ(Messages.Boxes.size(), 1u);
    EXPECT_EQ(Messages.Boxes[0].rfind("Error|", 0), 0u) << Messages.Boxes[0];
    // Root may create the temporary file but not rename it over a folder.
    const std::string Why = std::error_code(geteuid() == 0 ? EISDIR : EACCES, std::generic_category()).message();
    EXPECT_NE(Messages.Boxes[0].find("\"" + P.LocalFile(NewPort) + "\": " + Why), std::string::npos)
        << Messages.Boxes[0];
    // The failed save must leave the older port's file as it was, byte for byte, and put nothing
    // into the folder that blocks the new one.
    EXPECT_EQ(ReadLinkText(P.LocalFile(LinkPort)), SavedCutoff);
    EXPECT_TRUE(fs::is_empty(P.LocalFile(NewPort)));
    ASSERT_NE(P.Link(8), nullptr) << "the running program keeps the new link";
    EXPECT_EQ(P.Link(8)->ID, MakeGenericLinkID(NewPort, 0, 20));
    EXPECT_EQ(P.Loads, std::vector<bool>{true}) << "the older files are not read over it";
}

} // namespace
