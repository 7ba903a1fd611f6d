/*
 * Runs both ends of the message channels in one process, on separate threads, and checks delivery,
 * order and how blocked calls end. Each test opens a writer and a reader on the same name with the
 * same sizes, lets threads block in Read or Write, then releases them from the test thread. A
 * result of 0 means the call ended without a transfer, so the result variables start at -1 to tell
 * "still waiting" from "woken". Threads are joined before their plain results are read.
 */
#include "Units/host/IPC.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "testing/NamedObjects.h"

namespace {

using IPCThreads = vntest::TNamedObjectsTest;
using namespace std::chrono_literals;

// Four writers and four readers of one ring: every message arrives once, and each reader sees
// each writer's messages in the order they were written.
TEST_F(IPCThreads, FourWritersAndFourReadersMoveAMillionMessages)
{
    constexpr int Writers = 4, Readers = 4, PerWriter = 250000;
    TMultiMessageWriter Writer;
    TMultiMessageReader Reader;
    ASSERT_TRUE(Writer.Open(Name("ring"), 8, 16));
    ASSERT_TRUE(Reader.Open(Name("ring"), 8, 16));
    // One flag per message, at writer * PerWriter + number: message 5 of writer 2 has slot 500005.
    // exchange returns the old flag, so a second arrival shows up whichever reader gets it.
    std::vector<std::atomic<uint8_t>> Seen(size_t(Writers) * PerWriter);
    std::atomic<int> Received{0}, Duplicates{0}, OutOfOrder{0}, Short{0};
    std::vector<std::thread> Threads;
    for (int R = 0; R < Readers; ++R)
        Threads.emplace_back([&] {
            // Each reader thread keeps its own last numbers; -1 lets message 0 count as in order.
            int32_t Last[Writers];
            std::fill(std::begin(Last), std::end(Last), -1);
            int32_t Message[2];
            while (const int64_t N = Reader.Read(Message, sizeof Message, INFINITE)) {
                // The range check must come before the indexing below, as a damaged message would
                // otherwise reach outside Last and Seen.
                if (N != sizeof Message || Message[0] < 0 || Message[0] >= Writers || Message[1] < 0 ||
                    Message[1] >= PerWriter) {
                    ++Short;
                    continue;
                }
                // Gaps are normal because other readers take messages in between; only a number
                // that repeats or goes back is an error.
                if (Message[1] <= Last[Message[0]])
                    ++OutOfOrder;
                Last[Message[0]] = Message[1];
                if (Seen[size_t(Message[0]) * PerWriter + size_t(Message[1])].exchange(1))
                    ++Duplicates;
                ++Received;
            }
        });
    for (int W = 0; W < Writers; ++W)
        Threads.emplace_back([&, W] {
            for (int32_t I = 0; I < PerWriter; ++I) {
                const int32_t Message[2] = {W, I};
                if (Writer.Write(Message, sizeof Message, 30000) != sizeof Message)
                    return;
            }
        });
    // The readers hold places 0 to 3 and the writers 4 to 7. Writers are joined first because the
    // readers' loops end only once Read returns 0.
    for (int W = 0; W < Writers; ++W)
        Threads[size_t(Readers + W)].join();
    const auto Deadline = std::chrono::steady_clock::now() + 60s;
    // The last messages may still be in the ring when the writers are done, so BeforeClose has to
    // wait. The deadline turns a lost message into a failed count instead of a hang.
    while (Received < Writers * PerWriter && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(1ms);
    Reader.BeforeClose();
    for (int R = 0; R < Readers; ++R)
        Threads[size_t(R)].join();
    // Received counts repeats too, so only together with zero Duplicates does the full count prove
    // that each message arrived once.
    EXPECT_EQ(Received, Writers * PerWriter);
    EXPECT_EQ(Duplicates, 0);
    EXPECT_EQ(OutOfOrder, 0);
    EXPECT_EQ(Short, 0);
    EXPECT_TRUE(Writer.VerifyBlockIntegrity());
}

TEST_F(IPCThreads, StopWaitingWakesABlockedReaderOnce)
{
    TMultiMessageWriter Writer;
    TMultiMessageReader Reader;
    ASSERT_TRUE(Writer.Open(Name("ring"), 8, 4));
    ASSERT_TRUE(Reader.Open(Name("ring"), 8, 4));
    std::atomic<int> Step{0};
    int64_t Results[2] = {-1, -1};
    std::thread Blocked([&] {
        char Buffer[8];
        Results[0] = Reader.Read(Buffer, 8, INFINITE);
        Step = 1;
        Results[1] = Reader.Read(Buffer, 8, INFINITE); // waits again
        Step = 2;
    });
    std::this_thread::sleep_for(20ms);
    Reader.AfterConnection();
    while (Step < 1)
        std::this_thread::yield();
    std::this_thread::sleep_for(20ms);
    // Still 1: the first Read used up the wake, and the second is waiting for a message.
    EXPECT_EQ(Step, 1);
    ASSERT_EQ(Writer.Write("message", 8, 0), 8);
    Blocked.join();
    EXPECT_EQ(Results[0], 0);
    EXPECT_EQ(Results[1], 8);
}

TEST_F(IPCThreads, TerminateEndsPresentAndFutureWaitsOfReadersAndWriters)
{
    TMultiMessageWriter Writer;
    TMultiMessageReader Reader;
    ASSERT_TRUE(Writer.Open(Name("ring"), 8, 2));
    ASSERT_TRUE(Reader.Open(Name("ring"), 8, 2));
    char Buffer[8];
    std::atomic<int64_t> Read{-1};
    std::thread BlockedReader([&] {
        char Mine[8];
        Read = Reader.Read(Mine, 8, INFINITE); // empty ring
    });
    std::this_thread::sleep_for(20ms);
    Reader.BeforeClose();
    BlockedReader.join();
    EXPECT_EQ(Read, 0);
    // With INFINITE and an empty ring, this returns only because the stop outlasts the Read it
    // ended.
    EXPECT_EQ(Reader.Read(Buffer, 8, INFINITE), 0);

    // The reader's stop does not reach the writer, which can still write here.
    ASSERT_EQ(Writer.Write("1234567", 8, 0), 8); // two blocks hold one message: now full
    std::atomic<int64_t> Written{-1};
    std::thread BlockedWriter([&] { Written = Writer.Write("1234567", 8, INFINITE); });
    std::this_thread::sleep_for(20ms);
    Writer.BeforeClose();
    BlockedWriter.join();
    EXPECT_EQ(Written, 0);
    EXPECT_EQ(Writer.Write("1234567", 8, INFINITE), 0);
}

TEST_F(IPCThreads, BeforeCloseWakesABlockedSingleMessageReadAndWrite)
{
    TSingleMessageWriter Writer;
    TSingleMessageReader Reader(false);
    ASSERT_TRUE(Writer.Open(Name("single"), 8, 0));
    ASSERT_TRUE(Reader.Open(Name("single"), 8, 0));
    std::atomic<int64_t> ReadResult{-1};
    std::thread BlockedReader([&] {
        char Buffer[8];
        ReadResult = Reader.Read(Buffer, 8, INFINITE);
    });
    std::this_thread::sleep_for(20ms);
    Reader.BeforeClose();
    BlockedReader.join();
    EXPECT_EQ(ReadResult, 0);

    std::atomic<int64_t> WriteResult{-1};
    std::thread BlockedWriter([&] { WriteResult = Writer.Write("message", 8, INFINITE); });
    char Buffer[8];
    // This reader was stopped above and still reads: here BeforeClose ends one wait, unlike on the
    // ring.
    ASSERT_EQ(Reader.Read(Buffer, 8, 5000), 8); // no acknowledgement: the writer stays blocked
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(WriteResult, -1);
    Writer.BeforeClose();
    BlockedWriter.join();
    // The reader already has the message, so 0 from this Write does not mean that nothing was
    // delivered.
    EXPECT_EQ(WriteResult, 0);
}

} // namespace
