// The engine's MIDI outputs as the engine holds them: plugins' MIDI out from the audio thread
// reaches its port through the engine's sender, their SysEx goes straight to the port, and
// loading silences the outputs without a script.
#include "engine/app/EngineBrivoHostLinks.h"
#include "engine/app/EngineMIDILinks.h"
#include "engine/app/EngineObjects.h"
#include "engine/files/StateModel.h"
#include "engine/midi/MIDIInDevice.h"
#include "engine/midi/MIDIOutDevice.h"
#include "Units/base/VistaUtil.h"
#include "Units/host/BrivoHost.h"
#include "platform/midi/tests/FakeMIDIBackend.h"
#include "testing/RealtimeTrap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using miditest::TBytes;

namespace {

class EngineMIDI : public ::testing::Test {
protected:
    void SetUp() override
    {
        System->Ports = {miditest::FakePort("Synth", 24, "24:0", false, true),
                         miditest::FakePort("Lights", 28, "28:0", false, true)};
        UseMIDIBackend(std::make_unique<miditest::TFakeMIDIBackend>(System));
        Engine = std::make_unique<TEngineObjects>();
        for (int32_t I = 0; I < 2; ++I) {
            Outputs[I].PortNum = 3;
            Outputs[I].MIDIOut = std::make_unique<TMidiOutput>();
            Outputs[I].MIDIOut->SetDeviceID(I);
            ASSERT_EQ(Outputs[I].MIDIOut->Open(), 0);
        }
        Script.SetCtrlType(26);
        Outputs[1].SetLinkedDevice(&Script);
        Script.SetLinkedDevice(&Outputs[1]);
        LockBeginWrite(Engine->MIDIOutLock());
        Engine->MIDI().Outputs() = {&Outputs[0], &Outputs[1]};
        LockEndWrite(Engine->MIDIOutLock());
    }
    void TearDown() override
    {
        LockBeginWrite(Engine->MIDIOutLock());
        Engine->MIDI().Outputs().clear();
        LockEndWrite(Engine->MIDIOutLock());
        Engine.reset();
        for (TMIDIOutDevice& Out : Outputs)
            Out.DestroyMIDI();
        UseMIDIBackend(nullptr);
    }
    std::vector<TBytes> WaitFor(const std::string& Key, size_t Count)
    {
        for (int Try = 0; Try < 500 && System->SentTo(Key).size() < Count; ++Try)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return System->SentTo(Key);
    }
    std::shared_ptr<miditest::TFakeMIDISystem> System = std::make_shared<miditest::TFakeMIDISystem>();
    std::unique_ptr<TEngineObjects> Engine;
    TMIDIInDevice Script;  // passes on what it is sent
    TMIDIOutDevice Outputs[2];
};

TEST_F(EngineMIDI, PluginMIDIFromTheAudioThreadReachesItsPort)
{
    {
        vntest::AudioThreadScope Audio;
        for (uint32_t Note = 0; Note < 100; ++Note)
            BrivoPlugHost->MIDIOut(0, intptr_t(0x03400090u | Note << 8));
        BrivoPlugHost->MIDIOut(0, intptr_t(0x09403C90u));  // no port 9
    }
    std::vector<TBytes> Expected;
    for (uint8_t Note = 0; Note < 100; ++Note)
        Expected.push_back({0x90, Note, 0x40});
    EXPECT_EQ(WaitFor("24:0", 100), Expected);
    // The scripted output's script sent them on itself.
    EXPECT_EQ(WaitFor("28:0", 100), Expected);
    EXPECT_EQ(Engine->MIDI().Sender().Dropped(), 0u);
}

TEST_F(EngineMIDI, LoadingSilencesOnlyTheOutputsWithoutAScript)
{
    Engine->Model().Controllers.SilenceGenericOutputs();
    const auto Sent = System->SentTo("24:0");
    ASSERT_EQ(Sent.size(), 16u);
    EXPECT_EQ(Sent[15], (TBytes{0xBF, 0x7B, 0x00}));
    EXPECT_TRUE(System->SentTo("28:0").empty());
}

TEST_F(EngineMIDI, PluginSysExGoesToEveryOutputOnItsPortAsIs)
{
    // The links the engine's host object is made on (another test's host may be the process's).
    TEngineBrivoHostLinks Links(*Engine);
    const TBytes Block{0xF0, 0x43, 0x10, 0x4C, 0xF7};
    Links.SendSysEx(3, Block.data(), int32_t(Block.size()));
    Links.SendSysEx(9, Block.data(), int32_t(Block.size()));  // no port 9
    EXPECT_EQ(WaitFor("24:0", 1), std::vector<TBytes>{Block});
    // A script's output gets the block on its port too: SysEx is not the script's to pass on.
    EXPECT_EQ(WaitFor("28:0", 1), std::vector<TBytes>{Block});
}

} // namespace
