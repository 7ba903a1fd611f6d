/*
 * Builds the two nested byte streams by which a scanned plugin can be opened again. The outer one
 * is a framed event stream with the plugin's name, record and optional state. The inner one is a
 * version number followed by tagged chunks that identify a hosted plugin, and a caller can pass
 * its bytes as the StateData of the outer one. Both are written front to back, except that the
 * frame's data length is filled in at the end.
 */
#include "engine/files/frame/PluginStateFile.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/StreamChunk.h"
#include "engine/files/frame/PluginRecord.h"
#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {

// The scanner's files were written by this version, whatever the program's own.
constexpr char16_t ScannerFileVersion[] = u"11.5.5";
constexpr int32_t ScannerChanCount = 2;
constexpr int32_t ScannerPPQ = 48;
constexpr int32_t NativePluginType = 2;

constexpr int32_t WrapperStateVersion = 8;
constexpr int32_t ChunkSettings = 2;
constexpr int32_t ChunkClass = 50;
constexpr int32_t ChunkUniqueID = 51;
constexpr int32_t ChunkClassID = 52;
constexpr int32_t ChunkPreset = 53;
constexpr int32_t ChunkFileName = 54;
constexpr int32_t ChunkFilePath = 55;
constexpr int32_t ChunkVendor = 56;
constexpr size_t MaxPathChars = 260;

constexpr uint32_t SettingsFlags = 0x407908;
constexpr uint32_t SettingsFlag64Bit = 0x400;
constexpr uint32_t SettingsFlagVerified = 0x100000;

void WriteIntChunk(TStream& Stream, int32_t ID, int32_t Value)
{
    uint8_t B[4];
    PutLE32(B, uint32_t(Value));
    WriteStreamChunk(Stream, ID, 4, B);
}

// At most 260 characters, never half a surrogate pair.
std::u16string CutToPathLength(std::u16string Text)
{
    if (Text.size() > MaxPathChars) {
        size_t Length = MaxPathChars;
        // Unit 259 being a high surrogate means that its partner is unit 260, which the cut drops,
        // so 259 units are kept instead.
        if (Text[Length - 1] >= 0xD800 && Text[Length - 1] <= 0xDBFF)
            --Length;
        Text.resize(Length);
    }
    return Text;
}

void WritePluginEvents(TStreamFrameWriter& W, const TPluginDescription& Plugin)
{
    W.StoreString(ID_PluginDefName, AnsiToUnicode(Plugin.PluginName));
    TPluginRecord Record;
    Record.PluginType = PluginTypeOfClass(Plugin.PluginClass);
    // Track and Index keep their default 0, since the record describes a plugin outside any mixer
    // slot.
    Record.Flags = Plugin.Generator ? prfGenerator : 0;
    const auto Bytes = EncodePluginRecord(Record);
    W.StoreBuffer(ID_PluginInfo, Bytes.data(), PluginRecordSize);
    // A display name equal to the plugin name adds nothing, so no event is spent on it.
    if (Plugin.DisplayName != Plugin.PluginName)
        W.StoreString(ID_Name, AnsiToUnicode(Plugin.DisplayName));
    // State bytes are stored for classes 2 and 3 alone; for other classes StateData is ignored.
    const bool Native = Plugin.PluginClass == 2 || Plugin.PluginClass == 3;
    if (Native && !Plugin.StateData.empty())
        W.StoreBuffer(ID_PluginState, Plugin.StateData.data(), int64_t(Plugin.StateData.size()));
}

} // namespace

int32_t PluginTypeOfClass(int32_t PluginClass)
{
    // Indexed by class: 2 and 3 share type 2, and 7 and 8 share type 7, so a type cannot be turned
    // back into its class.
    static constexpr int32_t Types[9] = {0, 1, NativePluginType, NativePluginType, 0, 1, 6, 7, 7};
    return PluginClass >= 0 && PluginClass < 9 ? Types[PluginClass] : 0;
}

void WritePluginStateFile(TStream& Stream, TStreamFormat Format, const TPluginDescription& Plugin)
{
    TStreamFrameWriter W(Stream, Format, ScannerChanCount, ScannerPPQ);
    W.WriteVersion(ScannerFileVersion);
    if (Format == sfPlugin)
        WritePluginEvents(W, Plugin);
    // Finish has to come after the last event, because it computes the data length from the
    // stream's position.
    W.Finish();
}

void WriteWrapperStateChunks(TStream& Stream, const TPluginIdentity& Identity, bool Is64Bit, bool Verified,
                             const std::string& VendorName, TStream* Preset)
{
    uint8_t Version[4];
    PutLE32(Version, WrapperStateVersion);
    Stream.WriteBuffer(Version, 4);

    uint8_t Settings[25] = {};
    // The 32-bit fields start at offset 1 and are unaligned, hence the byte-wise writes.
    PutLE32(Settings + 1, 0xFFFFFFFF);
    PutLE32(Settings + 5, 0xFFFFFFFF);
    uint32_t Flags = SettingsFlags;
    if (Is64Bit)
        Flags |= SettingsFlag64Bit;
    // With both bits added the flags go from 0x407908 to 0x507D08; a combined result stays at
    // 0x407D08 even when verified.
    if (Verified && !Identity.Combined)
        Flags |= SettingsFlagVerified;
    PutLE32(Settings + 9, Flags);
    Settings[17] = 1;
    WriteStreamChunk(Stream, ChunkSettings, sizeof(Settings), Settings);

    uint8_t Class[16] = {};
    PutLE32(Class, uint32_t(Identity.PluginClass));
    WriteStreamChunk(Stream, ChunkClass, sizeof(Class), Class);
    // The numeric id goes with classes 0 and 4 and the 16-byte id with 7 and 8; classes such as 1
    // or 5 get neither chunk.
    if (Identity.PluginClass == 0 || Identity.PluginClass == 4)
        WriteIntChunk(Stream, ChunkUniqueID, Identity.UniqueID);
    if (Identity.PluginClass == 7 || Identity.PluginClass == 8)
        WriteStreamChunk(Stream, ChunkClassID, sizeof(Identity.ClassID), Identity.ClassID);

    const std::u16string Path = AnsiToUnicode(Identity.FileName);
    // The extension and folder are removed before the cut, so a long folder does not shorten the
    // name.
    const std::u16string FileName = CutToPathLength(Path.empty() ? AnsiToUnicode(Identity.Name) : ExtractFileNameNoExt(Path));
    if (!FileName.empty())
        WriteTextChunk(Stream, ChunkFileName, FileName);
    const std::u16string FilePath = Identity.Combined ? std::u16string() : CutToPathLength(Path);
    if (!FilePath.empty())
        WriteTextChunk(Stream, ChunkFilePath, FilePath);
    if (!VendorName.empty())
        WriteAnsiTextChunk(Stream, ChunkVendor, VendorName);
    if (Preset && Preset->GetSize() > 0) {
        // The null data pointer writes the chunk's header alone; CopyFrom with a count of 0 then
        // rewinds Preset and appends its whole content, whatever its position was.
        WriteStreamChunk(Stream, ChunkPreset, Preset->GetSize(), nullptr);
        Stream.CopyFrom(*Preset, 0);
    }
}
