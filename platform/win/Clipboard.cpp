#include "platform/win/Clipboard.h"

#include <map>
#include <mutex>
#include <thread>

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
    std::thread::id Opener;
    bool IsOpen = false;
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
    C.Store = Store ? std::move(Store) : std::make_unique<THeadlessClipboard>();
}

UINT RegisterClipboardFormat(std::u16string_view Name)
{
    const UINT Format = RegisterWindowMessage(Name);
    if (Format != 0) {
        TClipboard& C = Clip();
        std::lock_guard<std::mutex> Guard(C.Lock);
        C.Names.emplace(Format, std::u16string(Name));
    }
    return Format;
}

std::u16string GetClipboardFormatName(UINT Format)
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.Lock);
    auto Found = C.Names.find(Format);
    return Found == C.Names.end() ? std::u16string() : Found->second;
}

bool OpenClipboard(HWND)
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.Lock);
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
    return Format != 0 && OpenedHere(C) && C.Store->Put(Format, std::move(Data));
}

bool GetClipboardData(UINT Format, std::vector<uint8_t>& Data)
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.Lock);
    return OpenedHere(C) && C.Store->Get(Format, Data);
}

bool IsClipboardFormatAvailable(UINT Format)
{
    TClipboard& C = Clip();
    std::lock_guard<std::mutex> Guard(C.Lock);
    return C.Store->Has(Format);
}
