#pragma once
// The clipboard: one process-wide store of data blocks by format number, opened by one thread
// at a time. Text is CF_UNICODETEXT (UTF-16 with a closing zero); the program's own formats are
// registered by name. The headless store keeps everything in the process; a backend for the
// desktop installs its own store, which offers the same formats as its targets.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/WinTypes.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_DIB = 8; // a BMP file's info block and pixels, without the file header
constexpr UINT CF_WAVE = 12;
constexpr UINT CF_UNICODETEXT = 13;

class TClipboardStore {
public:
    virtual ~TClipboardStore() = default;
    virtual void Clear() = 0;
    // False when the store refuses the block.
    virtual bool Put(UINT Format, std::vector<uint8_t> Data) = 0;
    virtual bool Get(UINT Format, std::vector<uint8_t>& Data) = 0;
    virtual bool Has(UINT Format) = 0;
};

// Installs the store (nullptr: back to the headless one); the clipboard must be closed.
void SetClipboardStore(std::unique_ptr<TClipboardStore> Store);

// Registered formats share the registered-message numbers; the same name gives the same number.
UINT RegisterClipboardFormat(std::u16string_view Name);
// The registered name, or empty for a predefined or unknown format.
std::u16string GetClipboardFormatName(UINT Format);
// The format registered under Name, 0 for none; registers nothing.
UINT FindClipboardFormat(std::u16string_view Name);

// False while another thread has it open. Opening twice on one thread succeeds.
bool OpenClipboard(HWND Owner);
bool CloseClipboard(); // false when the calling thread had not opened it
// These three need the clipboard open on the calling thread.
bool EmptyClipboard();
bool SetClipboardData(UINT Format, std::vector<uint8_t> Data);
bool GetClipboardData(UINT Format, std::vector<uint8_t>& Data);
bool IsClipboardFormatAvailable(UINT Format);

// Desktop programs exchange CF_DIB as this type: a whole BMP file, the 14-byte file header added
// going out and dropped coming in. False when the block is too short for its own header.
constexpr const char* CF_DIB_MimeType = "image/bmp";
std::vector<uint8_t> DIBToBMPFile(const std::vector<uint8_t>& DIB);
bool BMPFileToDIB(const std::vector<uint8_t>& File, std::vector<uint8_t>& DIB);

// Global memory blocks, in which clipboard data travels between a program and the clipboard.
using HGLOBAL = HANDLE;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
HGLOBAL GlobalAlloc(UINT Flags, size_t Bytes); // nullptr when memory runs out
void* GlobalLock(HGLOBAL Block);               // nullptr for no block
bool GlobalUnlock(HGLOBAL Block);              // false once the last lock is gone
size_t GlobalSize(HGLOBAL Block);
HGLOBAL GlobalFree(HGLOBAL Block); // nullptr when freed
