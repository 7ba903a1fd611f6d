// The generic link window as the program opens it from a parameter's menu: a knob moved on a
// port fills in the controller, a preset sets the formula, smoothing is switched on, and OK
// saves the link into the port's user file, which reads back equal.
#include "Units/controls/CommonQuickControls2_Combo.h"
#include "Units/controls/CommonQuickControls_DigiWheel.h"
#include "Units/controls/CommonQuickControls_VectorSlider.h"
#include "Units/controls/MyTransBtn_QuickBtn.h"
#include "Units/controls/MyTransBtn_VectorCheckBox.h"
#include "Units/controls/tests/ControlKit.h"
#include "engine/app/EngineGenericMappings.h"
#include "engine/app/EngineMIDIDevices.h"
#include "engine/app/EngineStart.h"
#include "engine/app/MainWindowLinks.h"
#include "engine/app/tests/EngineRig.h"
#include "engine/channels/EventControls.h"
#include "engine/midi/GenericLinkForm.h"
#include "engine/midi/GenericMappings.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIInput.h"
#include "platform/midi/tests/FakeMIDIBackend.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/CodePage.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

#include <gtest/gtest.h>

namespace {

// The event ID the window is opened on. The saved link must come back under the window name
// channelsettings and the parameter CI_Vol, with no channel in it.
constexpr int32_t GenericVolumeID = CI_Vol; // channel 0's volume
// Index of the item clicked in FormulaMenu. The saved link must then carry the formula
// Tension(Input,10).
constexpr int32_t TensionPreset = 3;        // "Лог шкалы"
constexpr int32_t SmoothSpeedUp = -120;     // a horizontal slider rises as the wheel turns towards the user

} // namespace

// The window's call does not return until the window closes, so the edits are queued beforehand
// and run while it is open. They feed a controller message through a fake port and click OK. Once
// the engine is gone, a separate mapping object reads the folder, so the final checks see only
// what reached the disk.
TEST(EngineGenericLinkWindow, AKnobMovedOnAPortIsSavedAsTheParametersGenericLink)
{
    auto System = std::make_shared<miditest::TFakeMIDISystem>();
    System->Ports = {miditest::FakePort("Knobs", 20, "20:0", true, false)};
    UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
    TControlKit Kit;
    vntest::TTempVelvonaHome Home;
    vntest::TTempFolder Mapping;
    // Declared after Mapping, so the old folder setting is restored before the temporary folder
    // object is destroyed.
    vntest::TScopedOverride<std::u16string> Folder{MappingFolder, Utf8ToUtf16(Mapping.Slashed())};
    int32_t Port = -1;
    {
        TEngineRig Engine;
        TEngineObjects& E = Engine.E;
        // The folder is still fresh here, so the link found at the end can only come from the OK
        // click below.
        E.GenericMappings().LoadGenericMappings(false);
        TMIDIInDevice Knobs;
        Knobs.DeviceIndex = 0;
        Knobs.CreateDevice();
        ASSERT_TRUE(Knobs.MIDIIn);
        Knobs.StartDevice();
        // Runs inside ShowGenericLinkForm below: the form pointer is set in here and null again
        // after that call. An ASSERT in here leaves only the lambda, not the test.
        QueueCall([&] {
            ASSERT_NE(MIDIInputForm_Generic, nullptr);
            TMIDIInputForm_Generic& F = *MIDIInputForm_Generic;
            EXPECT_EQ(F.Caption(), u"Общие настройки связей");
            EXPECT_FALSE(F.EventIDSelect->Visible());
            EXPECT_FALSE(F.SkipBtn->Visible());
            EXPECT_TRUE(E.GenericMappings().Mappings().Learner);
            F.FormulaMenu->Items().Items(TensionPreset)->Click();
            Kit.Click(*F.AutoUpdateBox, {4, 4});
            ASSERT_TRUE(F.AutoUpdateBox->Checked());
            Kit.Click(*F.UseSmoothingBtn, {4, 4});
            // The wheel rests on the usual time and on off on its way; 300 lies between them.
            TVectorSlider& Smooth = *F.SmoothSpeedWheel;
            Smooth.SetValue(300);
            // Sends one notch at a time and reads the slider again before each. The limit of 40
            // ends the loop even if the value never gets there.
            auto WheelUntil = [&](int32_t Delta, auto Going) {
                for (int32_t N = 0; N < 40 && Going(Smooth.Value()); ++N)
                    Kit.Wheel(Smooth, {20, 8}, Delta);
            };
            // The loop ends at the first value not below the default, so the equality check after
            // it also catches a notch that jumps past.
            WheelUntil(SmoothSpeedUp, [](int32_t V) { return V < DefaultSmoothSpeed; });
            EXPECT_EQ(Smooth.Value(), DefaultSmoothSpeed);
            WheelUntil(-SmoothSpeedUp, [](int32_t V) { return V > 0; });
            EXPECT_EQ(Smooth.Value(), 0);
            // 0xB1 is a control change on zero-based MIDI channel 1, which ChanSelect shows as 2.
            // Feeding only delivers the bytes to the port; the next call hands them to the
            // program.
            System->Feed("20:0", {0xB1, 7, 90});
            E.MIDIDevices().MIDIInMIDIInput(*Knobs.MIDIIn);
            EXPECT_EQ(F.ChanSelect->Value(), 2);
            EXPECT_EQ(F.CtrlSelect->Value(), 7);
            EXPECT_TRUE(F.UseSmoothingBtn->Checked()) << "learning keeps the other edits";
            Port = F.PortSelect->Value();
            Kit.Click(*F.OKBtn, {10, 10});
        });
        MainWindowLinks().ControllerLinks->ShowGenericLinkForm(GenericVolumeID);
        EXPECT_EQ(MIDIInputForm_Generic, nullptr);
        EXPECT_FALSE(E.GenericMappings().Mappings().Learner);
        Knobs.DestroyDevice();
    }
    UseMIDIBackend(nullptr);
    TGenericMidiMapping Read;
    Read.LoadFromPath(Utf8ToUtf16(Mapping.Slashed()) + u"Generic/", {});
    const TGenericMidiLink* Link = Read.FindLinkForWindow(u"channelsettings", CI_Vol);
    ASSERT_NE(Link, nullptr);
    // The ID takes the zero-based channel, so 1 here matches the 2 shown in the window.
    EXPECT_EQ(Link->ID, MakeGenericLinkID(Port, 1, 7));
    ASSERT_NE(Link->MapFormulaEval, nullptr);
    EXPECT_EQ(Link->MapFormulaEval->Text(), u"Tension(Input,10)");
    EXPECT_TRUE(Link->UseSmoothing);
    EXPECT_EQ(Link->SmoothSpeed, 0);
}
