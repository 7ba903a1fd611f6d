// The VST3 host's state on the fake's module: copy and paste, the record kept in projects, and
// what a plugin that refuses or throws leaves behind.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/host/VST3BStream.h"
#include "Units/host/VST3Plugin.h"
#include "Units/host/tests/VST3FakeModule.h"
#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"

namespace {

using namespace vst3test;

// Drives one plugin made from the fake module through saving, restoring, copying and pasting, then
// compares the bytes kept, the calls the fake received and the messages shown. The fixture builds
// the plugin and empties the call list before each test, so a test sees the calls it caused
// itself. Save and Restore go through the same SaveRestore on a memory stream, while FirstRecord
// builds the expected bytes by hand, so that a mistake shared by saving and restoring would still
// show.
const std::string GettingState =
    "MsgBox 48 Error|There was an error getting the state of the VST3 plugin \"Fake\".\r\nThe state wasn't saved.";
std::string SettingState(const std::string& Side)
{
    return "MsgBox 48 Error|There was an error setting the state of the VST3 plugin \"Fake\".\r\nThe " + Side +
           " state wasn't restored.";
}

class VST3State : public ::testing::Test {
protected:
    void SetUp() override
    {
        TAudioPluginInfo Info = FakeInfo(FakeComponentClass);
        SetAudioPluginText(Info.Name, "Fake");
        Plugin = MakePlugin(&Host, Info);
        ASSERT_TRUE(Plugin->IsValid) << Plugin->LastErrorMessage();
        TakeCalls();
    }
    std::string Save()
    {
        TMemoryStream S;
        Plugin->SaveRestore(S, true);
        return std::string(static_cast<const char*>(S.Memory()), size_t(S.GetSize()));
    }
    void Restore(const std::string& Record)
    {
        TMemoryStream S;
        S.WriteBuffer(Record.data(), int64_t(Record.size()));
        // Writing leaves the position at the end of the stream, so without this step the restore
        // would find nothing to read.
        S.SetPosition(0);
        Plugin->SaveRestore(S, false);
    }
    // Each call starts from a default TFakeConfig, so what an earlier call changed is not carried
    // over.
    void Configure(void (*Change)(TFakeConfig&))
    {
        TFakeConfig Config;
        Change(Config);
        Fake.Configure(Config);
    }

    // Members are destroyed in reverse order: the plugin must stay last, so that it goes while the
    // host and the module are still there.
    TFakeModule Fake;
    TVST3TestHost Host;
    std::unique_ptr<TVST3Plugin> Plugin;
};

// The record of a plugin whose sides hold the fake's first states.
std::string FirstRecord(bool Option)
{
    // The version number in four little-endian bytes. The length is given because the text holds
    // zeros and would otherwise end after its first byte.
    std::string R("\1\0\0\0", 4);
    // A chunk is a 4-byte ID, an 8-byte size and the data. "component state" has 15 bytes, so its
    // chunk takes 12 + 15 = 27.
    const auto Chunk = [&](int32_t ID, const std::string& Data) {
        uint8_t Header[12];
        PutLE32(Header, uint32_t(ID));
        PutLE64(Header + 4, Data.size());
        R.append(reinterpret_cast<char*>(Header), 12);
        R += Data;
    };
    std::string Options(64, '\0');
    Options[0] = char(Option);
    Chunk(1, Options);
    // The component's chunk comes before the controller's although its ID is higher. The tests
    // compare whole records, so this order counts.
    Chunk(3, "component state");
    Chunk(2, "controller state");
    return R;
}

} // namespace

TEST_F(VST3State, ARecordRestoredAndSavedAgainIsTheSame)
{
    const std::string First = Save();
    EXPECT_EQ(First, FirstRecord(true));
    // Switched off so that the restore has to bring the saved value back.
    Plugin->SetProperties(2, false);
    Restore(First);
    EXPECT_TRUE(Plugin->GetProperties(2));
    EXPECT_EQ(TakeCalls(), (TFakeCallList{"Component.setState component state",
                                          "Controller.setComponentState component state",
                                          "Controller.setState controller state"}));
    EXPECT_EQ(Save(), First);
}

TEST_F(VST3State, LaterChunksWinAndUnknownOnesAreSkipped)
{
    std::string Record = FirstRecord(false);
    // ID 9, size 3 and three bytes of data: 4 + 8 + 3 = 15. The loader has to use the size to step
    // over it and find the chunk behind.
    const std::string Unknown("\x09\0\0\0\3\0\0\0\0\0\0\0xyz", 15);
    const std::string Later("\x03\0\0\0\5\0\0\0\0\0\0\0later", 17);
    Restore(Record + Unknown + Later);
    EXPECT_FALSE(Plugin->GetProperties(2));
    // The component chunk occurs twice but each side is set once, with the last data: chunks are
    // gathered before any of them reaches the plugin.
    EXPECT_EQ(TakeCalls(), (TFakeCallList{"Component.setState later", "Controller.setComponentState later",
                                          "Controller.setState controller state"}));
}

TEST_F(VST3State, OtherVersionsAndCutRecordsAreNotRestored)
{
    const std::string Record = FirstRecord(false);
    std::string Version2 = Record;
    Version2[0] = 2;
    std::string Overlong = Record;
    // The offset is the version (4), the whole options chunk (12 + 64 = 76) and the component
    // chunk's ID (4), which makes 84.
    PutLE64(reinterpret_cast<uint8_t*>(Overlong.data()) + 4 + 76 + 4, 1 << 20); // the component chunk's size
    // The controller chunk still promises 16 bytes, but 13 are left.
    const std::string Cut = Record.substr(0, Record.size() - 3);
    for (const std::string& Bad : {Version2, Overlong, Cut, Record.substr(0, 2), Record.substr(0, 10)}) {
        // The record says false. The property staying true shows that even an intact options chunk
        // is not applied when a later part of the record is bad.
        Plugin->SetProperties(2, true);
        Restore(Bad);
        EXPECT_EQ(TakeCalls(), TFakeCallList{}) << Bad.size();
        EXPECT_TRUE(Plugin->GetProperties(2));
    }
}

TEST_F(VST3State, CopyAndPasteCarryBothSidesAndPasteTwice)
{
    Plugin->CopyPreset();
    EXPECT_TRUE(Plugin->GetProperties(5));
    ASSERT_NE(Plugin->CopiedPreset_Ctrl, nullptr);
    // The second round shows that pasting does not use up the copy.
    for (int32_t Paste = 0; Paste < 2; ++Paste) {
        Plugin->PastePreset();
        EXPECT_EQ(TakeCalls(), (TFakeCallList{"Component.setState component state",
                                              "Controller.setComponentState component state",
                                              "Controller.setState controller state"}));
    }

    Configure([](TFakeConfig& C) { C.GetStateResult = kResultFalse; });
    Plugin->CopyPreset();
    EXPECT_FALSE(Plugin->GetProperties(5));
    // A failed copy also drops the earlier one, so a paste cannot bring back old controller state.
    EXPECT_EQ(Plugin->CopiedPreset_Ctrl, nullptr);
    Plugin->PastePreset(); // the component's copy is empty now
    EXPECT_EQ(TakeCalls(), TFakeCallList{"Component.setState "});
    EXPECT_TRUE(Host.Events.empty());
}

TEST_F(VST3State, APluginThatThrowsIsToldInTheProgramsWords)
{
    Plugin->CopyPreset();
    Configure([](TFakeConfig& C) { C.StateThrows = true; });
    Plugin->PastePreset();
    // A paste reports each side that fails, unlike the restore below, and the component's failure
    // does not stop the controller from being tried.
    EXPECT_EQ(Host.Events, (std::vector<std::string>{SettingState("component"), SettingState("controller")}));

    Host.Events.clear();
    Plugin->CopyPreset();
    EXPECT_EQ(Host.Events, std::vector<std::string>{GettingState});
    EXPECT_FALSE(Plugin->GetProperties(5));

    Host.Events.clear();
    const std::string Saved = Save();
    EXPECT_EQ(Host.Events, (std::vector<std::string>{GettingState, GettingState}));
    // A side that fails gets no chunk at all, not even an empty one, so the record has 80 bytes.
    EXPECT_EQ(Saved.size(), 4u + 12 + 64); // the options alone

    // Only the first failure of a restore is shown; each is written to the log.
    Host.Events.clear();
    Host.Log.clear();
    Restore(FirstRecord(true));
    EXPECT_EQ(Host.Events, std::vector<std::string>{SettingState("component")});
    ASSERT_EQ(Host.Log.size(), 2u);
    // The log has the message without the "MsgBox 48 " prefix and with " 0" behind it, so both
    // sides are brought to the same form before they are compared.
    EXPECT_EQ("MsgBox 48 " + Host.Log[1], SettingState("controller") + " 0");
}
