/*
 * Loads a small description file whole, converts it from ANSI and splits it into lines, each of
 * which may set one field. Keys are lower-cased before they are matched and unknown ones are
 * ignored. Texts are stored as they come, while numbers must pass a range check before the field
 * is touched.
 */
#include "Units/host/FileNodeInfo.h"

#include <climits>
#include <fstream>

#include "Units/base/AllTools_Text.h"
#include "Units/base/CaseInsensitivePath.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

// Far above any real description; a bigger file is no description.
constexpr std::streamsize MaxNodeInfoSize = 1 << 20;

// One numeric key, in lower case as ApplyKey receives it, with the member it fills and the
// inclusive bounds of its value.
struct TNumberKey {
    const char16_t* Key;
    int32_t TFileNodeInfo::*Field;
    int32_t Min, Max;
};

// The ranges hold every value the browser shows; a colour is a 24-bit RGB value.
constexpr TNumberKey NumberKeys[] = {
    {u"iconindex", &TFileNodeInfo::IconIndex, 0, 0xFFFF},
    {u"colindex", &TFileNodeInfo::ColIndex, 0, 0xFFFF},
    {u"color", &TFileNodeInfo::Color, 0, 0xFFFFFF},
    {u"heightofs", &TFileNodeInfo::HeightOfs, -1000, 1000},
    {u"sortgroup", &TFileNodeInfo::SortGroup, -0xFFFF, 0xFFFF},
    {u"sortby", &TFileNodeInfo::SortBy, -0xFFFF, 0xFFFF},
};

// StrToIntDef's default for a bad text lies outside every range above.
bool ReadNumber(const std::u16string& Value, int32_t Min, int32_t Max, int32_t& Field)
{
    const int32_t N = StrToIntDef(Trim(Value), INT32_MIN);
    if (N < Min || N > Max)
        return false;
    Field = N;
    return true;
}

void ApplyKey(const std::u16string& Key, const std::u16string& Value, TFileNodeInfo& Info)
{
    if (Key == u"tip") {
        Info.Tip = Value;
    } else if (Key == u"preview") {
        Info.Preview = Value;
    } else if (Key == u"bitmap") {
        Info.Bitmap = Value;
    } else if (Key == u"visible") {
        // The field is a bool, so the number goes through a local first; a value of 2 is refused
        // and leaves the field alone.
        int32_t Visible = 0;
        if (ReadNumber(Value, 0, 1, Visible))
            Info.Visible = Visible != 0;
    } else {
        for (const TNumberKey& K : NumberKeys)
            if (Key == K.Key)
                ReadNumber(Value, K.Min, K.Max, Info.*K.Field);
    }
}

} // namespace

std::u16string FileNodeInfoName(const std::u16string& FileName)
{
    const std::u16string Ext = ExtractFileExt(FileName);
    // The test ignores case, so "Kick.NFO" comes back unchanged.
    if (SameText(Ext, u".nfo"))
        return FileName;
    return FileName.substr(0, FileName.size() - Ext.size()) + u".nfo";
}

void ParseFileNodeInfo(std::u16string_view Text, TFileNodeInfo& Info)
{
    size_t Pos = 0;
    while (Pos < Text.size()) {
        size_t End = Text.find_first_of(u"\r\n", Pos);
        if (End == std::u16string_view::npos)
            End = Text.size();
        std::u16string Key, Value;
        SplitKeyValue(Text.substr(Pos, End - Pos), Key, Value);
        // Steps over CR LF as one ending, over a lone CR or LF as one character. In "a=1\r\nb=2"
        // End is 3 and Pos becomes 5. On an unterminated last line End is the size, where substr
        // still gives an empty view, and Pos passes the end.
        Pos = End + (Text.substr(End, 2) == u"\r\n" ? 2 : 1);
        // An empty value is skipped, so it cannot erase a text set by an earlier line.
        if (!Value.empty())
            ApplyKey(LowerCase(Key), Value, Info);
    }
}

bool ReadFileNodeInfo(const std::u16string& FileName, TFileNodeInfo& Info)
{
    // Reset first, so that a failure does not leave values from an earlier file.
    Info = TFileNodeInfo();
    std::ifstream F(Utf16ToUtf8(FindPathIgnoringCase(FileNodeInfoName(FileName))), std::ios::binary | std::ios::ate);
    if (!F)
        return false;
    // The stream was opened at its end, so the position is the size; tellg answers -1 on failure.
    const std::streamsize Size = F.tellg();
    if (Size < 0 || Size > MaxNodeInfoSize)
        return false;
    std::string Bytes(size_t(Size), '\0');
    F.seekg(0);
    if (!F.read(Bytes.data(), Size))
        return false;
    ParseFileNodeInfo(AnsiToUnicode(Bytes), Info);
    return true;
}
