/*
 * Copies a span of a sample to the clipboard and reads clipboard audio back. Copying first builds
 * the whole WAV image in memory and offers it as CF_WAVE; if that is refused or throws, the span
 * is saved to a temporary file and a 268-byte block naming it goes out instead. Loading tests for
 * that block first and otherwise parses the wave data, so both directions must agree on the
 * block's layout. The TWAVSample methods forward to these functions.
 */
#include "Units/audio/WAVClipboard.h"

#include <cstring>
#include <exception>
#include <string>

#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/audio/WAVWriter.h"
#include "Units/base/ClipboardTools.h"
#include "Units/base/FileFolderTools.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"

namespace {

constexpr int64_t RefSize = 268;
constexpr size_t RefPathOffset = 4;
constexpr size_t MaxRefPath = 260;

// Holds the image in a file and puts the file's name on the clipboard.
void CopyThroughFile(TWAVSample& Sample, int32_t x1, int32_t x2, uint32_t Flags) {
    const std::u16string Path = GetTempFolder() + u"Audio clipboard.wav";
    const std::string Path8 = UnicodeToAnsi(Path);
    // A path of 260 bytes still leaves 268 - 4 - 260 = 4 zero bytes behind it, so the reader finds
    // a terminator.
    if (Path8.size() > MaxRefPath)
        return;
    try {
        SaveWAVFileFromTo(Sample, Path, x1, x2, Flags);
    } catch (const std::exception&) {
        return;
    }
    TMemoryStream Ref;
    Ref.SetSize(RefSize);
    std::memset(Ref.Memory(), 0, RefSize);
    std::memcpy(static_cast<char*>(Ref.Memory()) + RefPathOffset, Path8.data(), Path8.size());
    WriteStreamToClipboard(AudioClipboardFormat(), Ref);
}

} // namespace

UINT AudioClipboardFormat() {
    static const UINT Format = RegisterClipboardFormat(u"Audio clipboard file");
    return Format;
}

void CopyWAVToClipboard(TWAVSample& Sample, int32_t x1, int32_t x2, uint32_t Flags) {
    try {
        TMemoryStream Image;
        WriteWAVToStream(Sample, Image, x1, x2, Flags);
        if (WriteStreamToClipboard(CF_WAVE, Image))
            return;
    } catch (const std::exception&) {
        // No memory for an image that large: the file needs none.
    }
    CopyThroughFile(Sample, x1, x2, Flags);
}

int32_t LoadWAVFromClipboard(TWAVSample& Sample) {
    Sample.Default(false);
    if (IsClipboardFormatAvailable(AudioClipboardFormat())) {
        TMemoryStream Ref;
        ReadClipboardToStream(AudioClipboardFormat(), Ref);
        char Bytes[RefSize] = {};
        Ref.Read(Bytes, int32_t(RefSize)); // a shorter block leaves zeros
        const char* Path = Bytes + RefPathOffset;
        // The search for the terminator covers 261 bytes from offset 4, which ends at 265 and so
        // stays inside the 268-byte buffer.
        return LoadWAVFile(Sample, AnsiToUnicode(std::string(Path, strnlen(Path, MaxRefPath + 1))));
    }
    TParseWAV Parser;
    Parser.WAVSample = &Sample;
    Parser.OnChunkFound = WAVChunkFound;
    return Parser.ProcessClipboard();
}

void TWAVSample::CopyFromTo(int32_t x1, int32_t x2) { CopyWAVToClipboard(*this, x1, x2, 0); }

int32_t TWAVSample::LoadFromClipboard() { return LoadWAVFromClipboard(*this); }

bool TWAVSample::IsInClipboard() {
    return IsClipboardFormatAvailable(CF_WAVE) || IsClipboardFormatAvailable(AudioClipboardFormat());
}
