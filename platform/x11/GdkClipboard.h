#pragma once
// The desktop's CLIPBOARD as the window core's clipboard store. What this program puts there is
// kept here and offered as targets (text as UTF8_STRING and text/plain;charset=utf-8, bitmaps as
// image/bmp, each registered format as a target of its name); the display thread answers other
// programs' requests from these bytes. Reading another program's data blocks only the reading
// thread, up to a time-out.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/win/Clipboard.h"

namespace gdkdesk {

class TGdkDisplayThread;

// The targets a format goes out as; the first is the one asked for coming in. Empty for a
// format the desktop has no name for.
std::vector<std::string> TargetsOf(UINT Format);
// The block as the core keeps it from the bytes of that format's first target, and back; text
// goes out with LF line breaks and comes in with CR LF.
std::vector<uint8_t> ToTargetBytes(UINT Format, const std::vector<uint8_t>& Block);
std::optional<std::vector<uint8_t>> FromTargetBytes(UINT Format, const std::vector<uint8_t>& Bytes);

class TGdkClipboard : public TClipboardStore {
public:
    explicit TGdkClipboard(TGdkDisplayThread& Display) : FDisplay(Display) {}
    ~TGdkClipboard() override;
    void Clear() override;
    bool Put(UINT Format, std::vector<uint8_t> Data) override;
    bool Get(UINT Format, std::vector<uint8_t>& Data) override;
    bool Has(UINT Format) override;

private:
    // Display thread: offers what is kept as the clipboard's targets.
    void Offer();
    static void Answer(void* Clipboard, void* Selection, unsigned Info, void* Self);
    static void Lost(void* Clipboard, void* Self);
    std::optional<std::vector<uint8_t>> Request(const std::string& Target);
    std::vector<std::string> OtherTargets();

    TGdkDisplayThread& FDisplay;
    std::mutex FLock;
    std::map<UINT, std::vector<uint8_t>> FKept;
    bool FOwned = false;     // what is kept is what the clipboard shows
    bool FReplacing = false; // display thread: our own clearing or new offer, not a loss
};

} // namespace gdkdesk
