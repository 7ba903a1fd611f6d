/*
 * Tests how bridge callbacks become calls on the host and the plugin wrapper, and how results
 * travel back in the same message. A recorder plays both roles and turns each call into a line of
 * text, so a test compares lists of lines. One fixture builds messages by hand and passes them
 * straight to HandleBridgeCallback; the other lets a connected peer send them and checks its reply
 * lines. The editor-change callback is posted instead of carried out at once, so its tests pump
 * messages before they look.
 */
#include "Units/host/BridgedPlugCallbacks.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/host/BrivoPlugIntf.h"
#include "Units/host/tests/PluginBridgeTestKit.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {

using namespace vntest;

std::string N(const std::u16string& Text) { return Utf16ToUtf8(Text); }

// Host and plugin in one, writing each call as a line.
class TRecorder : public TAudioPluginHostIf, public TBridgeCallbackTarget {
public:
    std::vector<std::string> Calls;
    bool Valid = true;
    char MenuName[8] = "Learn";
    void Say(const std::string& Line) { Calls.push_back(Line); }

    void OnProgress(int32_t P) override { Say("OnProgress " + std::to_string(P)); }
    void SendSysEx(int32_t Port, int32_t Count, const void* Data) override
    {
        // Logging the last byte shows that the data is readable to its full length; Count must be
        // at least 1, or the index falls before the data.
        Say("SendSysEx " + std::to_string(Port) + " " + std::to_string(Count) + " " +
            std::to_string(static_cast<const uint8_t*>(Data)[Count - 1]));
    }
    int32_t ShowMsgBox(const std::u16string& Text, int32_t Flags) override
    {
        Say("ShowMsgBox " + N(Text) + " " + std::to_string(Flags));
        return 6;
    }
    bool GetParamMenuEntry(int32_t P, int32_t M, TParamMenuEntry& Entry) override
    {
        Say("GetParamMenuEntry " + std::to_string(P) + " " + std::to_string(M));
        // The entry is filled even when the result is false, so a handler that ignored the result
        // would send Learn for an item that does not exist.
        Entry.Name = MenuName;
        Entry.Flags = 9;
        return M == 1;
    }
    void ExecuteParamMenuEntry(int32_t P, int32_t M) override
    {
        Say("ExecuteParamMenuEntry " + std::to_string(P) + " " + std::to_string(M));
    }
    int32_t ConvertTime(bool TicksToSamples, int32_t Source) override
    {
        Say(std::string("ConvertTime ") + (TicksToSamples ? "ticks " : "samples ") + std::to_string(Source));
        return Source * 10;
    }
    void OnHint(const std::u16string& Text, bool Direct) override
    {
        Say("OnHint " + N(Text) + " " + std::to_string(Direct));
    }
    void OnEditorChange(bool R) override { Say("OnEditorChange " + std::to_string(R)); }
    void OnIOChanged() override { Say("OnIOChanged"); }
    void OnLatencyChanged(bool C) override { Say("OnLatencyChanged " + std::to_string(C)); }
    void OnProcessingDisabled(int32_t R) override { Say("OnProcessingDisabled " + std::to_string(R)); }
    void AddNotesToPianoroll(PNotesParams P) override
    {
        // The last note's time stands for the whole array, so a wrong count or note size shows up
        // as a wrong number. Count must be at least 1.
        Say("AddNotesToPianoroll " + std::to_string(P->Count) + " " + std::to_string(P->NoteParams[P->Count - 1].Time));
    }

    bool IsPluginValid() const override { return Valid; }
    void PluginParamChanged(int32_t Index, float Value) override
    {
        Say("PluginParamChanged " + std::to_string(Index) + " " + std::to_string(Value));
    }
    void RetrieveEditorProperties() override { Say("RetrieveEditorProperties"); }
    void SetPluginLatency(uint32_t L) override { Say("SetPluginLatency " + std::to_string(L)); }
    void DoStuffChanged(TStuffChangedSet Changed, bool Post) override
    {
        Say("DoStuffChanged " + std::to_string(Changed) + " " + std::to_string(Post));
    }
};

class BridgeCallbacks : public ::testing::Test {
protected:
    BridgeCallbacks()
    {
        Bridge.FOnLog = [this](TBridge&, const std::string& Text, bool, bool, bool) { Logs.push_back(Text); };
        Bridge.FOnPostedMessage = [this](TBridge&, WPARAM Msg, LPARAM) { HandleBridgePostedMessage(Msg, Rec, Rec); };
        Bridge.Start();
        // Four parameters make 0 to 3 the valid indexes; the latency of 128 is what the
        // stuff-changed cases expect to see passed on.
        PutLE32(Bridge.PluginInfo + BridgePluginInfo::NumParamsAt, 4);
        PutLE32(Bridge.PluginInfo + BridgePluginInfo::LatencyAt, 128);
    }

    // The calls one callback made, and its message afterwards.
    std::vector<std::string> Call(uint32_t Command, int64_t P0 = 0, int64_t P1 = 0, const std::u16string& Text = {})
    {
        Rec.Calls.clear();
        // The previous message is overwritten, not released, so a test calls Release between two
        // calls. Msg is kept for the test to read the results from it.
        Msg = Bridge.RequestMessage(0);
        Msg->SetCommand(Command);
        Msg->SetParam(0, P0);
        Msg->SetParam(1, P1);
        Msg->SetAsString(Text);
        EXPECT_TRUE(HandleBridgeCallback(Bridge, *Msg, Rec, Rec));
        return Rec.Calls;
    }
    // Runs before the members are destroyed, so a message a test still holds is released while
    // Bridge exists.
    ~BridgeCallbacks() override { Release(); }
    void Release()
    {
        if (Msg)
            Msg->Release();
        Msg = nullptr;
    }

    std::vector<std::string> Logs;
    // Declared before Bridge, like Logs, so both outlive it: members are destroyed in reverse
    // order, and Bridge's handlers use them.
    TRecorder Rec;
    TWrapperBridge Bridge{""};
    TBridgeMessage* Msg = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(BridgeCallbacks, EachReachesTheHostWithItsArguments)
{
    for (int I = 0; I < 10; ++I)
        Bridge.VariousData[I] = uint8_t(0xF0 + I);
    EXPECT_EQ(Call(bcOnProgress, 42), Lines{"OnProgress 42"});
    Release();
    EXPECT_EQ(Call(bcSysEx, 2, 10), Lines{"SendSysEx 2 10 249"});
    Release();
    EXPECT_EQ(Call(bcShowMsgBox, 4, 0, u"Sure?"), Lines{"ShowMsgBox Sure? 4"});
    // The host's answer replaces parameter 0, which carried the flags on the way in.
    EXPECT_EQ(Msg->Param(0), 6);
    Release();
    EXPECT_EQ(Call(bcGetParamMenuEntry, 3, 1), Lines{"GetParamMenuEntry 3 1"});
    EXPECT_EQ(Msg->Param(0), 9);
    EXPECT_EQ(Msg->AsString(), u"Learn");
    Release();
    // The recorder knows item 1 alone. The message starts with a text of its own, so an empty
    // result proves that the handler cleared it.
    EXPECT_EQ(Call(bcGetParamMenuEntry, 3, 2, u"stale"), Lines{"GetParamMenuEntry 3 2"});
    EXPECT_EQ(Msg->AsString(), u"") << "not found: an empty payload";
    Release();
    EXPECT_EQ(Call(bcExecuteParamMenuEntry, 2, 5), Lines{"ExecuteParamMenuEntry 2 5"});
    Release();
    EXPECT_EQ(Call(bcTicksToSamples, 96), Lines{"ConvertTime ticks 96"});
    EXPECT_EQ(Msg->Param(0), 960);
    Release();
    EXPECT_EQ(Call(bcSamplesToTicks, 7), Lines{"ConvertTime samples 7"});
    EXPECT_EQ(Msg->Param(0), 70);
    Release();
    EXPECT_EQ(Call(bcOnHint, 1, 0, u"Cutoff"), Lines{"OnHint Cutoff 1"});
    Release();
    EXPECT_EQ(Call(bcOnParamChanged, 1, FloatToBits(0.5f)), Lines{"PluginParamChanged 1 0.500000"});
    Release();
    EXPECT_EQ(Call(bcProcessingDisabled, 0), Lines{"OnProcessingDisabled 0"});
    Release();

    TNotesParams Head{0, 1, 2, 3, 2};
    std::memcpy(Bridge.VariousData, &Head, sizeof Head);
    TNoteParamsItem Note{};
    Note.Time = 480;
    // Two notes are announced but just the second is written, one note size past the header, since
    // the recorder logs the last one's time.
    std::memcpy(Bridge.VariousData + sizeof Head + sizeof Note, &Note, sizeof Note);
    EXPECT_EQ(Call(bcAddNotesToPR), Lines{"AddNotesToPianoroll 2 480"});
    Release();

    // Nothing has been called when the handler returns; the two calls arrive once the pump
    // delivers the posted message.
    EXPECT_EQ(Call(bcOnEditorChange), Lines{});
    EXPECT_TRUE(PumpUntil([&] { return !Rec.Calls.empty(); }));
    EXPECT_EQ(Rec.Calls, (Lines{"RetrieveEditorProperties", "OnEditorChange 0"})) << "later, through 0x1002";
    Release();

    // Call expects the handler to accept its command, so this refusal is tested by hand. The
    // destructor releases the message.
    Msg = Bridge.RequestMessage(0);
    Msg->SetCommand(bcLoadPlugin);
    EXPECT_FALSE(HandleBridgeCallback(Bridge, *Msg, Rec, Rec));
}

TEST_F(BridgeCallbacks, StuffChangedFollowsItsFlagTable)
{
    // Bits 0x02 and 0x04 share one DoStuffChanged call. When neither is set an empty one follows
    // instead, after the editor, IO and key name calls but before the latency, as 0x10 shows. With
    // 0x3F the parameters and presets call takes that place, so no empty call appears.
    const struct {
        int64_t Changes, Options;
        Lines Calls;
    } Cases[] = {
        {0x20, 1, {"RetrieveEditorProperties", "OnEditorChange 1", "DoStuffChanged 0 1"}},
        {0x20, 0, {"RetrieveEditorProperties", "OnEditorChange 0", "DoStuffChanged 0 1"}},
        {0x01, 0, {"OnIOChanged", "DoStuffChanged 0 1"}},
        {0x08, 0, {"DoStuffChanged " + std::to_string(scKeyNames) + " 1", "DoStuffChanged 0 1"}},
        {0x02, 0, {"DoStuffChanged " + std::to_string(scParameters) + " 1"}},
        {0x06, 0, {"DoStuffChanged " + std::to_string(scParameters | scPresets) + " 1"}},
        {0x10, 0, {"DoStuffChanged 0 1", "SetPluginLatency 128", "OnLatencyChanged 0"}},
        {0x3F, 0,
         {"RetrieveEditorProperties", "OnEditorChange 0", "OnIOChanged",
          "DoStuffChanged " + std::to_string(scKeyNames) + " 1",
          "DoStuffChanged " + std::to_string(scParameters | scPresets) + " 1", "SetPluginLatency 128",
          "OnLatencyChanged 0"}},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(Call(bcStuffChanged, C.Changes, C.Options), C.Calls) << std::hex << C.Changes;
        Release();
    }
}

TEST_F(BridgeCallbacks, OnlyAValidPluginHearsWhatNeedsOne)
{
    Rec.Valid = false;
    for (uint32_t Command : {bcOnProgress, bcSysEx, bcGetParamMenuEntry, bcExecuteParamMenuEntry, bcStuffChanged,
                             bcOnParamChanged}) {
        // Index 1 and length 1 are in range, so nothing but the missing plugin keeps these calls
        // back. Call still expects each command to count as handled.
        EXPECT_EQ(Call(Command, 1, 1), Lines{}) << std::hex << Command;
        Release();
    }
    EXPECT_EQ(Call(bcTicksToSamples, 1), Lines{"ConvertTime ticks 1"});
}

TEST_F(BridgeCallbacks, IndexesAndCountsBeyondTheirSharesAreProtocolErrors)
{
    const int64_t Size = Bridge.GetShareBlockSize(BridgeShareVarious);
    // One note more than fits behind the 20-byte header at 32 bytes a note. With a share of 1024
    // bytes, 1004 / 32 gives 31, so the count is 32 and needs 1044.
    TNotesParams Head{0, 0, 0, 0, int32_t((Size - 20) / 32 + 1)};
    std::memcpy(Bridge.VariousData, &Head, sizeof Head);
    // The values lie just outside their range or far beyond it. 1 << 40 would turn into the valid
    // index 0 if cut to 32 bits, so the check has to come before any narrowing.
    const struct {
        uint32_t Command;
        int64_t P0, P1;
        const char* Log;
    } Cases[] = {
        {bcSysEx, 0, Size + 1, "Bridge protocol error: SysEx of "},
        {bcSysEx, 0, -1, "Bridge protocol error: SysEx of -1"},
        {bcOnParamChanged, 4, 0, "Bridge protocol error: parameter 4 of 4"},
        {bcOnParamChanged, -1, 0, "Bridge protocol error: parameter -1 of 4"},
        {bcGetParamMenuEntry, 1LL << 40, 0, "Bridge protocol error: parameter 1099511627776 of 4"},
        {bcExecuteParamMenuEntry, 9, 0, "Bridge protocol error: parameter 9 of 4"},
        {bcAddNotesToPR, 0, 0, "Bridge protocol error: notes of "},
    };
    for (const auto& C : Cases) {
        Logs.clear();
        const Lines Calls = Call(C.Command, C.P0, C.P1);
        Release();
        EXPECT_TRUE(Calls.empty()) << C.Log;
        ASSERT_EQ(Logs.size(), 1u) << C.Log;
        EXPECT_EQ(Logs[0].rfind(C.Log, 0), 0u) << Logs[0];
    }
}

// Over the wire: the peer's callbacks, handled on the GUI thread while the test pumps it.
class BridgeCallbacksFromThePeer : public TPluginBridgeFixture {
protected:
    BridgeCallbacksFromThePeer()
    {
        Bridge.FOnReceiveMessage = [this](TBridge&, int, TBridgeMessage& M) {
            HandleBridgeCallback(Bridge, M, Rec, Rec);
        };
        Bridge.FOnPostedMessage = [this](TBridge&, WPARAM M, LPARAM) { HandleBridgePostedMessage(M, Rec, Rec); };
    }

    // The peer's reply line once the host made Calls calls.
    std::string Callback(const std::string& Args, size_t Calls)
    {
        Rec.Calls.clear();
        Peer->Send("call " + Args);
        // Calls may be 0 for messages the host must not hear of; this wait then ends at once and
        // the reply decides.
        EXPECT_TRUE(PumpUntil([&] { return Rec.Calls.size() >= Calls; })) << Args;
        std::string Reply;
        // Pumping goes on between short looks at the peer's answers; those that do not start with
        // reply are dropped.
        EXPECT_TRUE(PumpUntil([&] {
            const auto Got = Peer->Answer(5);
            if (Got && Got->rfind("reply", 0) == 0)
                Reply = *Got;
            return !Reply.empty();
        })) << Args;
        return Reply;
    }

    TRecorder Rec;
};

TEST_F(BridgeCallbacksFromThePeer, ReachTheHostAndAnswerTheBridgeProgram)
{
    Connect();
    Tell("plugin Synth 4 0 0 0 0 0");
    TAudioPluginInfo Info;
    ASSERT_TRUE(Load(Info));

    EXPECT_EQ(Callback(std::to_string(bcShowMsgBox) + " 4 0 Sure?", 1), "reply 1 6 Sure?");
    EXPECT_EQ(Rec.Calls, Lines{"ShowMsgBox Sure? 4"});
    EXPECT_EQ(Callback(std::to_string(bcGetParamMenuEntry) + " 3 1", 1), "reply 1 9 Learn");
    EXPECT_EQ(Callback(std::to_string(bcTicksToSamples) + " 48 0", 1), "reply 1 480 ");
    EXPECT_EQ(Callback(std::to_string(bcOnParamChanged) + " 2 " + std::to_string(FloatToBits(0.25f)), 1).substr(0, 7),
              "reply 1");
    EXPECT_EQ(Rec.Calls, Lines{"PluginParamChanged 2 0.250000"});
    // Two calls are awaited because they come from a posted message and may arrive later than the
    // reply.
    EXPECT_EQ(Callback(std::to_string(bcOnEditorChange) + " 0 0", 2).substr(0, 7), "reply 1");
    EXPECT_EQ(Rec.Calls, (Lines{"RetrieveEditorProperties", "OnEditorChange 0"}));

    // The lying peer: an index past the parameters, a SysEx longer than share 7.
    EXPECT_EQ(Callback(std::to_string(bcOnParamChanged) + " 4 0", 0).substr(0, 7), "reply 1");
    EXPECT_EQ(Callback(std::to_string(bcSysEx) + " 0 1000000", 0).substr(0, 7), "reply 1");
    EXPECT_TRUE(Rec.Calls.empty());
    EXPECT_TRUE(LoggedStarting("Bridge protocol error: parameter 4 of 4"));
    EXPECT_TRUE(LoggedStarting("Bridge protocol error: SysEx of 1000000 bytes, share 7 holds 1024"));
}

} // namespace
