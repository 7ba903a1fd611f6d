/*
 * Turns a scan result into key=value text and back. PluginNFOText builds the text,
 * UpdatePluginNFOFile saves it, and ReadScanResultFromFile decodes a file and fills a result line
 * by line. Both directions share the file name tables and the Nfo bits below, so a change to
 * either changes what stored descriptions mean. Reading starts from an empty result of class -1,
 * so fields without a line keep their initial values.
 */
#include "Units/host/PluginNFOFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Units/base/AllTools_Text.h"
#include "Units/base/CaseInsensitivePath.h"
#include "Units/base/FileFolderTools.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/FileWrite.h"

namespace {

// Far above any real description; a bigger file is no description.
constexpr long MaxNFOFileSize = 1 << 20;

// The bits of "ps_scanflags"; skipped and previous are never stored.
constexpr int32_t NfoVerified = 1, NfoError = 2, NfoCombined = 4, Nfo64Bit = 8;

// Indexed by slot, like FPluginFilenames and FilenameKeySlots, so the three must keep one order.
// The reader lowers a line's key before comparing, so these have to be lower case.
const char16_t* const FilenameKeys[PluginFileSlotCount] = {
    u"ps_pluginfilename_vn", u"ps_pluginfilename_vst_32", u"ps_pluginfilename_vst_64",
    u"ps_pluginfilename_vst3_32", u"ps_pluginfilename_vst3_64",
};
// The class and bitness each of those keys writes its file as.
constexpr struct { int32_t Class; bool Is64Bit; } FilenameKeySlots[PluginFileSlotCount] = {
    {2, false}, {0, false}, {0, true}, {7, false}, {7, true},
};

// An empty value still gets its line, such as "ps_vendorname=", which the reader passes over.
void AddLine(std::string& Text, const std::u16string& Key, const std::u16string& Value)
{
    Text += UnicodeToAnsi(Key + u"=" + Value);
    Text += "\r\n";
}

// An 8-bit field widens to int32_t here and is written as decimal digits: class 7 becomes "7", not
// the character with code 7.
void AddLine(std::string& Text, const std::u16string& Key, int32_t Value)
{
    AddLine(Text, Key, Utf8ToUtf16(std::to_string(Value)));
}

// A stored number that fits the 8-bit field, else Default.
int8_t SmallNumber(const std::u16string& Value, int8_t Default)
{
    // The range is checked before the cast, which would otherwise wrap: 300 would turn into 44
    // instead of Default.
    const int32_t N = StrToIntDef(Value, Default);
    return N >= -128 && N <= 127 ? int8_t(N) : Default;
}

bool ReadWholeFile(const std::string& Path, std::string& Bytes)
{
    FILE* F = std::fopen(Path.c_str(), "rb");
    if (!F)
        return false;
    bool Ok = std::fseek(F, 0, SEEK_END) == 0;
    // A failed seek or ftell shows up as -1, so the range check below covers both. An empty file
    // passes with size 0 and later reads as class -1.
    const long Size = Ok ? std::ftell(F) : -1;
    Ok = Size >= 0 && Size <= MaxNFOFileSize && std::fseek(F, 0, SEEK_SET) == 0;
    if (Ok) {
        Bytes.resize(size_t(Size));
        // A short read fails the file as a whole, so a description cut off midway is not parsed.
        Ok = std::fread(Bytes.data(), 1, Bytes.size(), F) == Bytes.size();
    }
    std::fclose(F);
    return Ok;
}

std::u16string ChangeExtension(const std::u16string& Path, const std::u16string& Ext)
{
    // The extension is cut with its dot, so Ext must bring its own: "Foo.nfo" with ".bst" gives
    // "Foo.bst". A path without an extension just gets Ext appended.
    return Path.substr(0, Path.size() - ExtractFileExt(Path).size()) + Ext;
}

} // namespace

std::string PluginNFOText(bool IsNew, const TPluginScanResult& Result)
{
    std::string Text;
    // These three lines match no key the reader knows, so they don't survive a read and rewrite
    // with IsNew false.
    if (IsNew) {
        std::u16string Format, Type, Bits;
        Result.ToStrings(Format, Type, Bits, true);
        AddLine(Text, u"iconindex", u"48");
        AddLine(Text, u"color", u"$40B6F6");
        AddLine(Text, u"tip", Format + u" / " + Bits + u" bit");
    }
    AddLine(Text, u"ps_name", Result.Name);
    for (int32_t Slot = 0; Slot < PluginFileSlotCount; ++Slot)
        if (!Result.FPluginFilenames[Slot].empty())
            AddLine(Text, FilenameKeys[Slot], Result.FPluginFilenames[Slot]);
    AddLine(Text, u"ps_presetfilename", Result.PresetFilename);
    AddLine(Text, u"ps_vendorname", Result.VendorName);
    AddLine(Text, u"ps_plugclass", Result.PlugClass);
    AddLine(Text, u"ps_category", Result.Category);
    AddLine(Text, u"ps_numinputs", Result.NumInputs);
    AddLine(Text, u"ps_numoutputs", Result.NumOutputs);
    // The IDs are written for verified results alone, and a zero ID or GUID counts as none and
    // gets no line.
    const bool Verified = Result.Has(srfWasVerified);
    if (Verified && Result.Magic != 0)
        AddLine(Text, u"ps_magic", Result.Magic);
    if (Verified && !(Result.GUID == TGUID()))
        AddLine(Text, u"ps_guid", GUIDToString(Result.GUID));
    // Translated into the file's own bits, so the srf values can change without altering stored
    // files. A verified, combined 64-bit result gives 1 + 4 + 8 = 13.
    AddLine(Text, u"ps_scanflags",
            (Verified ? NfoVerified : 0) | (Result.Has(srfError) ? NfoError : 0) |
                (Result.Has(srfIsCombined) ? NfoCombined : 0) | (Result.Has(srf64Bit) ? Nfo64Bit : 0));
    return Text;
}

void UpdatePluginNFOFile(const std::u16string& FileName, bool IsNew, const TPluginScanResult& Result,
                         const std::function<void(const std::u16string&)>& Log)
{
    // The old file stays until the new one is complete. Files have no hidden attribute here:
    // the database's folders are what the browser hides.
    const std::string Text = PluginNFOText(IsNew, Result);
    // Log is tested before the call because an empty std::function throws when called.
    if (!SaveFileThroughTemp(Utf16ToUtf8(FindPathIgnoringCase(FileName)), Text.data(), Text.size()) && Log)
        Log(u"EXCEPTION (UpdatePluginNFOFile 1): " + AnsiToUnicode(std::strerror(errno)));
}

void ReadScanResultFromFile(const std::u16string& FileName, TPluginScanResult& Result, bool UsePresetFallback)
{
    // Comes before the read, so a file that can't be read leaves class -1 and nothing from the
    // caller's earlier use of Result.
    Result.Init(u"", false, -1);
    std::string Bytes;
    if (!ReadWholeFile(Utf16ToUtf8(FindPathIgnoringCase(FileName)), Bytes))
        return;
    const std::u16string Text = AnsiToUnicode(Bytes);
    size_t Pos = 0;
    while (Pos < Text.size()) {
        // Lines end in CR LF, LF or CR.
        size_t End = Text.find_first_of(u"\r\n", Pos);
        if (End == std::u16string::npos)
            End = Text.size();
        const std::u16string_view Line = std::u16string_view(Text).substr(Pos, End - Pos);
        // CR LF is stepped over as one break. For a last line without a break End is the text's
        // size, where compare sees an empty string, and Pos lands one past the end and stops the
        // loop.
        Pos = End + (Text.compare(End, 2, u"\r\n") == 0 ? 2 : 1);

        std::u16string Key, Value;
        SplitKeyValue(Line, Key, Value);
        if (Value.empty())
            continue;
        Key = LowerCase(Key);
        if (Key == u"ps_name") {
            Result.Name = Value;
        } else if (Key == u"ps_presetfilename") {
            Result.PresetFilename = Value;
        } else if (Key == u"ps_vendorname") {
            Result.VendorName = Value;
        } else if (Key == u"ps_category") {
            Result.Category = Value;
        } else if (Key == u"ps_magic") {
            Result.Magic = StrToIntDef(Value, 0);
        } else if (Key == u"ps_guid") {
            if (!TryStringToGUID(Value, Result.GUID)) {
                // Not a description we can trust: skipped by every reader, as a missing one.
                Result.Init(u"", false, -1);
                // The return also passes over the preset fallback, so no .bst found beside the
                // file fills the emptied result.
                return;
            }
        } else if (Key == u"ps_plugclass") {
            Result.PlugClass = SmallNumber(Value, -1);
        } else if (Key == u"ps_numinputs") {
            Result.NumInputs = SmallNumber(Value, 0);
        } else if (Key == u"ps_numoutputs") {
            Result.NumOutputs = SmallNumber(Value, 0);
        } else if (Key == u"ps_scanflags") {
            const int32_t Bits = StrToIntDef(Value, 0);
            // Bits outside these four are ignored. The flags are added to those already set, so a
            // repeated line can add flags but not clear them; 9 sets srfWasVerified and srf64Bit.
            Result.Flags |= (Bits & NfoVerified ? srfWasVerified : 0) | (Bits & NfoError ? srfError : 0) |
                            (Bits & NfoCombined ? srfIsCombined : 0) | (Bits & Nfo64Bit ? srf64Bit : 0);
        } else {
            // The slot's position gives the class and bitness: "ps_pluginfilename_vst3_64" is slot
            // 4, hence class 7 and 64-bit. A key that matches no slot is dropped.
            for (int32_t Slot = 0; Slot < PluginFileSlotCount; ++Slot)
                if (Key == FilenameKeys[Slot])
                    Result.WritePluginFilename(Value, FilenameKeySlots[Slot].Class, FilenameKeySlots[Slot].Is64Bit,
                                               false);
        }
    }
    // The stored path is replaced only when the neighbouring .bst exists; otherwise it stays, even
    // though it names no file.
    if (UsePresetFallback && FindFileIgnoringCase(Result.PresetFilename).empty()) {
        const std::u16string Beside = FindFileIgnoringCase(ChangeExtension(FileName, u".bst"));
        if (!Beside.empty())
            Result.PresetFilename = Beside;
    }
}
