/*
 * Tests the ring pipe and the single-message pipe across two real processes. One end is usually
 * opened in the test and the other in a TIPCPeer, which is told by text commands to open, write,
 * read, corrupt the shared memory or die. Both ends meet only through a shared name, so name,
 * payload size and block count must agree. Payloads are runs of rising bytes, which lets PeerBytes
 * predict what should arrive. Where one side must block, the test uses Send, acts, and collects
 * the answer afterwards.
 */
#include "Units/host/IPC.h"

#include <cstring>
#include <vector>

#include "Units/host/tests/IPCPeerProcess.h"
#include "platform/win/NamedObjectOwner.h"
#include "testing/NamedObjects.h"

namespace {

using vntest::PeerBytes;
using vntest::TIPCPeer;

class IPC : public vntest::TNamedObjectsTest {
protected:
    // Bytes the peer sent as "read" would print them.
    static std::string Hex(const std::vector<uint8_t>& Bytes, int64_t N)
    {
        std::string Out;
        for (int64_t I = 0; I < N; ++I) {
            char H[3];
            // Two digits and the terminating zero fill H exactly.
            std::snprintf(H, sizeof H, "%02x", Bytes[size_t(I)]);
            Out += H;
        }
        return Out;
    }
};

TEST_F(IPC, RingOfSixteenTakesFifteenMessagesAndTheSixteenthWaitsForARead)
{
    TMultiMessageReader Reader;
    ASSERT_TRUE(Reader.Open(Name("ring"), 64, 16));
    TIPCPeer Peer;
    ASSERT_EQ(Peer.Ask("multi-writer " + Name("ring") + " 64 16"), "ok");
    for (int I = 0; I < 15; ++I)
        ASSERT_EQ(Peer.Ask("write 8 " + std::to_string(I) + " 0"), "8") << I;
    EXPECT_EQ(Peer.Ask("write 8 15 30"), "0"); // full: answers 0 at its time-out
    // Sent without waiting for the answer, because the read that frees a block has to come from
    // this thread.
    Peer.Send("write 8 15 20000");
    EXPECT_FALSE(Peer.Answer(50)); // still waiting
    std::vector<uint8_t> Buffer(64);
    ASSERT_EQ(Reader.Read(Buffer.data(), 64, 1000), 8);
    EXPECT_EQ(Hex(Buffer, 8), PeerBytes(8, 0));
    EXPECT_EQ(Peer.Answer(), "8");
    // Messages 1 to 14 were queued at the start, and 15 is the write that had to wait. The empty
    // read afterwards shows that the earlier attempt with the same bytes, which timed out, left
    // nothing in the ring.
    for (unsigned I = 1; I <= 15; ++I) {
        ASSERT_EQ(Reader.Read(Buffer.data(), 64, 1000), 8);
        EXPECT_EQ(Hex(Buffer, 8), PeerBytes(8, I));
    }
    EXPECT_EQ(Reader.Read(Buffer.data(), 64, 0), 0);
}

TEST_F(IPC, BlocksFinishedOutOfOrderArePublishedInRingOrder)
{
    TSharedMemory WriterShare, ReaderShare;
    // Eight bytes of payload and 24 of block header make 32. With the 16 bytes in front of the
    // first block, four blocks take 144 bytes.
    const int64_t Stride = 8 + 24;
    ASSERT_TRUE(WriterShare.Acquire(Name("order_memory"), 16 + 4 * Stride));
    ASSERT_TRUE(ReaderShare.Acquire(Name("order_memory"), 16 + 4 * Stride));
    // Two ring objects over two acquisitions of the same named memory stand in for two processes,
    // so the reader learns of blocks only through shared state.
    auto Writer = TLFSharedRingBuffer::Create(WriterShare.Memory(), Stride, 4, Name("order_av"), Name("order_sig"));
    auto Reader = TLFSharedRingBuffer::Create(ReaderShare.Memory(), Stride, 4, Name("order_av"), Name("order_sig"));
    ASSERT_TRUE(Writer && Reader);
    uint8_t* Blocks[3];
    for (int I = 0; I < 3; ++I) {
        Blocks[I] = Writer->GetWriteBlock(0);
        ASSERT_TRUE(Blocks[I]);
        TLFSharedRingBuffer::BlockData(Blocks[I])[0] = uint8_t(10 + I);
        TLFSharedRingBuffer::SetMessageSize(Blocks[I], 1);
    }
    EXPECT_FALSE(Writer->GetWriteBlock(0)); // three of four: full
    // Blocks 1 and 2 are finished while block 0 is still being written, so the reader must not get
    // anything yet.
    Writer->ReleaseWriteBlock(Blocks[1]);
    Writer->ReleaseWriteBlock(Blocks[2]);
    EXPECT_FALSE(Reader->GetReadBlock(0));
    // Finishing block 0 makes all three readable at once, in the order they were handed out: 10,
    // 11, 12.
    Writer->ReleaseWriteBlock(Blocks[0]);
    for (int I = 0; I < 3; ++I) {
        uint8_t* Block = Reader->GetReadBlock(0);
        ASSERT_TRUE(Block);
        EXPECT_EQ(TLFSharedRingBuffer::BlockData(Block)[0], 10 + I);
        Reader->ReleaseReadBlock(Block);
    }
    EXPECT_FALSE(Reader->GetReadBlock(0));
    EXPECT_TRUE(Writer->VerifyIntegrity() && Reader->VerifyIntegrity());
}

TEST_F(IPC, OversizedMessageIsCutToThePayloadAndReadersGetExactlyWhatWasWritten)
{
    TMultiMessageReader Reader;
    ASSERT_TRUE(Reader.Open(Name("ring"), 2048, 16));
    TIPCPeer Peer;
    ASSERT_EQ(Peer.Ask("multi-writer " + Name("ring") + " 2048 16"), "ok");
    EXPECT_EQ(Peer.Ask("write 3000 7 0"), "2048");
    EXPECT_EQ(Peer.Ask("write 10 1 0"), "10");
    EXPECT_EQ(Peer.Ask("write 100 2 0"), "100");
    // The filler shows how far a read writes: after 2048 bytes have arrived, index 2048 must still
    // hold 0xEE.
    std::vector<uint8_t> Buffer(4096, 0xEE);
    ASSERT_EQ(Reader.Read(Buffer.data(), 4096, 1000), 2048);
    EXPECT_EQ(Hex(Buffer, 2048), PeerBytes(2048, 7));
    EXPECT_EQ(Buffer[2048], 0xEE);
    // Filled again, since otherwise bytes of the long message would remain behind the short one
    // and hide an overrun.
    std::fill(Buffer.begin(), Buffer.end(), 0xEE);
    ASSERT_EQ(Reader.Read(Buffer.data(), 4096, 1000), 10);
    EXPECT_EQ(Hex(Buffer, 10), PeerBytes(10, 1));
    EXPECT_EQ(Buffer[10], 0xEE); // nothing of the block beyond the message
    ASSERT_EQ(Reader.Read(Buffer.data(), 5, 1000), 5); // a short buffer takes what fits
    EXPECT_EQ(Hex(Buffer, 5), PeerBytes(5, 2));
}

// The peer turns hostile after opening: this side answers 0, breaks the ring and reads nothing
// outside its memory.
TEST_F(IPC, HostilePeerBreaksTheRing)
{
    // Offset of the first block, just behind the ring's 16-byte header. The pokes at 4 and 8 hit
    // the start and end index in that header, those at Block0 + 4 hit the block's chain link, and
    // those at Block0 + 16 its 64-bit message size.
    const int64_t Block0 = 16;
    struct TCase {
        const char* What;
        bool WriteFirst;
        std::string Poke;
    } Cases[] = {
        {"end index past the ring", false, "poke32 8 100"},
        {"negative start index", false, "poke32 4 -3"},
        {"broken chain", true, "poke32 " + std::to_string(Block0 + 4) + " 1000"},
        {"chain looping on itself", true, "poke32 " + std::to_string(Block0 + 4) + " 0"},
        {"huge size", true, "poke64 " + std::to_string(Block0 + 16) + " 1099511627776"},
        {"negative size", true, "poke64 " + std::to_string(Block0 + 16) + " -1"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.What);
        TMultiMessageReader Reader;
        ASSERT_TRUE(Reader.Open(Name("ring"), 64, 16));
        TIPCPeer Peer;
        ASSERT_EQ(Peer.Ask("multi-writer " + Name("ring") + " 64 16"), "ok");
        // The chain and size cases need a published message, so that the read really gets as far
        // as the damaged block.
        if (C.WriteFirst) {
            ASSERT_EQ(Peer.Ask("write 8 0 0"), "8");
        }
        ASSERT_EQ(Peer.Ask(C.Poke), "ok");
        std::vector<uint8_t> Buffer(64);
        EXPECT_EQ(Reader.Read(Buffer.data(), 64, 0), 0);
        EXPECT_TRUE(Reader.RingBuffer->Broken());
        EXPECT_FALSE(Reader.VerifyBlockIntegrity());
        // A broken ring must answer at once even with no time limit. If the broken state were
        // forgotten, this call would hang the test.
        EXPECT_EQ(Reader.Read(Buffer.data(), 64, INFINITE), 0); // terminated: no wait
    }
}

TEST_F(IPC, SingleMessageWriteWaitsForTheAcknowledgement)
{
    // With false the reader does not acknowledge by itself, so the writer is held until
    // ReadFinished is called.
    TSingleMessageReader Reader(false);
    ASSERT_TRUE(Reader.Open(Name("single"), 32, 0));
    TIPCPeer Peer;
    ASSERT_EQ(Peer.Ask("single-writer " + Name("single") + " 32"), "ok");
    Peer.Send("write 16 1 20000");
    std::vector<uint8_t> Buffer(32);
    ASSERT_EQ(Reader.Read(Buffer.data(), 32, 5000), 32); // the whole buffer: no length is sent
    EXPECT_EQ(Hex(Buffer, 16), PeerBytes(16, 1));
    // The data has already been read at this point, so only the missing acknowledgement can be
    // holding the peer.
    EXPECT_FALSE(Peer.Answer(50)); // held until the reader has acted on it
    Reader.ReadFinished();
    EXPECT_EQ(Peer.Answer(), "16");

    // Time-out 0: the data goes, the answer is 0.
    EXPECT_EQ(Peer.Ask("write 8 9 0"), "0");
    ASSERT_EQ(Reader.Read(Buffer.data(), 8, 5000), 8);
    EXPECT_EQ(Hex(Buffer, 8), PeerBytes(8, 9));
}

// The roles are swapped: this side writes and the peer reads, acknowledging each message by
// itself. That is why Write can succeed without any further command to the peer.
TEST_F(IPC, SingleMessageReaderWithAutomaticAcknowledgement)
{
    TSingleMessageWriter Writer;
    ASSERT_TRUE(Writer.Open(Name("single"), 16, 0));
    TIPCPeer Peer;
    ASSERT_EQ(Peer.Ask("single-reader " + Name("single") + " 16 1"), "ok");
    for (unsigned I = 0; I < 20; ++I) {
        // The read is requested before the write because Write waits for the peer's
        // acknowledgement, and without a pending read it would run into its time-out.
        Peer.Send("read 16 20000");
        std::vector<uint8_t> Bytes(16);
        // The first byte moves on by one each round, so a message left over from the round before
        // would not match.
        for (size_t B = 0; B < Bytes.size(); ++B)
            Bytes[B] = uint8_t(I + B);
        ASSERT_EQ(Writer.Write(Bytes.data(), 16, 5000), 16);
        EXPECT_EQ(Peer.Answer(), "16 " + PeerBytes(16, I));
    }
}

TEST_F(IPC, EmptyAddressInventsAUniqueOne)
{
    TMultiMessageWriter First, Second;
    ASSERT_TRUE(First.Open("", 16, 4));
    TNamedObjectOwner FirstOwner, SecondOwner;
    ASSERT_TRUE(FirstOwner.Acquire(First.Address()));
    ASSERT_TRUE(Second.Open("", 16, 4));
    ASSERT_TRUE(SecondOwner.Acquire(Second.Address()));
    // The length of a GUID in text form: 36 characters and the two braces.
    EXPECT_EQ(First.Address().size(), 38u);
    EXPECT_EQ(First.Address().front(), '{');
    EXPECT_NE(First.Address(), Second.Address());
    // Each block carries its 24-byte header on top of the payload, which makes 40 bytes here.
    EXPECT_EQ(First.BlockSize(), 16 + 24);
}

TEST_F(IPC, TwoProcessesShareMemoryAndEventsWhicheverOpensFirst)
{
    for (const bool PeerFirst : {false, true}) {
        SCOPED_TRACE(PeerFirst ? "peer first" : "this side first");
        // Each round has its own name, so the second cannot meet objects created in the first.
        const std::string Ring = Name(PeerFirst ? "ringp" : "ringt");
        TIPCPeer Peer;
        TMultiMessageWriter Writer;
        if (!PeerFirst) {
            ASSERT_TRUE(Writer.Open(Ring, 32, 4));
        }
        ASSERT_EQ(Peer.Ask("multi-reader " + Ring + " 32 4"), "ok");
        if (PeerFirst) {
            ASSERT_TRUE(Writer.Open(Ring, 32, 4));
        }
        Peer.Send("read 32 20000"); // sleeps on the named event until the write
        // No answer yet means that the peer is waiting, so the write below has to wake it through
        // the shared event.
        EXPECT_FALSE(Peer.Answer(30));
        std::vector<uint8_t> Bytes(12, 0x5A);
        ASSERT_EQ(Writer.Write(Bytes.data(), 12, 1000), 12);
        EXPECT_EQ(Peer.Answer(), "12 " + Hex(Bytes, 12));
    }
}

// The peer dies by SIGKILL while this side is blocked in Read.
TEST_F(IPC, SurvivorOfAKilledPeerReturnsThroughItsTimeout)
{
    // With true this reader acknowledges by itself, which lets the last write of the test be
    // answered without a ReadFinished.
    TSingleMessageReader Single(true);
    TMultiMessageReader Multi;
    ASSERT_TRUE(Single.Open(Name("single"), 16, 0));
    ASSERT_TRUE(Multi.Open(Name("ring"), 16, 4));
    std::vector<uint8_t> Buffer(16);
    const std::pair<TInterProcessPipe*, std::string> Survivors[] = {
        {&Single, "single-writer " + Name("single") + " 16"}, {&Multi, "multi-writer " + Name("ring") + " 16 4"}};
    for (const auto& [Survivor, PeerEnd] : Survivors) {
        TIPCPeer Peer;
        ASSERT_EQ(Peer.Ask(PeerEnd), "ok");
        ASSERT_EQ(Peer.Ask("die-in 30"), "ok");
        // The peer is told to die after 30 ms and nothing wakes the reader then, so Read has to
        // come back through its own limit of 300 ms.
        EXPECT_EQ(Survivor->Read(Buffer.data(), 16, 300), 0);
        Peer.Kill(); // reaps it
    }
    // The objects stay for the next peer of the address.
    TIPCPeer Next;
    ASSERT_EQ(Next.Ask("single-writer " + Name("single") + " 16"), "ok");
    Next.Send("write 4 3 20000");
    // The peer writes 4 bytes but the read reports 16, because the single-message pipe passes on
    // no length. The writer still gets its own count of 4.
    EXPECT_EQ(Single.Read(Buffer.data(), 16, 5000), 16);
    EXPECT_EQ(Next.Answer(), "4");
}

TEST_F(IPC, OpenFailsOnUnusableGeometryAndLeavesTheAddressEmpty)
{
    TMultiMessageWriter Multi;
    // Each pair spoils one number and leaves the other at a usable value: a payload of 16 with 4
    // blocks opens in the tests above.
    for (const auto& [Payload, Blocks] : {std::pair<int64_t, uint32_t>{-4, 4}, {16, 0}, {18, 4}, {16, 70000}}) {
        EXPECT_FALSE(Multi.Open(Name("bad"), Payload, Blocks)) << Payload << " " << Blocks;
        EXPECT_EQ(Multi.Address(), "");
    }
    TSingleMessageWriter Single;
    EXPECT_FALSE(Single.Open(Name("bad"), 0, 0));
    // The size is valid here, so it is the slash in the name that must be refused.
    EXPECT_FALSE(Single.Open("a/b", 16, 0));
    EXPECT_EQ(Single.Address(), "");
    char Byte = 0;
    // A write on a pipe that never opened must answer 0, as there is no shared memory behind it.
    EXPECT_EQ(Single.Write(&Byte, 1, 0), 0);
}

} // namespace
