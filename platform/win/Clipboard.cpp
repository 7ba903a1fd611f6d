/*
 * Holds the process's clipboard and the memory helpers used around it. A thread opens the
 * clipboard, empties, fills or reads it, and closes it; the data itself lives in a replaceable
 * store, by default a map in memory. Format names are kept apart from the data, under their own
 * lock. The rest turns packed bitmaps into BMP files and back, and provides handle-based memory
 * blocks.
 */
#include "platform/win/Clipboard.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <new>
#include <mutex>
#include <thread>

#include "platform/win/ByteOrder.h"
#include "platform/win/RegisteredMessages.h"

namespace {

class THeadlessClipboard : public TClipboardStore {
public:
    void Clear() override { FBlocks.clear(); }
    bool Put(UINT Format, std::vector<uint8_t> Data) override
    {
        FBlocks[Format] = std::move(Data);
        return true;
    }
    bool Get(UINT Format, std::vector<uint8_t>& Data) override
    {
        auto Found = FBlocks.find(Format);
        if (Found == FBlocks.end())
            return false;
        Data = Found->second;
        return true;
    }
    bool Has(UINT Format) override { return FBlocks.count(Format) != 0; }

private:
    std::map<UINT, std::vector<uint8_t>> FBlocks;
};

struct TClipboard {
    std::mutex Lock;
    std::unique_ptr<TClipboardStore> Store = std::make_unique<THeadlessClipboard>();
    // Only meaningful while IsOpen is true; closing leaves the old id in place.
    std::thread::id Opener;
    bool IsOpen = false;
    // Names have a lock of their own: a desktop store looks them up while the clipboard is held.
    std::mutex NamesLock;
    std::map<UINT, std::u16string> Names;
};

TClipboard& Clip()
{
    static TClipboard C;
    return C;
}

bool OpenedHere(const TClipboard& C)
{
    return C.IsOpen && C.Opener == std::this_thread::get_id();
}

} // namespace

void SetClipboardStore(std::unique_ptr<TClipboardStore> Store)
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.Lock);
    // A null Store brings back an empty in-memory one. The previous store is destroyed with what
    // it held, while the open state stays as it is.
    C.Store = Store ? std::move(Store) : std::make_unique<THeadlessClipboard>();
}

UINT RegisterClipboardFormat(std::u16string_view Name)
{
    const UINT Format = RegisterWindowMessage(Name);
    if (Format != 0) {
        TClipboard& C = Clip();
        std::lock_guard<std::mutex> Guard(C.NamesLock);
        // emplace leaves an existing entry alone, so a format keeps the name it was first
        // registered with.
        C.Names.emplace(Format, std::u16string(Name));
    }
    return Format;
}

std::u16string GetClipboardFormatName(UINT Format)
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.NamesLock);
    auto Found = C.Names.find(Format);
    return Found == C.Names.end() ? std::u16string() : Found->second;
}

// Compares names exactly, case included, and registers nothing; 0 means the name is not known
// here.
UINT FindClipboardFormat(std::u16string_view Name)
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.NamesLock);
    for (const auto& [Format, Known] : C.Names)
        if (Known == Name)
            return Format;
    return 0;
}

bool OpenClipboard(HWND)
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.Lock);
    // Opening again on the same thread succeeds but is not counted, so one CloseClipboard ends it.
    // Ownership goes by thread; the window is ignored.
    if (C.IsOpen)
        return C.Opener == std::this_thread::get_id();
    C.IsOpen = true;
    C.Opener = std::this_thread::get_id();
    return true;
}

bool CloseClipboard()
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.Lock);
    if (!OpenedHere(C))
        return false;
    C.IsOpen = false;
    return true;
}

bool EmptyClipboard()
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.Lock);
    if (!OpenedHere(C))
        return false;
    C.Store->Clear();
    return true;
}

bool SetClipboardData(UINT Format, std::vector<uint8_t> Data)
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.Lock);
    // The checks run in order, so the data is moved into the store only for a nonzero format and a
    // clipboard opened by this thread.
    return Format != 0 && OpenedHere(C) && C.Store->Put(Format, std::move(Data));
}

bool GetClipboardData(UINT Format, std::vector<uint8_t>& Data)
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.Lock);
    return OpenedHere(C) && C.Store->Get(Format, Data);
}

// Unlike reading the data, this needs no open clipboard.
bool IsClipboardFormatAvailable(UINT Format)
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.Lock);
    return C.Store->Has(Format);
}

namespace {

// Where the pixels start in a DIB: after the header, the bit-field masks and the colour table.
size_t DIBPixelOffset(const std::vector<uint8_t>& DIB)
{
    // Twelve bytes is the smallest header, and the reads at 10 and 11 below rely on it. Every
    // result is capped at the size of the DIB, so a truncated one gives its end.
    if (DIB.size() < 12)
        return DIB.size();
    const uint32_t HeaderSize = GetLE32(DIB.data());
    if (HeaderSize == 12) {
        const uint32_t Bits = uint32_t(DIB[10]) | uint32_t(DIB[11]) << 8;
        // This old header has palette entries of 3 bytes, so with 8 bits per pixel the pixels
        // start at 12 + 3 * 256 = 780.
        return std::min(DIB.size(), size_t(12) + (Bits <= 8 ? 3 * (size_t(1) << Bits) : 0));
    }
    if (HeaderSize < 40 || DIB.size() < 40)
        return std::min<size_t>(DIB.size(), HeaderSize);
    const uint32_t Bits = uint32_t(DIB[14]) | uint32_t(DIB[15]) << 8, Compression = GetLE32(DIB.data() + 16);
    uint32_t Colors = GetLE32(DIB.data() + 32);
    // A count of 0 means a full palette at 8 bits or fewer; at higher depths it means no palette.
    if (Colors == 0 && Bits <= 8)
        Colors = 1u << Bits;
    // Three 4-byte masks follow a 40-byte header with compression 3; longer headers contain them.
    // With 32 bits and no colours that gives 40 + 12 = 52, and with 4 bits, no compression and a
    // count of 0 it gives 40 + 4 * 16 = 104.
    const size_t Offset = size_t(HeaderSize) + (Compression == 3 && HeaderSize == 40 ? 12 : 0) +
                          4 * size_t(std::min<uint32_t>(Colors, 256));
    return std::min(Offset, DIB.size());
}

struct TGlobalBlock {
    std::unique_ptr<uint8_t[]> Data;
    size_t Size = 0;
    int Locks = 0;
};

} // namespace

std::vector<uint8_t> DIBToBMPFile(const std::vector<uint8_t>& DIB)
{
    std::vector<uint8_t> File(14 + DIB.size());
    File[0] = 'B';
    File[1] = 'M';
    PutLE32(File.data() + 2, uint32_t(File.size()));
    // Counted from the start of the file: a 24-bit DIB with a 40-byte header and no palette gives
    // 14 + 40 = 54. The reserved bytes 6 to 9 stay zero from the vector's construction.
    PutLE32(File.data() + 10, uint32_t(14 + DIBPixelOffset(DIB)));
    if (!DIB.empty())
        std::memcpy(File.data() + 14, DIB.data(), DIB.size());
    return File;
}

bool BMPFileToDIB(const std::vector<uint8_t>& File, std::vector<uint8_t>& DIB)
{
    // Besides the 14-byte file header, the 4 bytes of the DIB's own size field must be present. On
    // failure DIB is left unchanged.
    if (File.size() < 14 + 4 || File[0] != 'B' || File[1] != 'M')
        return false;
    DIB.assign(File.begin() + 14, File.end());
    return true;
}

// The handle points to the bookkeeping record, not to the data, so callers reach the bytes through
// GlobalLock. Without GMEM_ZEROINIT the bytes are uninitialized.
HGLOBAL GlobalAlloc(UINT Flags, size_t Bytes)
{
    auto* Block = new (std::nothrow) TGlobalBlock;
    if (!Block)
        return nullptr;
    // At least one byte is allocated, so a block of size 0 still locks to a non-null pointer,
    // while GlobalSize reports 0.
    Block->Data.reset(new (std::nothrow) uint8_t[std::max<size_t>(Bytes, 1)]);
    if (!Block->Data) {
        delete Block;
        return nullptr;
    }
    Block->Size = Bytes;
    if (Flags & GMEM_ZEROINIT)
        std::memset(Block->Data.get(), 0, Bytes);
    return Block;
}

void* GlobalLock(HGLOBAL Handle)
{
    auto* Block = static_cast<TGlobalBlock*>(Handle);
    if (!Block)
        return nullptr;
    ++Block->Locks;
    return Block->Data.get();
}

bool GlobalUnlock(HGLOBAL Handle)
{
    auto* Block = static_cast<TGlobalBlock*>(Handle);
    if (!Block || Block->Locks == 0)
        return false;
    // True means that locks remain. The last unlock therefore returns false, just as a null handle
    // or an unlocked block does.
    return --Block->Locks > 0;
}

size_t GlobalSize(HGLOBAL Handle)
{
    const auto* Block = static_cast<const TGlobalBlock*>(Handle);
    return Block ? Block->Size : 0;
}

// Accepts a null handle, as delete does. The pointers that GlobalLock gave out end with the block.
HGLOBAL GlobalFree(HGLOBAL Handle)
{
    delete static_cast<TGlobalBlock*>(Handle);
    return nullptr;
}
