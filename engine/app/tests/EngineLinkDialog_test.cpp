// The remote-control link dialog as the program opens it on a parameter: moving a knob on a
// port fills in the control, a preset sets the formula, and the accepted link is the
// project's, through a save and a load; the controller devices hear of the change. A native
// plugin's named output controllers are offered as internal controllers.
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/tests/ControlKit.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/EventControls.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIInput.h"
#include "engine/midi/MIDIInputForm.h"
#include "engine/midi/MIDIProcessLinks.h"
#include "engine/mixer/MixerTracks.h"
#include "engine/mixer/PluginRacks.h"
#include "engine/mixer/tests/PluginSlotRig.h"
#include "platform/midi/tests/FakeMIDIBackend.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Synchronize.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t VolumeID = CI_Vol; // channel 0's volume
// Index of the item clicked in FormulaMenu, whose formula is Tension(Input,10).
constexpr int32_t LogScalePreset = 3;

// Gives a test one fake input port, which it feeds through System, and folders for its files.
// Tests declare it before their engine, so the engine is destroyed while the fake backend is still
// installed. The dialog tests then share one pattern: they queue the edits, open the dialog with a
// call that returns only when it closes, and look at the project's link lists.
struct TLinkDialogRig {
    TLinkDialogRig()
    {
        System->Ports = {miditest::FakePort("Knobs", 20, "20:0", true, false)};
        UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
    }
    // Runs before the members are destroyed, so the backend is taken out while the test's System
    // is still held.
    ~TLinkDialogRig() { UseMIDIBackend(nullptr); }

    std::shared_ptr<miditest::TFakeMIDISystem> System = std::make_shared<miditest::TFakeMIDISystem>();
    TControlKit Kit;
    vntest::TTempVelvonaHome Home;
    vntest::TTempFolder Files;
};

} // namespace

TEST(EngineLinkDialog, AKnobMovedOnAPortIsLinkedWithThePresetAndKeptInTheProject)
{
    TLinkDialogRig Rig;
    // Kept outside the inner block because the link is compared with it again after the project is
    // loaded into a second engine.
    int32_t LearnedID = 0;
    {
        TEngineRig Engine;
        TEngineObjects& E = Engine.E;
        TMIDIInDevice Knobs;
        Knobs.DeviceIndex = 0;
        Knobs.CreateDevice();
        ASSERT_TRUE(Knobs.MIDIIn);
        Knobs.StartDevice();
        // Runs while ShowLinkForm below is waiting for the dialog, which is why MIDIInputForm is
        // set in here and null after that call.
        QueueCall([&] {
            ASSERT_NE(MIDIInputForm, nullptr);
            TMIDIInputForm& F = *MIDIInputForm;
            EXPECT_FALSE(F.EventIDSelect->Visible());
            EXPECT_FALSE(F.SkipBtn->Visible());
            EXPECT_EQ(F.OkBtn->Width(), 76);
            EXPECT_EQ(F.ResetBtn->Width(), 76);
            EXPECT_TRUE(LinkDialogHook);
            // Chosen before the knob moves, so the formula checked later also shows that learning
            // a control leaves it in place.
            F.FormulaMenu->Items().Items(LogScalePreset)->Click();
            Rig.Kit.Click(*F.AutoUpdateBox, {4, 4});
            ASSERT_TRUE(F.AutoUpdateBox->Checked());
            // Control change 7 on zero-based MIDI channel 1. The window shows the channel as 2,
            // while the control ID below takes the 1.
            Rig.System->Feed("20:0", {0xB1, 7, 90});
            E.MIDIDevices().MIDIInMIDIInput(*Knobs.MIDIIn);
            EXPECT_EQ(F.ChanSelect->Value(), 2);
            EXPECT_EQ(F.CtrlSelect->Value(), 7);
            LearnedID = MakeControlID(F.PortSelect->Value(), 1, 7);
            Rig.Kit.Click(*F.OkBtn, {10, 10});
        });
        // Cleared just before the dialog opens, so the crfMappings bit found afterwards was set by
        // this link change.
        E.MIDIDevices().Controllers().ControllerRefreshFlags = 0;
        MainWindowLinks().ControllerLinks->ShowLinkForm(VolumeID);
        EXPECT_EQ(MIDIInputForm, nullptr);
        EXPECT_TRUE(E.MIDIDevices().Controllers().ControllerRefreshFlags & crfMappings);
        EXPECT_FALSE(LinkDialogHook);
        Knobs.DestroyDevice();

        // List 0 holds the links to MIDI controls; the plugin test below finds its internal
        // controller link in list 1.
        TRemoteControlList& Midi = E.MIDI().RemoteControlLists().List(0);
        ASSERT_EQ(Midi.Count(), 1);
        EXPECT_EQ(Midi[0].EventID, VolumeID);
        EXPECT_EQ(Midi[0].ControlID, LearnedID);
        ASSERT_NE(Midi[0].MapFormulaEval, nullptr);
        EXPECT_EQ(Midi[0].MapFormulaEval->Text(), u"Tension(Input,10)");
        ASSERT_EQ(E.SaveProject(Rig.Files.Path16("linked.vnp")), 0);
    }
    // A new engine, built after the first one is destroyed, so the link it holds can only come
    // from the project file.
    TEngineRig Loaded;
    ASSERT_EQ(Loaded.E.LoadProject(Rig.Files.Path16("linked.vnp")), 0);
    TRemoteControlList& Midi = Loaded.E.MIDI().RemoteControlLists().List(0);
    ASSERT_EQ(Midi.Count(), 1);
    EXPECT_EQ(Midi[0].ControlID, LearnedID);
    EXPECT_EQ(Midi[0].EventID, VolumeID);
    ASSERT_NE(Midi[0].MapFormulaEval, nullptr);
    EXPECT_EQ(Midi[0].MapFormulaEval->Text(), u"Tension(Input,10)");
}

TEST(EngineLinkDialog, APluginsNamedOutputControllersAreOfferedUnderItsCaption)
{
    TLinkDialogRig Rig;
    TEngineRig Engine;
    TEngineObjects& E = Engine.E;
    TPluginRack& Slot = *E.Mixer().Track(1).PluginsT[0];
    // The plugin is opened before the dialog, which has to find its output controllers to offer
    // them.
    ASSERT_EQ(Slot.OpenPlugin(NativePluginID("Effects/Meters/Meters.dll", PlugClass_NativeEffect)), 0);
    QueueCall([&] {
        ASSERT_NE(MIDIInputForm, nullptr);
        TMIDIInputForm& F = *MIDIInputForm;
        // The second controller has no name.
        EXPECT_EQ(F.Dialog.IntCtrlItems(),
                  (std::vector<std::u16string>{u"(нет)", u"-Controller plugins", u"-" + Slot.GetEditorCaption(0),
                                               u"Meters - Level", u"Meters - Peak", u"-Automation clips"}));
        // Index 4 counts the headings too: none is 0, the two headings are 1 and 2, Level is 3 and
        // Peak is 4.
        F.Dialog.SetIntPanel({4, false});
        Rig.Kit.Click(*F.OkBtn, {10, 10});
    });
    MainWindowLinks().ControllerLinks->ShowLinkForm(VolumeID);
    TRemoteControlList& Internal = E.MIDI().RemoteControlLists().List(1);
    ASSERT_EQ(Internal.Count(), 1);
    // The ID counts the plugin's own controllers, not the lines offered. Level is 0, the nameless
    // one is 1 and Peak is 2, so the fourth index in the list becomes 0x8000 + 2 here.
    EXPECT_EQ(Internal[0].ControlID, Slot.RECEventID + 0x8000 + 2);
    EXPECT_EQ(Internal[0].EventID, VolumeID);
}
