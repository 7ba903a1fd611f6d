/*
 * Reads instrument descriptions from INI text and from two binary layouts into the same instrument
 * fields, and keeps the instruments in a list looked up by ID. The file loaders reset the
 * instrument, note its path and name, read the file whole and pass the bytes to the matching byte
 * parser, which can also be called by itself. Valid tells whether a parse gave a usable
 * instrument. The folder scan picks the parser by extension, drops instruments that failed or
 * stayed invalid, and hands the others over to the list, which owns them from then on.
 */
#include "engine/files/VNMobileInstrument.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {

// A longer name in a NAME chunk is cut at this length, not rejected.
constexpr size_t MaxNameChars = 511;

// The bytes are copied out because the memory stream ends with this function.
std::vector<uint8_t> ReadWholeFile(const std::u16string& FileName)
{
    TMemoryStream Memory;
    Memory.LoadFromFile(FileName);
    const auto* Data = static_cast<const uint8_t*>(Memory.Memory());
    return std::vector<uint8_t>(Data, Data + Memory.GetSize());
}

// Decimal numbers of the files use "." whatever the locale; 0 when the text is none.
float ParseFloat(const std::u16string& Value)
{
    const std::string Text = Utf16ToUtf8(Value);
    float Result = 0;
    // The whole text has to be a number: "0.5" gives 0.5, but "0.5x" stops before the end and
    // gives 0.
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Result);
    return Error == std::errc() && End == Text.data() + Text.size() ? Result : 0.0f;
}

// Instrument keys lie an octave above StringToKey's result: "c4" gives 36 there and 48 here. For
// "c0" StringToKey wraps -12 to 244, and adding 12 wraps back to 0.
uint8_t KeyOfName(const std::u16string& Value) { return uint8_t(TVNMobileSample::StringToKey(Value) + 12); }

// The ".INSTR" forms read front to back; a read past the end raises.
class TInstrReader {
public:
    explicit TInstrReader(const std::vector<uint8_t>& Bytes, size_t From) : FStream(Bytes.data(), Bytes.size())
    {
        FStream.SetPosition(int64_t(From));
    }
    uint8_t U8() { return Take<1>()[0]; }
    uint16_t U16() { return GetLE16(Take<2>().data()); }
    uint32_t U32() { return GetLE32(Take<4>().data()); }
    float F32() { return BitsToFloat(U32()); }
    void Skip(int64_t Count)
    {
        // Checked before the seek, so that skipped fields missing from a short file raise just as
        // read ones do.
        if (Count > FStream.GetSize() - FStream.GetPosition())
            throw EReadError("Stream read error");
        FStream.Seek(Count, TSeekOrigin::soCurrent);
    }
    std::u16string Text()
    {
        // The count is in 16-bit units, not bytes. A count larger than the rest of the file raises
        // at the first missing unit.
        const uint16_t Chars = U16();
        std::u16string Result;
        for (uint16_t i = 0; i < Chars; ++i)
            Result += char16_t(U16());
        return Result;
    }

private:
    template <size_t N> std::array<uint8_t, N> Take()
    {
        std::array<uint8_t, N> Bytes;
        FStream.ReadBuffer(Bytes.data(), N);
        return Bytes;
    }
    TReadMemoryStream FStream;
};

// A UTF-16 text ending at a 0 character or the block's end.
std::u16string ZeroEndedText(const TByteView& Block, size_t MaxChars)
{
    std::u16string Result;
    // A single odd byte at the end of the block is ignored.
    for (size_t i = 0; i < MaxChars && Block.Holds(2 * i, 2); ++i) {
        const char16_t C = Block.U16(2 * i);
        if (C == 0)
            break;
        Result += C;
    }
    return Result;
}

// Splits at CR, LF or CR LF and keeps empty lines between breaks: "a", LF, LF, "b" gives "a", ""
// and "b".
std::vector<std::u16string> SplitLines(const std::u16string& Text)
{
    std::vector<std::u16string> Lines;
    size_t Start = 0;
    // Runs one step past the last character, so that a last line without a break is added too.
    for (size_t i = 0; i <= Text.size(); ++i)
        if (i == Text.size() || Text[i] == u'\r' || Text[i] == u'\n') {
            // At the end of the text only a non-empty rest counts, so a closing break adds no
            // empty line.
            if (i < Text.size() || Start < i)
                Lines.push_back(Text.substr(Start, i - Start));
            // Steps over the LF of a CR LF pair before Start is set; otherwise each pair would
            // give an extra empty line.
            if (i + 1 < Text.size() && Text[i] == u'\r' && Text[i + 1] == u'\n')
                ++i;
            Start = i + 1;
        }
    return Lines;
}

} // namespace

// Turns a note name such as "C#4" into a key number, ignoring case: octave * 12, plus the note's
// offset, plus 1 for a sharp. Letters and "#" are collected until the first other character, from
// where the rest must be the octave number. Without a note letter or a valid octave of 0 or more
// the result is 36, the same as for "c4".
uint8_t TVNMobileSample::StringToKey(const std::u16string& Text)
{
    const std::u16string S = LowerCase(Trim(Text));
    std::u16string NoteName;
    bool Sharp = false;
    int32_t Octave = -1;
    for (size_t i = 0; i < S.size(); ++i) {
        if (S[i] >= u'a' && S[i] <= u'g') {
            NoteName += S[i];
        } else if (S[i] == u'#') {
            Sharp = true;
        } else {
            Octave = StrToIntDef(std::u16string_view(S).substr(i), -1);
            break;
        }
    }
    if (NoteName.empty() || Octave < 0)
        return 36;
    // The note c is not listed and keeps the starting offset of -12. So "d4" gives 48 - 10 = 38
    // and "c#4" gives 48 - 12 + 1 = 37.
    static const std::pair<const char16_t*, int32_t> Offsets[] = {
        {u"d", -10}, {u"e", -8}, {u"f", -7}, {u"g", -5}, {u"a", -3}, {u"b", -1}};
    int32_t Offset = -12;
    for (const auto& [Name, Value] : Offsets)
        if (NoteName == Name)
            Offset = Value;
    return uint8_t(Octave * 12 + Offset + (Sharp ? 1 : 0));
}

void TVNMobileInstrument::SetFileNames(const std::u16string& FileName)
{
    const size_t Slash = FileName.find_last_of(u"/\\");
    // The path keeps its closing slash, and is empty for a bare file name.
    FilePath = UnicodeToAnsi(Slash == std::u16string::npos ? u"" : FileName.substr(0, Slash + 1));
    Filename = UnicodeToAnsi(ExtractFileNameNoExt(FileName));
}

void TVNMobileInstrument::LoadFromIniFile(const std::u16string& FileName)
{
    // Reset before the file is read, so a read that raises leaves the instrument invalid and
    // without samples.
    Valid = false;
    ClearSamples();
    SetFileNames(FileName);
    LoadFromIniBytes(ReadWholeFile(FileName));
}

void TVNMobileInstrument::LoadFromIniBytes(const std::vector<uint8_t>& Bytes)
{
    Valid = false;
    ClearSamples();
    std::u16string Text;
    const std::u16string FileText =
        AnsiToUnicode(std::string_view(reinterpret_cast<const char*>(Bytes.data()), Bytes.size()));
    for (const std::u16string& Line : SplitLines(FileText))
        Text += Line + u"\r\n";
    Text = Trim(Text);
    // Anything before the first "[" is dropped. A text without one becomes empty and leaves the
    // instrument invalid.
    const size_t FirstSection = Text.find(u'[');
    Text = FirstSection == std::u16string::npos ? u"" : Text.substr(FirstSection);
    Valid = !Text.empty();

    std::u16string Section;
    TVNMobileSample* Sample = nullptr;
    for (const std::u16string& Line : SplitLines(Text)) {
        if (!Line.empty() && Line[0] == u'[') {
            const size_t Close = Line.find(u']');
            // A section line without "]" gets an empty name, so the keys below it are ignored
            // until the next section.
            Section = UpperCase(Trim(Close == std::u16string::npos ? u"" : Line.substr(1, Close - 1)));
            Sample = nullptr;
            if (Section == u"SAMPLE") {
                // Each SAMPLE section adds a sample of its own, and the keys that follow go to it
                // until another section line resets the pointer.
                Samples.push_back(std::make_unique<TVNMobileSample>());
                Sample = Samples.back().get();
            }
            continue;
        }
        const size_t Equals = Line.find(u'=');
        if (Equals == std::u16string::npos)
            continue;
        const std::u16string Key = LowerCase(Trim(Line.substr(0, Equals)));
        // Only the first "=" separates, so a value may itself contain the character.
        const std::u16string Value = Trim(Line.substr(Equals + 1));
        // A value that is no number counts as 0; "sort" below is the exception and falls back to
        // 1.
        const int32_t Number = StrToIntDef(Value, 0);
        if (Section == u"HEADER") {
            if (Key == u"type") Kind = uint8_t(Number);
            else if (Key == u"category") Category = uint16_t(Number);
            else if (Key == u"sort") SortOrder = uint16_t(StrToIntDef(Value, 1));
            else if (Key == u"id") ID = uint32_t(Number);
            else if (Key == u"name") Name = UnicodeToAnsi(Value);
            else if (Key == u"lowestkey") LoKey = KeyOfName(Value);
            else if (Key == u"highestkey") HiKey = KeyOfName(Value);
            else if (Key == u"multitimbral") MultiTimbral = Number != 0;
            else if (Key == u"samplekeymode") SampleKeyMode = uint8_t(Number);
            else if (Key == u"midiequivalent") MidiEquivalent = uint8_t(Number);
        } else if (Sample) {
            if (Key == u"filename") Sample->Filename = UnicodeToAnsi(Value);
            else if (Key == u"name") Sample->Name = UnicodeToAnsi(Value);
            else if (Key == u"key") Sample->Key = KeyOfName(Value);
            else if (Key == u"gain") Sample->Gain = ParseFloat(Value);
            else if (Key == u"lowestkey") Sample->LoKey = KeyOfName(Value);
            else if (Key == u"highestkey") Sample->HiKey = KeyOfName(Value);
            else if (Key == u"sustain") Sample->Sustain = Number != 0;
            else if (Key == u"sustainfade") Sample->SustainFade = ParseFloat(Value);
            else if (Key == u"sustaininpoint") Sample->SustainInPoint = uint32_t(Number);
            else if (Key == u"sustainintrigger") Sample->SustainInTrigger = uint32_t(Number);
            else if (Key == u"sustainouttrigger") Sample->SustainOutTrigger = uint32_t(Number);
        }
    }
}

void TVNMobileInstrument::LoadFromInstrFile(const std::u16string& FileName)
{
    Valid = false;
    ClearSamples();
    SetFileNames(FileName);
    LoadFromInstrBytes(ReadWholeFile(FileName));
}

void TVNMobileInstrument::LoadFromInstrBytes(const std::vector<uint8_t>& Bytes)
{
    Valid = false;
    ClearSamples();
    ID = 0;
    const TByteView File(Bytes.data(), Bytes.size());
    // A leading 16-bit value of 2 selects the sequential layout, whose fields have no offsets of
    // their own: every field must be read or skipped in exactly this order. Anything else has to
    // start with "INST" and is read as chunks.
    if (File.Holds(0, 2) && File.U16(0) == 2) {
        TInstrReader R(Bytes, 2);
        R.Skip(2);
        R.Text();
        R.Skip(2);
        Kind = R.U8();
        Category = R.U16();
        SortOrder = R.U16();
        ID = R.U32();
        Name = UnicodeToAnsi(R.Text());
        // The texts are unused, but their lengths vary, so reading them is what finds the start of
        // the next field.
        for (uint8_t Pairs = R.U8(); Pairs > 0; --Pairs) {
            R.Text();
            R.Text();
        }
        Gain = R.F32();
        Attack = R.F32();
        Release = R.F32();
        R.Skip(4);
        // Keys are stored an octave lower in this layout, as in the INI form; the HEAD chunk below
        // holds them ready to use.
        LoKey = uint8_t(R.U8() + 12);
        HiKey = uint8_t(R.U8() + 12);
        R.Skip(5);
        MultiTimbral = R.U8() != 0;
        SampleKeyMode = R.U8();
        MidiEquivalent = R.U8();
        R.Text();
        // Set last, because any read above can raise: a file cut short stays invalid, although the
        // fields read before the cut keep their new values.
        Valid = true;
        return;
    }
    if (!File.Holds(0, 4) || std::string_view(reinterpret_cast<const char*>(File.Data()), 4) != "INST")
        return;
    // Each chunk is a 4-byte ID, a 32-bit size and the data. Fewer than 8 bytes left over end the
    // loop without an error.
    for (size_t Pos = 8; File.Holds(Pos, 8);) {
        const std::string_view ChunkID(reinterpret_cast<const char*>(File.Data() + Pos), 4);
        const uint32_t Size = File.U32(Pos + 4);
        // HEAD has to come first, since it is what sets Valid; any other chunk before it ends the
        // reading with the instrument invalid.
        if (ChunkID != "HEAD" && !Valid)
            return;
        if (!File.Holds(Pos + 8, Size))
            throw EReadError("Stream read error");
        const TByteView Chunk = File.Sub(Pos + 8, Size);
        // Moves on by the stored size, so unknown chunks are passed over. A first chunk at 8 with
        // 32 data bytes puts the next one at 48.
        Pos += 8 + size_t(Size);
        if (ChunkID == "HEAD") {
            // The last field used is the byte at offset 31; a longer chunk is accepted and its
            // extra bytes are ignored.
            if (!Chunk.Holds(0, 32))
                throw EReadError("Stream read error");
            ID = Chunk.U32(4);
            Kind = Chunk.U8(8);
            Category = Chunk.U16(9);
            SortOrder = Chunk.U16(11);
            Gain = Chunk.F32(13);
            Attack = Chunk.F32(17);
            Release = Chunk.F32(21);
            LoKey = Chunk.U8(29);
            HiKey = Chunk.U8(30);
            MultiTimbral = Chunk.U8(31) != 0;
            Valid = true;
        } else if (ChunkID == "NAME") {
            Name = UnicodeToAnsi(ZeroEndedText(Chunk.Sub(2), MaxNameChars));
        }
    }
}

// The text form under which instruments are stored and searched, so both sides must use it. ID 42
// becomes "00042"; the padding keeps text order equal to numeric order up to 99999.
std::u16string TVNMobileInstrumentList::KeyOfID(uint32_t ID)
{
    return IntToStrPadded(ID, 5, u'0');
}

// Adds the instruments found below Root. With DontClear the earlier ones stay, except where a
// newly read file has the same ID and replaces them.
void TVNMobileInstrumentList::LoadFromPath(const std::u16string& Root, bool DontClear)
{
    if (!DontClear)
        Clear();
    TStringList Found;
    ListFilesInFolder(Root, {u".INI", u".INSTR"}, Found, lfRecursive);
    // The folder listing comes in no fixed order; path order makes the same file win everywhere.
    std::vector<std::u16string> Files;
    for (int32_t i = 0; i < Found.Count(); ++i)
        Files.push_back(Found.Strings(i));
    std::sort(Files.begin(), Files.end());

    for (const std::u16string& File : Files) {
        auto Instrument = std::make_unique<TVNMobileInstrument>();
        const size_t Dot = File.find_last_of(u'.');
        const std::u16string Extension = UpperCase(Dot == std::u16string::npos ? u"" : File.substr(Dot));
        try {
            if (Extension == u".INI")
                Instrument->LoadFromIniFile(File);
            else
                Instrument->LoadFromInstrFile(File);
        } catch (const Exception&) {
            // Needed because a chunked file may already have become valid through its HEAD when a
            // later chunk raises. Catching here also lets the scan go on with the next file.
            Instrument->Valid = false;
        }
        if (!Instrument->Valid)
            continue;
        const std::u16string Key = KeyOfID(Instrument->ID);
        const int32_t Existing = FItems.IndexOfAbc(Key);
        // The later path wins for a shared ID. The list holds plain pointers, so the old
        // instrument must be deleted before its slot is overwritten, and pointers handed out for
        // it end here.
        if (Existing >= 0) {
            delete static_cast<TVNMobileInstrument*>(FItems.Objects(Existing));
            FItems.PutObject(Existing, Instrument.release());
        } else {
            FItems.AddObjectAbc(Key, Instrument.release());
        }
    }
}

int32_t TVNMobileInstrumentList::IndexOfID(uint32_t ID) const { return FItems.IndexOfAbc(KeyOfID(ID)); }

// The list keeps ownership of the result; an unknown ID gives nullptr.
TVNMobileInstrument* TVNMobileInstrumentList::ItemFromID(uint32_t ID) const
{
    const int32_t Index = IndexOfID(ID);
    return Index >= 0 ? Items(Index) : nullptr;
}

TVNMobileInstrument* TVNMobileInstrumentList::Items(int32_t Index) const
{
    return Index >= 0 && Index < Count() ? static_cast<TVNMobileInstrument*>(FItems.Objects(Index)) : nullptr;
}

// The instruments have to be deleted first, as the string list's entries are the only pointers to
// them.
void TVNMobileInstrumentList::Clear()
{
    for (int32_t i = 0; i < FItems.Count(); ++i)
        delete static_cast<TVNMobileInstrument*>(FItems.Objects(i));
    FItems.Clear();
}
