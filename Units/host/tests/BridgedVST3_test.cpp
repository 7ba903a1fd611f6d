// The VST3 fake through the real bridge program: it loads as a generator, processes, keeps its
// state across a save and a restore, and takes a preset file.
#include <string>

#include <gtest/gtest.h>

#include "Units/host/BridgedPlugin.h"
#include "Units/host/tests/BridgedPluginKit.h"
#include "Units/host/tests/VST3FakeModule.h"
#include "platform/vcl/Classes.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"

namespace {

// Copies by length, so zero bytes within the state are kept and two states can be compared whole.
std::string SavedState(TBaseAudioPlugin& Plugin)
{
    TMemoryStream S;
    Plugin.SaveRestore(S, true);
    return std::string(static_cast<const char*>(S.Memory()), size_t(S.GetSize()));
}

// Rewinds after writing, since Load reads from the current position. Load is a plain function
// pointer, so the lambdas passed in cannot capture; the plugin comes as an argument instead.
void LoadBytes(const std::string& Bytes, void (*Load)(TBaseAudioPlugin&, TStream&), TBaseAudioPlugin& Plugin)
{
    TMemoryStream S;
    S.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    S.SetPosition(0);
    Load(Plugin, S);
}

} // namespace

TEST(BridgedVST3, TheFakeLoadsProcessesKeepsItsStateAndTakesAPreset)
{
    vntest::TUseBridgeFolder Folder;
    vntest::TScopedOverride<uint32_t> Deadline{BridgedProcessDeadline, 5000};
    vntest::TBridgedHost Host;
    // The fake is chosen by its class as well as by its file.
    TAudioPluginInfo Info = vst3test::FakeInfo(FakeComponentClass, 8);
    SetAudioPluginText(Info.Name, "Fake");
    TBridgedPlugin Bridged(&Host, Info, vntest::BridgedBlockProps());
    ASSERT_TRUE(Bridged.IsValid);
    EXPECT_TRUE(Bridged.IsSynth);
    EXPECT_EQ(Bridged.NumParams, 2);
    EXPECT_EQ(Bridged.GetParamName(1), "Pan");

    Bridged.SetSampleRate(44100);
    Bridged.SetActive(true);
    float In[2][vntest::BridgedBlock], Out[3][vntest::BridgedBlock] = {};
    // A ramp from 0 to 255/256: its samples all differ, so silence or a shift by a sample would
    // show in the comparison.
    for (int32_t I = 0; I < vntest::BridgedBlock; ++I)
        In[0][I] = In[1][I] = float(I) / vntest::BridgedBlock;
    float* Inputs[2] = {In[0], In[1]};
    // Three output channels against two inputs. The check below looks at the second channel.
    float* Outputs[3] = {Out[0], Out[1], Out[2]};
    {
        vntest::AudioThreadScope Audio;
        Bridged.ProcessSeparated(Inputs, Outputs, vntest::BridgedBlock);
    }
    EXPECT_EQ(std::vector<float>(Out[1], Out[1] + vntest::BridgedBlock),
              std::vector<float>(In[1], In[1] + vntest::BridgedBlock)); // the fake passes its input through

    // Taken before the preset is loaded, both to show that the text changes and to serve as the
    // state to return to.
    const std::string First = SavedState(Bridged);
    EXPECT_NE(First.find("component state"), std::string::npos);
    LoadBytes(vst3test::ComponentPresetFile("warm state"),
              [](TBaseAudioPlugin& P, TStream& S) { P.LoadVstPreset(S); }, Bridged);
    const std::string Warm = SavedState(Bridged);
    EXPECT_NE(Warm.find("warm state"), std::string::npos);
    // The preset has to replace the component's state, not add to it.
    EXPECT_EQ(Warm.find("component state"), std::string::npos);
    LoadBytes(First, [](TBaseAudioPlugin& P, TStream& S) { P.SaveRestore(S, false); }, Bridged);
    // Saving again must give the same bytes, so a restore that lost or reordered something would
    // fail.
    EXPECT_EQ(SavedState(Bridged), First);
}
