// A ring whose memory another process filled: reading it to the end must never touch memory
// outside it, never take more blocks than the ring has, and never hand out a size beyond the
// payload. First byte: blocks (1 to 16); second: the payload in 4-byte units; then the memory.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Units/host/LFSharedRingBuffer.h"
#include "platform/win/NamedObjectOwner.h"

namespace {

const std::string& Address()
{
    static TNamedObjectOwner Owner;
    static const std::string Name = [] {
        const std::string A = "ringfuzz" + std::to_string(getpid());
        Owner.Acquire(A);
        return A;
    }();
    return Name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size < 2)
        return 0;
    const uint32_t Blocks = 1 + Data[0] % 16;
    const int64_t Stride = TLFSharedRingBuffer::BlockHeaderSize + 4 * (Data[1] % 64);
    // Exactly the ring's bytes, on the heap, so that AddressSanitizer sees any read past them.
    std::vector<uint8_t> Memory(size_t(TLFSharedRingBuffer::HeaderSize + Blocks * Stride));
    auto Ring = TLFSharedRingBuffer::Create(Memory.data(), Stride, Blocks, Address() + "_av", Address() + "_sig");
    if (!Ring)
        std::abort();
    std::memcpy(Memory.data(), Data + 2, std::min(Memory.size(), Size - 2));
    std::vector<uint8_t> Message(size_t(Ring->PayloadSize()));
    uint32_t Taken = 0;
    while (uint8_t* Block = Ring->GetReadBlock(0)) {
        if (++Taken >= Blocks)
            std::abort(); // one block always stays free
        const int64_t N = Ring->MessageSize(Block);
        if (N > Ring->PayloadSize())
            std::abort();
        if (N < 0)
            break;
        std::memcpy(Message.data(), TLFSharedRingBuffer::BlockData(Block), size_t(N));
        Ring->ReleaseReadBlock(Block);
    }
    Ring->VerifyIntegrity();
    return 0;
}
