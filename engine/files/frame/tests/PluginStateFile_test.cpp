/*
 * Checks the scanner's state files against byte sequences assembled here from small helpers. The
 * helpers rebuild events, chunks and the frame independently of the writers, so a test compares
 * two separate constructions of the same format. Most cases compare whole streams; where just the
 * selection of chunks matters, the ids are walked and compared instead. The wrapper's chunk stream
 * is tested alone and also as the state inside a plugin stream.
 */
#include "engine/files/frame/PluginStateFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Units/base/StreamChunk.h"
#include "engine/files/tests/ByteTesting.h"
#include "platform/vcl/Classes.h"

namespace {

using TBytes = std::vector<uint8_t>;

TBytes Int32(uint32_t V) { return {uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16), uint8_t(V >> 24)}; }
TBytes Int64(uint64_t V) { return Cat({Int32(uint32_t(V)), Int32(uint32_t(V >> 32))}); }
TBytes Ascii(const std::string& S) { return {S.begin(), S.end()}; }

TBytes Utf16Event(uint8_t ID, const std::string& S)
{
    // The size counts the two-byte terminator: "Echo" gives 10. A single size byte holds up to
    // 127, so this helper serves texts of at most 62 characters.
    TBytes Out = {ID, uint8_t(2 * S.size() + 2)};
    for (char C : S)
        Out.insert(Out.end(), {uint8_t(C), 0});
    return Cat({Out, {0, 0}});
}

// The header is 12 bytes, a 32-bit id and a 64-bit size, which the offsets in later tests rely on.
TBytes Chunk(int32_t ID, const TBytes& Data) { return Cat({Int32(ID), Int64(Data.size()), Data}); }

TBytes PluginInfo(int32_t PluginType, int32_t Flags)
{
    // Track, index and editor fields stay 0, and one byte each is enough for the types and flags
    // used here.
    TBytes R(52, 0);
    R[8] = uint8_t(PluginType);
    R[16] = uint8_t(Flags);
    return Cat({{212, 52}, R});
}

// The scanner's header, then the version event.
TBytes Head(uint32_t DataLength)
{
    // The version event takes 9 bytes: id, size, six characters and a terminating zero. DataLength
    // must include them, which is why callers add 9 to their events.
    return Cat({Ascii("VNhd"), Int32(6), {48, 0, 2, 0, 48, 0}, Ascii("VNdt"), Int32(DataLength),
                {199, 7}, Ascii("11.5.5"), {0}});
}

TBytes StateFile(const TPluginDescription& D, TStreamFormat Format = sfPlugin)
{
    TMemoryStream S;
    WritePluginStateFile(S, Format, D);
    return StreamBytes(S);
}

std::vector<int32_t> ChunkIDs(const TBytes& State)
{
    TReadMemoryStream S(State.data(), int64_t(State.size()));
    // Steps over the 32-bit version that precedes the first chunk.
    S.SetPosition(4);
    std::vector<int32_t> IDs;
    TStreamChunk C;
    while (ReadStreamChunkHeader(S, C)) {
        IDs.push_back(C.ID);
        SkipStreamChunk(S, C);
    }
    return IDs;
}

TPluginIdentity VstIdentity(int32_t PluginClass)
{
    TPluginIdentity Id;
    Id.PluginClass = PluginClass;
    // Stored little-endian, the bytes 56 78 50 6C read as the text in the order shown.
    Id.UniqueID = 0x6C507856; // "VxPl"
    // Both kinds of id are filled for each class, so a chunk written for the wrong class would
    // show up.
    for (int K = 0; K < 16; ++K)
        Id.ClassID[K] = uint8_t(0xA0 + K);
    Id.Name = "Vexar Synth";
    Id.FileName = "C:\\VST\\Vexar\\Vexar Synth.dll";
    return Id;
}

TBytes WrapperState(const TPluginIdentity& Id, bool Is64Bit, bool Verified, const std::string& Vendor,
                    TStream* Preset = nullptr)
{
    TMemoryStream S;
    WriteWrapperStateChunks(S, Id, Is64Bit, Verified, Vendor, Preset);
    return StreamBytes(S);
}

} // namespace

TEST(PluginStateFile, NativeGeneratorNamesItselfWithoutState)
{
    const TPluginDescription Gen = {"Vexar", "Vexar", 3, {}, true};
    // Equal names leave out the name event, and empty state data leaves out the state event.
    const TBytes Events = Cat({Utf16Event(201, "Vexar"), PluginInfo(2, 0x10)});
    EXPECT_EQ(StateFile(Gen), Cat({Head(uint32_t(9 + Events.size())), Events}));

    // A native effect with a state and a display name of its own.
    const TPluginDescription Fx = {"Vexar Delay", "Echo", 2, {1, 2, 3}, false};
    // The name event stands between the record and the state, and the state's three bytes follow
    // their size directly.
    const TBytes FxEvents = Cat({Utf16Event(201, "Vexar Delay"), PluginInfo(2, 0), Utf16Event(203, "Echo"), {213, 3, 1, 2, 3}});
    EXPECT_EQ(StateFile(Fx), Cat({Head(uint32_t(9 + FxEvents.size())), FxEvents}));

    // Other formats carry the frame and the version only.
    EXPECT_EQ(StateFile(Gen, sfChannel).size(), Head(9).size());
}

TEST(PluginStateFile, VerifiedVstInstrumentGoesThroughTheWrapper)
{
    // A 64-bit VST instrument that the scan verified, as the scanner writes it.
    const TBytes Chunks = WrapperState(VstIdentity(4), true, true, "Vexar Audio");
    // The flags are 0x407908 with 0x400 for 64-bit and 0x100000 for verified. The lone 1 falls on
    // byte 17, after one byte and four 32-bit fields.
    const TBytes Settings = Cat({{0}, Int32(0xFFFFFFFF), Int32(0xFFFFFFFF), Int32(0x507D08), Int32(0), {1, 0, 0, 0, 0, 0, 0, 0}});
    const TBytes Class = Cat({Int32(4), TBytes(12, 0)});
    // The chunk texts carry no terminator, and the file name has lost both its folder and ".dll".
    const TBytes WantChunks = Cat({Int32(8), Chunk(2, Settings), Chunk(50, Class), Chunk(51, Ascii("VxPl")),
                                   Chunk(54, Ascii("Vexar Synth")), Chunk(55, Ascii("C:\\VST\\Vexar\\Vexar Synth.dll")),
                                   Chunk(56, Ascii("Vexar Audio"))});
    EXPECT_EQ(Chunks, WantChunks);

    const TPluginDescription Wrapped = {WrapperPluginName, "Vexar Synth", 3, Chunks, true};
    // Sizes are stored seven bits at a time, low bits first, with 0x80 marking that more follow.
    // These chunks come to 171 bytes, so the size is AB 01.
    const TBytes Events = Cat({Utf16Event(201, "Brivo Wrapper"), PluginInfo(2, 0x10), Utf16Event(203, "Vexar Synth"),
                               {213, uint8_t(0x80 | (Chunks.size() & 0x7F)), uint8_t(Chunks.size() >> 7)}, Chunks});
    ASSERT_GE(Chunks.size(), 128u); // the state's size takes two bytes
    EXPECT_EQ(StateFile(Wrapped), Cat({Head(uint32_t(9 + Events.size())), Events}));
}

TEST(PluginStateFile, PluginTypeOfEachClass)
{
    // The tenth entry is class 9, just past the table, which must fall back to 0.
    const int32_t Want[10] = {0, 1, 2, 2, 0, 1, 6, 7, 7, 0};
    for (int32_t Class = 0; Class < 10; ++Class) {
        const TBytes File = StateFile({"P", "P", Class, {}, false});
        // The final 2 skips the record event's id and size, giving 31 + 6 + 2 = 39; the type is
        // then at byte 47 of the file.
        const size_t Record = Head(0).size() + Utf16Event(201, "P").size() + 2;
        EXPECT_EQ(File[Record + 8], Want[Class]) << "class " << Class;
    }
    EXPECT_EQ(PluginTypeOfClass(-1), 0);
}

TEST(PluginStateFile, WrapperChunksByClass)
{
    struct Case {
        int32_t Class;
        std::vector<int32_t> IDs;
    };
    // Classes 0 and 4 add chunk 51, classes 7 and 8 add 52, and 1 and 5 show the list without
    // either.
    const Case Cases[] = {
        {0, {2, 50, 51, 54, 55, 56}}, {1, {2, 50, 54, 55, 56}}, {4, {2, 50, 51, 54, 55, 56}},
        {5, {2, 50, 54, 55, 56}},     {7, {2, 50, 52, 54, 55, 56}}, {8, {2, 50, 52, 54, 55, 56}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(ChunkIDs(WrapperState(VstIdentity(C.Class), false, false, "V")), C.IDs) << "class " << C.Class;

    // Preset data comes last, and only when there is some.
    TMemoryStream Preset;
    // The stream passed here exists but is empty, which must count the same as having no preset.
    EXPECT_EQ(ChunkIDs(WrapperState(VstIdentity(1), false, false, "", &Preset)), (std::vector<int32_t>{2, 50, 54, 55}));
    Preset.WriteBuffer("abc", 3);
    // The write above left Preset at position 3, so this also shows that the copy starts from the
    // beginning.
    const TBytes WithPreset = WrapperState(VstIdentity(7), false, false, "", &Preset);
    EXPECT_EQ(ChunkIDs(WithPreset), (std::vector<int32_t>{2, 50, 52, 54, 55, 53}));
    // Fifteen bytes are the 12-byte header and "abc".
    EXPECT_EQ(TBytes(WithPreset.end() - 15, WithPreset.end()), Chunk(53, Ascii("abc")));
}

TEST(PluginStateFile, WrapperFlagsAndTexts)
{
    // The flags sit past the 4-byte version, the 12-byte chunk header and 9 bytes of settings.
    // Three bytes suffice because the highest one is 0 in these cases.
    const auto FlagsOf = [](const TBytes& State) { return State[4 + 12 + 9] | State[4 + 12 + 10] << 8 | State[4 + 12 + 11] << 16; };
    EXPECT_EQ(FlagsOf(WrapperState(VstIdentity(1), false, false, "")), 0x407908);
    EXPECT_EQ(FlagsOf(WrapperState(VstIdentity(1), false, true, "")), 0x507908);

    // A combined result is not counted as verified and names no file path.
    TPluginIdentity Combined = VstIdentity(1);
    Combined.Combined = true;
    const TBytes C = WrapperState(Combined, true, true, "");
    // The 64-bit flag is still set, while the verified one is missing although true was passed.
    EXPECT_EQ(FlagsOf(C), 0x407D08);
    EXPECT_EQ(ChunkIDs(C), (std::vector<int32_t>{2, 50, 54}));

    // Without a file the plugin's name stands in; texts are cut at 260 characters.
    TPluginIdentity NoFile = VstIdentity(1);
    NoFile.FileName.clear();
    NoFile.Name = std::string(300, 'n');
    const TBytes N = WrapperState(NoFile, false, false, "");
    EXPECT_EQ(ChunkIDs(N), (std::vector<int32_t>{2, 50, 54}));
    // The tail is the 12-byte header plus 260 characters; the file name chunk ends the stream, as
    // there is no path, vendor or preset.
    EXPECT_EQ(TBytes(N.end() - 272, N.end()), Chunk(54, Ascii(std::string(260, 'n'))));

    TPluginIdentity LongPath = VstIdentity(1);
    LongPath.FileName = "/" + std::string(299, 'p') + ".so";
    const TBytes L = WrapperState(LongPath, false, false, "");
    // The path is cut from the end, so the leading slash takes one of the 260 places and the
    // extension is lost.
    EXPECT_EQ(TBytes(L.end() - 272, L.end()), Chunk(55, Ascii("/" + std::string(259, 'p'))));
}
