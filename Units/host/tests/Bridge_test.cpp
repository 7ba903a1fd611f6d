/*
 * Checks the layout and text limits of bare messages, then takes bridges through naming,
 * handshakes, requests, resizes and the ways a connection ends. A connected test builds a side,
 * calls Connect, sets one end to work and judges by the reply, the side's recorded state or the
 * peer's printed lines. Time is either real, with bounds that leave slack, or a counter passed in
 * as the bridge's clock. The side is declared before the peer, so the peer object is destroyed
 * first and the side's check for leftover names comes last.
 */
#include "Units/host/Bridge.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "Units/host/tests/BridgeTestKit.h"

namespace {

using namespace vntest;
using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point Start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Start).count();
}

TEST(BridgeMessage, HeaderFieldsSitAtTheirWireOffsetsAndThePayloadAt52)
{
    TBridgeMessage* Msg = new TBridgeMessage(nullptr, 2048);
    Msg->SetCommand(0x11223344);
    Msg->SetID(0x55667788);
    Msg->SetFlags(bmfWantReply | bmfGUIThread);
    for (int I = 0; I < 4; ++I)
        Msg->SetParam(I, 0x0102030405060708LL * (I + 1));
    // Each parameter is a different multiple of one pattern, so a swapped or shifted field shows.
    // 3 at offset 8 is both flags together, and the eight bytes from 44, which nothing here sets,
    // must be zero.
    struct {
        int64_t At;
        uint64_t Value;
        size_t Width;
    } const Fields[] = {{0, 0x11223344, 4},
                        {4, 0x55667788, 4},
                        {8, 3, 4},
                        {12, 0x0102030405060708ULL, 8},
                        {20, 0x0102030405060708ULL * 2, 8},
                        {28, 0x0102030405060708ULL * 3, 8},
                        {36, 0x0102030405060708ULL * 4, 8},
                        {44, 0, 8}};
    for (const auto& F : Fields) {
        uint64_t Got = 0;
        std::memcpy(&Got, Msg->FData + F.At, F.Width); // little-endian host, as the wire
        EXPECT_EQ(Got, F.Value) << "offset " << F.At;
    }
    EXPECT_EQ(Msg->FDataPtr - Msg->FData, 52);
    EXPECT_EQ(Msg->PayloadSize(), 1996);

    Msg->SetAsString(u"text");
    Msg->TurnIntoReply();
    EXPECT_EQ(Msg->Command(), bcReply);
    EXPECT_EQ(Msg->Flags(), bmfGUIThread);
    EXPECT_EQ(Msg->ID(), 0x55667788u);
    EXPECT_EQ(Msg->Param(3), 0x0102030405060708LL * 4);
    EXPECT_EQ(Msg->AsString(), u"text");
    Msg->Release();
}

TEST(BridgeMessage, TextsKeepWithinTheirLimits)
{
    TBridgeMessage* Msg = new TBridgeMessage(nullptr, 2048);
    struct {
        // 1996 bytes hold 998 units. Writing stores up to 997 and a zero, and reading stops at
        // 996: 1200 units are cut to 997, the zero lands at byte 1994, the last unit, and 996 come
        // back.
        size_t Written, Stored, Read;
    } const Cases[] = {{0, 0, 0}, {996, 996, 996}, {997, 997, 996}, {1200, 997, 996}};
    for (const auto& C : Cases) {
        // Filled with non-zero bytes, so a zero found below was written by SetAsString.
        std::memset(Msg->FDataPtr, 0x41, size_t(Msg->PayloadSize()));
        Msg->SetAsString(std::u16string(C.Written, u'x'));
        char16_t Zero = 1;
        std::memcpy(&Zero, Msg->FDataPtr + 2 * C.Stored, 2);
        EXPECT_EQ(Zero, 0) << C.Written;
        EXPECT_EQ(Msg->AsString().size(), C.Read) << C.Written;
    }
    // A peer's text without its zero is cut at 996 units, inside the block.
    std::memset(Msg->FDataPtr, 0x41, size_t(Msg->PayloadSize()));
    EXPECT_EQ(Msg->AsString(), std::u16string(996, u'\x4141'));
    Msg->Release();
}

TEST(Bridge, AddressesCountUpBehindNewGUIDsAndNameEveryShare)
{
    TBridgeSide First, Second;
    const std::string A = First.Bridge->Address(), B = Second.Bridge->Address();
    // The count behind the GUID may gain a digit between the two.
    EXPECT_EQ(A.front(), '{');
    const size_t Brace = A.find('}');
    ASSERT_NE(Brace, std::string::npos);
    ASSERT_EQ(B.find('}'), Brace);
    EXPECT_NE(A.substr(0, Brace), B.substr(0, Brace));
    EXPECT_EQ(std::stoul(B.substr(Brace + 1)), std::stoul(A.substr(Brace + 1)) + 1);

    First.Bridge->Start();
    const auto Names = ListNamedObjects(A + "_");
    for (const char* Suffix : {"_0_reader_memory", "_0_writer_memory", "_1_data", "_2_reader_memory",
                               "_2_writer_evt_reader", "_3_data"})
        EXPECT_NE(std::find(Names.begin(), Names.end(), A + Suffix), Names.end()) << Suffix;
    // Second was never started, and the names appear only with Start.
    EXPECT_TRUE(ListNamedObjects(B + "_").empty());
}

TEST(Bridge, PostedMessagesReachTheGUIThreadLater)
{
    TBridgeSide Side;
    std::vector<std::pair<WPARAM, LPARAM>> Posted;
    Side.Bridge->FOnPostedMessage = [&](TBridge&, WPARAM Msg, LPARAM Param) { Posted.emplace_back(Msg, Param); };
    std::thread([&] { Side.Bridge->PostDelayedMessage(5, -6); }).join();
    // The posting thread has ended, yet nothing arrives until this thread runs its loop.
    EXPECT_TRUE(Posted.empty());
    EXPECT_TRUE(PumpUntil([&] { return !Posted.empty(); }));
    EXPECT_EQ(Posted, (std::vector<std::pair<WPARAM, LPARAM>>{{5, -6}}));
}

TEST(Bridge, RequestBeforeTheConnectionAnswersFalseAndWritesNothing)
{
    TBridgeSide Side;
    Side.Bridge->Start();
    // Reads the ring the server writes, in the client's place but without a handshake, so it would
    // see a block that slipped out.
    TMultiMessageReader Peer;
    ASSERT_TRUE(Peer.Open(Side.Bridge->Address() + "_0_writer", 2048, 16));
    const auto Start = Clock::now();
    auto Reply = Side.Request(cmdEcho, 0, 7);
    EXPECT_FALSE(Reply->Ok);
    EXPECT_LT(MsSince(Start), 100);
    // An id of 0 shows that the refused request drew none from the counter.
    EXPECT_EQ(Reply->Msg->ID(), 0u);
    std::vector<uint8_t> Buffer(2048);
    EXPECT_EQ(Peer.Read(Buffer.data(), 2048, 0), 0);
    Peer.Close();
}

TEST(Bridge, ServerFirstHandshakeDeliversHeldBackMessagesInOrder)
{
    TBridgeSide Side;
    // Sent before ConnectionAccepted: the peer is not connected yet when they arrive.
    Side.Bridge->FOnConnected = [](TBridge& B) {
        for (int I = 1; I <= 3; ++I) {
            TBridgeMessage* Msg = B.RequestMessage(0);
            Msg->SetCommand(cmdNote);
            Msg->SetParam(0, I);
            // true gives the message away, so there is no Release here.
            B.SendMessage(0, Msg, true);
        }
    };
    auto Peer = Side.Connect();
    std::vector<std::string> Notes;
    // Connect has already used up the lines as far as "connected", so a note printed earlier would
    // be missing here and the loop would end at the ASSERT.
    while (Notes.size() < 3) {
        const auto Line = Peer->Answer(5000);
        ASSERT_TRUE(Line);
        if (Line->rfind("note", 0) == 0)
            Notes.push_back(*Line);
    }
    EXPECT_EQ(Notes, (std::vector<std::string>{"note 1", "note 2", "note 3"}));
    EXPECT_TRUE(Side.Logged("DoConnected"));
}

TEST(Bridge, ClientFirstHandshakeCompletesOnceTheServerStarts)
{
    TBridgeSide Side;
    auto Peer = std::make_unique<TIPCPeer>(VN_BRIDGE_PEER, std::vector<std::string>{"-address", Side.Bridge->Address()});
    // The client has created the objects and sent Connected into a ring the server clears.
    ASSERT_EQ(Peer->Ask("size 3"), std::to_string(PeerDataShareSize));
    Side.Bridge->Start();
    Side.Bridge->WaitForConnection(5000);
    EXPECT_TRUE(Side.Bridge->IsConnected());
    EXPECT_TRUE(WaitLine(*Peer, "connected"));
}

TEST(Bridge, ReplyCarriesWhatTheHandlerLeft)
{
    TBridgeSide Side;
    auto Peer = Side.Connect();
    TBridgeMessage* Msg = Side.Bridge->RequestMessage(0);
    Msg->SetCommand(cmdEcho);
    Msg->SetFlags(bmfWantReply);
    Msg->SetParam(0, 21);
    Msg->SetParam(2, -5);
    Msg->SetAsString(u"hello");
    ASSERT_TRUE(Side.Bridge->SendMessage(0, Msg, false));
    const uint32_t FirstID = Msg->ID();
    EXPECT_NE(FirstID, 0u);
    EXPECT_EQ(Msg->Command(), bcReply);
    EXPECT_EQ(Msg->Flags(), 0u);
    EXPECT_EQ(Msg->Param(1), 42);
    EXPECT_EQ(Msg->Param(2), -5);
    EXPECT_EQ(Msg->AsString(), u"hello!");
    Msg->Release();
    // Both processes draw ids from the one counter.
    auto Second = Side.Request(cmdEcho, 0);
    ASSERT_TRUE(Second->Ok);
    // The reply came back under the request's id without drawing a new one, and nothing else may
    // draw one in between, or this would be more than one higher.
    EXPECT_EQ(Second->Msg->ID(), FirstID + 1);
}

TEST(Bridge, GUIThreadCallbacksRunInsideTheWaitAndTheReplyIsStillRecognised)
{
    for (const int Depth : {0, 1}) {
        TBridgeSide Side;
        auto Peer = Side.Connect();
        // The 1 asks for bmfGUIThread, and this thread is busy in the request, so the callbacks
        // can only run inside its wait. Depth 1 sends token 101, gets two callbacks and ends with
        // 102.
        auto Reply = Side.Request(cmdCallMeBack, 0, Depth, 1, 100 + Depth);
        ASSERT_TRUE(Reply->Ok) << Depth;
        EXPECT_EQ(Reply->Msg->Param(3), 101 + Depth);
        EXPECT_EQ(Side.CallBacks, Depth + 1);
        EXPECT_EQ(Side.CallBacksOnGUIThread, Depth + 1);
    }
}

TEST(Bridge, PeerThatPingsButDoesNotAnswerHoldsTheRequestUntilDisconnect)
{
    TBridgeSide Side;
    auto Peer = Side.Connect();
    ASSERT_EQ(Peer->Ask("mute"), "ok");
    std::atomic<bool> Released{false};
    Clock::time_point DisconnectedAt;
    std::thread Closer([&] {
        // Sleeps past the silence limit, so a request that gave up on silence would return before
        // DisconnectedAt is set, and the time since then would be far over the bound.
        std::this_thread::sleep_for(std::chrono::milliseconds(BridgeSilenceLimit + 500));
        DisconnectedAt = Clock::now();
        Side.Bridge->Disconnect(2);
        Released = true;
    });
    auto Reply = Side.Request(cmdEcho, 0);
    const int64_t AfterDisconnect = MsSince(DisconnectedAt);
    EXPECT_FALSE(Reply->Ok);
    // Nothing but the disconnect lets it go, and that wakes the wait at once: the bound leaves a
    // loaded machine room and stays well below the silence limit.
    EXPECT_LT(AfterDisconnect, 1000);
    // Keeps the loop running until Disconnect returns; a bare join would stop it meanwhile.
    EXPECT_TRUE(PumpUntil([&] { return Released.load(); }));
    Closer.join();
    EXPECT_EQ(Side.Reason, 2);
    // The peer prints 1 whether this side's reason is 2, as here, or 3.
    EXPECT_TRUE(WaitLine(*Peer, "disconnected 1"));
}

TEST(Bridge, KilledPeerReleasesTheWaiterAfterItsSilence)
{
    TBridgeSide Side;
    auto Peer = Side.Connect();
    ASSERT_EQ(Peer->Ask("mute"), "ok");
    std::thread Killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Peer->Kill();
    });
    const auto Start = Clock::now();
    auto Reply = Side.Request(cmdEcho, 0);
    const int64_t Waited = MsSince(Start);
    Killer.join();
    EXPECT_FALSE(Reply->Ok);
    // Silence counts from the last ping, up to a ping interval and a read before the kill.
    EXPECT_GE(Waited, int64_t(BridgeSilenceLimit) - 1500);
    // 200 ms until the kill, the full limit, one slice of the wait and 400 ms of slack.
    EXPECT_LE(Waited, 200 + int64_t(BridgeSilenceLimit) + BridgeWaitSlice + 400);
    EXPECT_TRUE(PumpUntil([&] { return Side.Reason == 0; }, 2000));
}

TEST(Bridge, WaitForConnectionGivesUpAfterItsTimeOnTheClock)
{
    std::atomic<uint32_t> Reads{0};
    // Every reading of the clock moves it on 1,000 ms.
    TBridgeSide Side([&] { return uint32_t(1000 * Reads++); });
    // Start is not called, so the wait alone reads the clock: 0 at the start, 1000 to 5000 still
    // within the limit, 6000 past it.
    Side.Bridge->WaitForConnection(5000);
    EXPECT_FALSE(Side.Bridge->IsConnected());
    // The start, then five slices that are not yet past 5,000 ms, then the one that is.
    EXPECT_EQ(Reads.load(), 7u);
}

TEST(Bridge, LoneClientDisconnectsItselfAfterItsSilenceLimit)
{
    TNamedObjectOwner Owner; // the client makes the objects; nobody else will clear them
    const std::string Address = NewBridgeAddress();
    // Holding the name first makes the bridge below the client. Declared before Side, the owner
    // also outlasts it.
    ASSERT_TRUE(Owner.Acquire(Address));
    std::atomic<uint32_t> Now{0};
    TBridgeSide Side([&] { return Now.load(); }, Address);
    Side.Bridge->Start();
    // The ping thread takes its first contact time when it runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Now = BridgeSilenceLimit;
    // The limit itself is not yet too long, and the real 1,200 ms give the ping thread time to
    // look; one more millisecond of silence disconnects.
    EXPECT_FALSE(PumpUntil([&] { return Side.Reason != -1; }, 1200));
    Now = BridgeSilenceLimit + 1;
    EXPECT_TRUE(PumpUntil([&] { return Side.Reason != -1; }, 2000));
    EXPECT_EQ(Side.Reason, 0);
}

TEST(Bridge, HandlerExceptionIsLoggedAndDisconnects)
{
    TBridgeSide Side;
    auto Peer = Side.Connect();
    // cmdThrow goes out in decimal, "send 4100 0 0"; "ok 1" says that the send worked, not that
    // the handler did.
    ASSERT_EQ(Peer->Ask("send " + std::to_string(cmdThrow) + " 0 0"), "ok 1");
    EXPECT_TRUE(PumpUntil([&] { return Side.Reason != -1; }));
    EXPECT_EQ(Side.Reason, 3);
    EXPECT_TRUE(Side.Logged("EXCEPTION (ProcessMessagesInThread idx=0): boom"));
    EXPECT_TRUE(WaitLine(*Peer, "disconnected 1"));
}

TEST(Bridge, ReaderThreadExceptionIsLoggedAndDisconnects)
{
    TBridgeSide Side;
    auto Peer = Side.Connect();
    // This side handles a peer's resize on its reader thread.
    Side.Bridge->FOnShareMemoryChanged = [](TBridge&, int) { throw std::runtime_error("lost"); };
    Peer->Send("resize 3 4096 0");
    EXPECT_TRUE(PumpUntil([&] { return Side.Reason != -1; }));
    EXPECT_EQ(Side.Reason, 3);
    EXPECT_TRUE(Side.Logged("EXCEPTION (TBridgeReaderThread.Execute): lost"));
    EXPECT_TRUE(WaitLine(*Peer, "disconnected 1"));
}

TEST(Bridge, ResizeGrowsADataShareOnBothSides)
{
    TBridgeSide Side;
    auto Peer = Side.Connect();
    // 32 bytes fit into the present 64, so there is nothing to do and the answer is false.
    EXPECT_FALSE(Side.Bridge->ResizeShareIfNecessary(3, PeerDataShareSize / 2, true));
    EXPECT_FALSE(Side.Bridge->ResizeShare(1, 64, true)); // the id counter stays where it is
    EXPECT_EQ(Side.Changed, -1);

    ASSERT_NE(Side.Bridge->GetData(3), nullptr);
    // Written before the growth, to show that the old content is carried over to the new block.
    Side.Bridge->GetData(3)[10] = 77;
    ASSERT_TRUE(Side.Bridge->ResizeShareIfNecessary(3, 4096, true));
    EXPECT_EQ(Side.Changed, 3);
    EXPECT_EQ(Side.Bridge->GetShareBlockSize(3), 4096);
    EXPECT_EQ(Side.Bridge->GetData(3)[10], 77);
    Side.Bridge->GetData(3)[4000] = 5;
    // Awaited before the questions, so the peer is past its own change when asked. Byte 4000
    // exists only in the grown block.
    EXPECT_TRUE(WaitLine(*Peer, "changed 3"));
    EXPECT_EQ(Peer->Ask("size 3"), "4096");
    EXPECT_EQ(Peer->Ask("peek 3 10"), "77");
    EXPECT_EQ(Peer->Ask("peek 3 4000"), "5");
}

TEST(Bridge, PeerResizeRequestsOutsideTheRulesGetNoReplyAndChangeNothing)
{
    TBridgeSide Side;
    auto Peer = Side.Connect();
    // In turn: a share that does not exist, 2^40 bytes, less than the present 64, the id counter,
    // a message share and a negative index. "ok" says only that the request went out.
    for (const char* Ask : {"resize-raw 9 4096", "resize-raw 3 1099511627776", "resize-raw 3 16", "resize-raw 1 64",
                            "resize-raw 0 4096", "resize-raw -1 4096"})
        ASSERT_EQ(Peer->Ask(Ask), "ok") << Ask;
    // Here the timeout is the success: 500 ms pass without a change.
    EXPECT_FALSE(PumpUntil([&] { return Side.Changed != -1; }, 500));
    EXPECT_EQ(Side.Bridge->GetShareBlockSize(3), PeerDataShareSize);
    EXPECT_EQ(Side.Bridge->GetShareBlockSize(1), 4);
    // The requests are released only by the end of the connection.
    Side.Bridge->Disconnect(2);
    for (int I = 0; I < 6; ++I)
        EXPECT_TRUE(WaitLine(*Peer, "resize-reply 0"));
}

} // namespace
