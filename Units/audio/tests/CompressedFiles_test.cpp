// Ogg Vorbis, FLAC, WavPack and MP3 files against the independent command-line codecs.
#include <malloc.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "CodecTestFiles.h"
#include "testing/ScopedOverride.h"
#include "Units/audio/ID3v2.h"
#include "Units/audio/MP3Files.h"
#include "Units/audio/OggFiles.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/audio/WAVWriter.h"
#include "Units/audio/WavPackDLL.h"
#include "Units/audio/WavPackFiles.h"
#include "platform/lame/LameEnc.h"
#include "platform/oggio/Oggio.h"
#include "platform/vcl/Classes.h"
#include "platform/win/CodePage.h"

using namespace vntest;

namespace {

// Made on first use and shared by the tests: 40000 stereo frames, so 80000 values or 160000 bytes.
const std::vector<int16_t>& Tone() {
    static const std::vector<int16_t> T = TestTone(2, 40000, 44100);
    return T;
}

float At(const TWAVSample& S, int32_t Frame, int Channel) { return S.GetSampleAt(Frame, Channel); }

// SNR in dB of a decoded signal against the reference, at the best alignment within MaxShift.
double BestSNR(const std::vector<int16_t>& Ref, const std::vector<int16_t>& Got, int Channels, int MaxShift) {
    // Stays the result when no frame was compared or the reference is silent there, so a check
    // against a minimum fails.
    double Best = -100;
    for (int Shift = 0; Shift <= MaxShift; ++Shift) {
        double Signal = 0, Noise = 0;
        // Shifting uses up frames at the end of Got. The inner min keeps the unsigned subtraction
        // from wrapping when Shift exceeds Got's length; 40000 frames at a shift of 500 leave
        // 39500 to compare.
        size_t Frames = std::min(Ref.size() / Channels, Got.size() / Channels - std::min<size_t>(Got.size() / Channels, Shift));
        // The first and last 2000 frames are left out of the measure. Adding on the left side, not
        // subtracting on the right, keeps short signals from wrapping.
        for (size_t i = 2000; i + 2000 < Frames; ++i)
            for (int c = 0; c < Channels; ++c) {
                // Got alone is shifted, so a delay added by a codec is found, but a signal that
                // comes early is not.
                double r = Ref[i * Channels + c], g = Got[(i + Shift) * Channels + c];
                Signal += r * r;
                Noise += (r - g) * (r - g);
            }
        // The floor on Noise keeps an exact match from dividing by zero.
        if (Signal > 0) Best = std::max(Best, 10 * std::log10(Signal / std::max(Noise, 1e-9)));
    }
    return Best;
}

// Writes a damaged copy of From: either its first third, or the whole length with 40 single-bit
// flips. The generator is seeded, so a given Seed damages a given file in the same way on each
// run. From must not be empty, because the flip positions are taken modulo its size.
void Damage(const std::string& From, const std::string& To, bool Truncate, uint32_t Seed) {
    auto B = ReadBytes(From);
    if (Truncate) B.resize(B.size() / 3);
    else {
        std::mt19937 Random(Seed);
        for (int i = 0; i < 40; ++i) B[Random() % B.size()] ^= uint8_t(1 << (Random() % 8));
    }
    WriteBytes(To, B);
}

// Stereo WAV with fewer valid bits than its container: the values fill the container from the
// top, as WAV keeps them.
std::vector<int32_t> WriteWavValidBits(const std::string& File, int ValidBits, int ContainerBits) {
    const int Bytes = ContainerBits / 8, Frames = 3000;
    std::vector<int32_t> Values;
    std::vector<uint8_t> Data;
    for (int i = 0; i < Frames * 2; ++i) {
        // The sine is rounded to the valid bits first and then moved up, which leaves the low bits
        // zero. For 12 bits in 16 the peak is about 0.7 * 2048 = 1434, stored as 1434 * 16 =
        // 22944.
        const int32_t v = int32_t(std::lround(std::sin(i * 0.013) * 0.7 * (1 << (ValidBits - 1))))
                          * (1 << (ContainerBits - ValidBits));
        Values.push_back(v);
        // Low byte first; for a 24-bit container the top byte of v, which repeats the sign, is
        // left out.
        for (int b = 0; b < Bytes; ++b) Data.push_back(uint8_t(uint32_t(v) >> (8 * b)));
    }
    std::vector<uint8_t> B;
    auto Put = [&](uint32_t v, int n) { for (int i = 0; i < n; ++i) B.push_back(uint8_t(v >> (8 * i))); };
    // The headers take 12 + 48 + 8 = 68 bytes; the RIFF size leaves out its own id and size field,
    // hence 60.
    B.insert(B.end(), {'R', 'I', 'F', 'F'}); Put(uint32_t(60 + Data.size()), 4);
    B.insert(B.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}); Put(40, 4);
    // Format tag 0xFFFE is the extensible WAV format, the one that can state valid bits apart from
    // the container size. Its 22 extra bytes are the valid bits, the speaker mask (3 is front left
    // and right) and the 16-byte format GUID.
    Put(0xFFFE, 2); Put(2, 2); Put(44100, 4); Put(44100 * 2 * Bytes, 4); Put(2 * Bytes, 2);
    Put(uint32_t(ContainerBits), 2); Put(22, 2); Put(uint32_t(ValidBits), 2); Put(3, 4);
    B.insert(B.end(), {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}); // PCM
    B.insert(B.end(), {'d', 'a', 't', 'a'}); Put(uint32_t(Data.size()), 4);
    B.insert(B.end(), Data.begin(), Data.end());
    WriteBytes(File, B);
    return Values;
}

} // namespace

TEST(OggFiles, FLACLoadsExactlyWithTitleAndComment) {
    VN_REQUIRE_TOOLS("flac");
    TTempFolder T;
    WriteWav16(T.Path("in.wav"), 2, 44100, Tone());
    ASSERT_TRUE(RunTool("flac -s -f -T TITLE=Tone -T COMMENT=Made -o " + T.Path("a.flac") + " " + T.Path("in.wav")));
    TWAVSample S;
    ASSERT_EQ(LoadOggFile(T.Path16("a.flac"), S), 0);
    EXPECT_EQ(S.FNumChans, 2);
    EXPECT_EQ(S.FFormat, WF_32F);
    EXPECT_EQ(S.FSmpRate, 44100);
    ASSERT_EQ(S.Length, 40000);
    // A float holds every 16-bit value divided by 32768 exactly, so lossless data is compared for
    // equality, not nearness. The step of 97 frames samples the whole length without checking each
    // frame.
    for (int32_t i = 0; i < S.Length; i += 97)
        for (int c = 0; c < 2; ++c) ASSERT_EQ(At(S, i, c), Tone()[size_t(i) * 2 + c] / 32768.0f) << i;
    EXPECT_EQ(S.Title, u"Tone");
    EXPECT_EQ(S.Comments, u"Made");
    EXPECT_EQ(S.SampleFileName, T.Path16("a.flac"));

    // Encoded through a pipe, a stream does not say its length; it loads whole all the same.
    std::vector<uint8_t> Raw(Tone().size() * 2);
    // Copies the values in the machine's byte order, which has to be little-endian to match the
    // option given to the tool below.
    std::memcpy(Raw.data(), Tone().data(), Raw.size());
    WriteBytes(T.Path("in.raw"), Raw);
    ASSERT_TRUE(RunTool("flac -s --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 "
                        "--sample-rate=44100 -c - < " + T.Path("in.raw") + " > " + T.Path("piped.flac") + " 2>/dev/null"));
    TWAVSample P;
    ASSERT_EQ(LoadOggFile(T.Path16("piped.flac"), P), 0);
    ASSERT_EQ(P.Length, 40000);
    for (int32_t i = 0; i < P.Length; i += 97)
        for (int c = 0; c < 2; ++c) ASSERT_EQ(At(P, i, c), Tone()[size_t(i) * 2 + c] / 32768.0f) << i;
}

TEST(OggFiles, MonoVorbisLoadsLikeTheToolDecodesIt) {
    VN_REQUIRE_TOOLS("oggenc", "oggdec");
    TTempFolder T;
    WriteWav16(T.Path("in.wav"), 1, 44100, TestTone(1, 1000, 44100));
    ASSERT_TRUE(RunTool("oggenc -Q -t Title -c COMMENT=Note -o " + T.Path("m.ogg") + " " + T.Path("in.wav")));
    ASSERT_TRUE(RunTool("oggdec -Q -o " + T.Path("m.wav") + " " + T.Path("m.ogg")));
    auto Want = ReadWav16(T.Path("m.wav"));
    TWAVSample S;
    ASSERT_EQ(LoadOggFile(T.Path16("m.ogg"), S), 0);
    EXPECT_EQ(S.FNumChans, 1);
    EXPECT_EQ(S.FFormat, WF_32F);
    EXPECT_EQ(S.FSmpRate, 44100);
    ASSERT_EQ(size_t(S.Length), Want.size());
    EXPECT_EQ(S.Length, 1000);
    // The tool rounds its output to 16 bits while the loader keeps floats, so the two may differ
    // by about one 16-bit step.
    for (int32_t i = 0; i < S.Length; ++i) ASSERT_NEAR(At(S, i, 0) * 32768.0f, Want[size_t(i)], 1.01f) << i;
    EXPECT_EQ(S.Title, u"Title");
    EXPECT_EQ(S.Comments, u"Note");
}

TEST(OggFiles, ChainedVorbisStreamsLoadFromTheirFirstLink) {
    VN_REQUIRE_TOOLS("oggenc", "oggdec");
    TTempFolder T;
    std::vector<int16_t> Want;
    std::vector<uint8_t> Chain;
    for (int Link = 0; Link < 2; ++Link) {
        const std::string Name = T.Path("link" + std::to_string(Link));
        // The links differ in length, 30000 and 37000 frames, so a loader that stops after one
        // link or repeats it fails the length check.
        WriteWav16(Name + ".wav", 2, 44100, TestTone(2, 30000 + 7000 * Link, 44100));
        // Each link gets its own serial number, 1 and 2, as Ogg uses it to tell the logical
        // streams of one file apart.
        ASSERT_TRUE(RunTool("oggenc -Q -s " + std::to_string(Link + 1) + " -o " + Name + ".ogg " + Name + ".wav"));
        ASSERT_TRUE(RunTool("oggdec -Q -o " + Name + ".dec.wav " + Name + ".ogg"));
        const auto Decoded = ReadWav16(Name + ".dec.wav");
        // The links are decoded one by one and joined, which gives the reference for the chained
        // file.
        Want.insert(Want.end(), Decoded.begin(), Decoded.end());
        const auto Bytes = ReadBytes(Name + ".ogg");
        Chain.insert(Chain.end(), Bytes.begin(), Bytes.end());
    }
    WriteBytes(T.Path("chain.ogg"), Chain);
    TWAVSample S;
    ASSERT_EQ(LoadOggFile(T.Path16("chain.ogg"), S), 0);
    ASSERT_EQ(size_t(S.Length) * 2, Want.size());
    for (int32_t i = 0; i < S.Length; i += 13)
        for (int c = 0; c < 2; ++c) ASSERT_NEAR(At(S, i, c) * 32768.0f, Want[size_t(i) * 2 + c], 1.01f) << i;
}

TEST(OggFiles, SixChannelsAndDamagedFilesFail) {
    VN_REQUIRE_TOOLS("flac", "oggenc");
    TTempFolder T;
    WriteWav16(T.Path("six.wav"), 6, 22050, TestTone(6, 3000, 22050));
    ASSERT_TRUE(RunTool("flac -s -f --channel-map=none -o " + T.Path("six.flac") + " " + T.Path("six.wav")));
    TWAVSample S;
    // Code 3 is the answer to too many channels here; the WavPack loader, in contrast, reduces six
    // channels to two.
    EXPECT_EQ(LoadOggFile(T.Path16("six.flac"), S), 3);
    EXPECT_TRUE(S.IsEmpty());

    WriteWav16(T.Path("in.wav"), 2, 44100, Tone());
    ASSERT_TRUE(RunTool("flac -s -f -o " + T.Path("a.flac") + " " + T.Path("in.wav")));
    ASSERT_TRUE(RunTool("oggenc -Q -o " + T.Path("a.ogg") + " " + T.Path("in.wav")));
    for (const char* Name : {"a.flac", "a.ogg"})
        for (int Kind = 0; Kind < 4; ++Kind) {
            // Kind 0 truncates the file; kinds 1 to 3 flip bits with the kind as seed. Which error
            // comes back depends on where the damage lands, so the checks ask for a nonzero result
            // and an empty sample.
            Damage(T.Path(Name), T.Path("bad"), Kind == 0, uint32_t(Kind));
            TWAVSample D;
            EXPECT_NE(LoadOggFile(T.Path16("bad"), D), 0) << Name << " " << Kind;
            EXPECT_TRUE(D.IsEmpty()) << Name << " " << Kind;
        }
    EXPECT_NE(LoadOggFile(T.Path16("missing.ogg"), S), 0);
}

// Declared weak so that the program links without a sanitizer runtime; the address is then null,
// which AllocatedBytes tests before calling.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace {

// Heap bytes in use now. A sanitizer replaces malloc, so its own counter is asked first. Otherwise
// glibc's figures for the arena (uordblks) and for blocks mapped on their own (hblkhd) are added,
// since large buffers show up in the second one.
size_t AllocatedBytes() {
    if (__sanitizer_get_current_allocated_bytes)
        return __sanitizer_get_current_allocated_bytes();
    const struct mallinfo2 M = mallinfo2();
    return M.uordblks + M.hblkhd;
}

// Ogg pages carry a CRC over the page with its own field zero.
void SetOggPageCRC(std::vector<uint8_t>& B, size_t Page, size_t Length) {
    // The four checksum bytes start at offset 22 of the page and must be zero while the sum is
    // taken.
    for (int i = 0; i < 4; ++i) B[Page + 22 + i] = 0;
    uint32_t CRC = 0;
    for (size_t i = Page; i < Page + Length; ++i) {
        CRC ^= uint32_t(B[i]) << 24;
        // Most significant bit first, starting from zero and with no final inversion, so the
        // common reflected CRC-32 routines would give another value.
        for (int k = 0; k < 8; ++k) CRC = CRC & 0x80000000u ? CRC << 1 ^ 0x04C11DB7u : CRC << 1;
    }
    for (int i = 0; i < 4; ++i) B[Page + 22 + i] = uint8_t(CRC >> (8 * i));
}

// Records how far heap use rises above its level at construction, so it has to be constructed just
// before the call to be measured. Progress gets the object through the User pointer and looks at
// the heap at each callback; a buffer taken and freed between two callbacks is not seen.
struct TPeak {
    size_t Before = AllocatedBytes(), Peak = 0;
    static void Progress(void* User, int64_t, int64_t) {
        auto& P = *static_cast<TPeak*>(User);
        // The min makes the difference zero, not a huge unsigned number, when the heap is below
        // its starting level.
        P.Peak = std::max(P.Peak, AllocatedBytes() - std::min(AllocatedBytes(), P.Before));
    }
};

} // namespace

// A damaged length field must not make the loader reserve what the file cannot hold.
TEST(OggFiles, ClaimedLengthsBeyondTheFileReserveLittle) {
    TTempFolder T;
    // Long enough for Vorbis to need several audio pages: the length comes from the last one.
    TWAVSample S(1, WF_16I, 200000, false);
    for (int32_t i = 0; i < 200000; ++i) S.Frames16I()[i] = int16_t(std::sin(i * 0.03) * 8000);
    ASSERT_EQ(SaveSampleAsFLAC(S, T.Path16("a.flac"), 16, 5), 0);
    ASSERT_EQ(SaveSampleAsOggOrFLAC(S, T.Path16("a.ogg"), 0.3f), 0);

    auto Flac = ReadBytes(T.Path("a.flac"));
    ASSERT_EQ(std::memcmp(Flac.data(), "fLaC", 4), 0);
    // STREAMINFO starts at byte 8, after the "fLaC" mark and a four-byte block header. The low
    // half of its byte 13 and bytes 14 to 17 hold the frame count; the OR leaves the high half
    // alone, because it belongs to the bit depth.
    Flac[8 + 13] |= 0x0F; // STREAMINFO total_samples: all 36 bits set
    for (int i = 14; i < 18; ++i) Flac[8 + i] = 0xFF;
    WriteBytes(T.Path("huge.flac"), Flac);

    auto Ogg = ReadBytes(T.Path("a.ogg"));
    size_t Page = 0, Last = 0, LastLength = 0;
    // Walks from page to page. A page is a 27-byte header whose last byte counts the segments, a
    // table with one length byte per segment, and the segments themselves. Two segments of 255 and
    // 10 bytes give 27 + 2 + 265 = 294.
    while (Page + 27 <= Ogg.size() && std::memcmp(&Ogg[Page], "OggS", 4) == 0) {
        size_t Length = 27 + Ogg[Page + 26];
        for (int k = 0; k < Ogg[Page + 26]; ++k) Length += Ogg[Page + 27 + k];
        Last = Page;
        LastLength = Length;
        Page += Length;
    }
    // Ending exactly at the file's end shows that the walk never lost the page structure and that
    // Last is the real last page.
    ASSERT_EQ(Page, Ogg.size());
    for (int i = 0; i < 8; ++i) Ogg[Last + 6 + i] = i == 5 ? 0x10 : 0; // granule 2^44
    // The granule position is covered by the page checksum; with the old one a reader would
    // discard the page as damaged and never see the huge length.
    SetOggPageCRC(Ogg, Last, LastLength);
    WriteBytes(T.Path("huge.ogg"), Ogg);

    for (const char* Name : {"huge.flac", "huge.ogg"}) {
        TOggioLoadInfo Info{};
        TPeak Peak;
        // Called below LoadOggFile first, because this level takes the progress callback that
        // measures the memory.
        const int32_t Result = OggioLoadFile(T.Path(Name).c_str(), &Info, &TPeak::Progress, &Peak);
        EXPECT_EQ(Result, OGGIO_DecodeError) << Name; // the frames promised are not there
        // A peak above zero shows that the callback ran while memory was held; without it the
        // upper bound below could pass with nothing measured.
        EXPECT_GT(Peak.Peak, 0u) << Name;
        // The limit is 64 MiB. The FLAC header claims 2^36 - 1 frames, which even at two bytes a
        // frame would take 128 GiB.
        EXPECT_LT(Peak.Peak, size_t(64) << 20) << Name << " of " << ReadBytes(T.Path(Name)).size() << " bytes";
        OggioFreeInfo(&Info);
        TWAVSample D;
        EXPECT_NE(LoadOggFile(T.Path16(Name), D), 0) << Name;
        EXPECT_TRUE(D.IsEmpty()) << Name;
    }
}

TEST(OggFiles, SavedFilesDecodeWithTheTools) {
    VN_REQUIRE_TOOLS("flac", "oggdec", "sox", "vorbiscomment");
    TTempFolder T;
    TWAVSample S(2, WF_16I, 40000, false);
    // Tone has as many values as the sample holds, 40000 frames of two channels, so the copy fills
    // it.
    std::memcpy(S.WAVP, Tone().data(), Tone().size() * 2);
    S.Title = u"Saved";
    // The extension decides the container, in any letter case; other extensions take the default.
    ASSERT_EQ(SaveSampleAsOggOrFLAC(S, T.Path16("x.FLAC"), 5), 0);
    ASSERT_EQ(SaveSampleAsFLAC(S, T.Path16("y.wav"), 16, 5), 0);
    SetWAVInfoDefaults("", "", "Velvona test"); // the software text WAV files carry
    ASSERT_EQ(SaveSampleAsOggOrFLAC(S, T.Path16("z.wav"), 0.5f), 0);
    // The defaults are shared by the whole program, so they are cleared again before the later
    // saves and tests.
    SetWAVInfoDefaults("", "", "");
    // Without a depth FLAC keeps 24 bits; sox reads both back to 16 bits.
    for (const char* Name : {"x.FLAC", "y.wav"}) {
        ASSERT_TRUE(RunTool("flac -s -d -f -o " + T.Path("d24.wav") + " " + T.Path(Name))) << Name;
        // -D turns sox's dither off; with it, noise would be added on the way down to 16 bits and
        // the exact comparison would fail.
        ASSERT_TRUE(RunTool("sox -q -D " + T.Path("d24.wav") + " -b 16 " + T.Path("d.wav"))) << Name;
        auto Got = ReadWav16(T.Path("d.wav"));
        EXPECT_EQ(Got, Tone()) << Name;
    }
    // z.wav holds Ogg Vorbis despite its name, just as y.wav above holds FLAC.
    ASSERT_TRUE(RunTool("oggdec -Q -o " + T.Path("z.dec.wav") + " " + T.Path("z.wav")));
    auto Got = ReadWav16(T.Path("z.dec.wav"));
    EXPECT_EQ(Got.size(), Tone().size());
    const std::string Comments = ToolOutput("vorbiscomment -l " + T.Path("z.wav"), true);
    EXPECT_NE(Comments.find("TITLE=Saved"), std::string::npos) << Comments;
    EXPECT_NE(Comments.find("ENCODER=Velvona test"), std::string::npos) << Comments;
    // No shift is allowed, so the decoded signal must line up with the original frame for frame.
    // 20 dB means the noise has at most a hundredth of the signal's power.
    EXPECT_GE(BestSNR(Tone(), Got, 2, 0), 20);
    TWAVSample Back;
    ASSERT_EQ(LoadOggFile(T.Path16("x.FLAC"), Back), 0);
    EXPECT_EQ(Back.Title, u"Saved");

    // Saving over a file replaces it whole and leaves nothing beside it.
    const auto Files = [&] { return std::distance(std::filesystem::directory_iterator(T.Folder), {}); };
    // Counted rather than listed: a temporary file left in the folder would raise the number.
    const auto Before = Files();
    ASSERT_EQ(SaveSampleAsOggOrFLAC(S, T.Path16("z.wav"), 0.2f), 0);
    EXPECT_EQ(Files(), Before);
    ASSERT_EQ(LoadOggFile(T.Path16("z.wav"), Back), 0);
    EXPECT_EQ(Back.Length, S.Length);
    // A save the codec refuses keeps the old file as it was.
    const auto Old = ReadBytes(T.Path("z.wav"));
    // A sample rate of zero is what makes the codec refuse the next save.
    S.FSmpRate = 0;
    EXPECT_EQ(SaveSampleAsOggOrFLAC(S, T.Path16("z.wav"), 0.2f), 5);
    EXPECT_EQ(ReadBytes(T.Path("z.wav")), Old);
    EXPECT_EQ(Files(), Before);

    TWAVSample Wide(2, WF_16I, 10, false);
    // Changes the channel count alone; the buffer is still the one made for two channels, and the
    // save must answer with an error.
    Wide.FNumChans = 3;
    EXPECT_EQ(SaveSampleAsOggOrFLAC(Wide, T.Path16("w.ogg"), 0.5f), 5);
    EXPECT_EQ(SaveSampleAsFLAC(S, T.Path16("nofolder/w.flac"), 16, 5), 5);
}

TEST(WavPackFiles, LoadsLikeTheToolAtEachDepth) {
    VN_REQUIRE_TOOLS("wavpack", "sox");
    TTempFolder T;
    WriteWav16(T.Path("in.wav"), 2, 44100, Tone());
    struct Case { const char* Bits; TWAVFormat Format; float Scale; };
    // Scale turns the integer at the file's own depth into the loaded level. An 8-bit value of 64
    // becomes 64 * 256 / 32768 = 0.5, as 8-bit files load into the upper half of 16-bit values.
    for (const Case& c : {Case{"8", WF_16I, 256.0f / 32768}, Case{"16", WF_16I, 1.0f / 32768},
                          Case{"24", WF_32F, 1.0f / 8388608}}) {
        std::string Wav = T.Path(std::string("b") + c.Bits + ".wav"), Wv = T.Path(std::string("b") + c.Bits + ".wv");
        ASSERT_TRUE(RunTool("sox -q " + T.Path("in.wav") + " -b " + c.Bits + " " + Wav));
        ASSERT_TRUE(RunTool("wavpack -q -y -o " + Wv + " " + Wav + " 2>/dev/null"));
        ASSERT_TRUE(RunTool("sox -q " + Wav + " -t s32 " + Wav + ".raw"));
        auto Raw = ReadBytes(Wav + ".raw");
        TWAVSample S;
        ASSERT_EQ(LoadWavPackFile(S, Utf8ToUtf16(Wv)), 0) << c.Bits;
        EXPECT_EQ(S.FFormat, c.Format);
        // The raw reference has eight bytes a frame: two channels of four bytes.
        ASSERT_EQ(size_t(S.Length) * 8, Raw.size());
        // sox puts the value at the top of its 32 bits, so shifting right by 24, 16 or 8 gets the
        // 8-, 16- or 24-bit value back with its sign.
        int Shift = 32 - std::atoi(c.Bits);
        for (int32_t i = 0; i < S.Length; i += 31)
            for (int ch = 0; ch < 2; ++ch) {
                int32_t v;
                std::memcpy(&v, &Raw[(size_t(i) * 2 + ch) * 4], 4);
                ASSERT_EQ(At(S, i, ch), float(v >> Shift) * c.Scale) << c.Bits << " " << i;
            }
    }
}

TEST(WavPackFiles, BitsShortOfTheirContainerKeepTheirLevel) {
    VN_REQUIRE_TOOLS("wavpack");
    TTempFolder T;
    struct Case { int Valid, Container; TWAVFormat Format; };
    // The container decides the format and the level, not the valid bits: 20 in 24 loads as float,
    // 12 in 16 as 16-bit. A stored 16384 in the second case has to read as 16384 / 32768 = 0.5;
    // divided by the 12-bit range of 2048 it would be 8.
    for (const Case& c : {Case{20, 24, WF_32F}, Case{12, 16, WF_16I}}) {
        const std::string Name = T.Path("v" + std::to_string(c.Valid));
        const std::vector<int32_t> Values = WriteWavValidBits(Name + ".wav", c.Valid, c.Container);
        ASSERT_TRUE(RunTool("wavpack -q -y -o " + Name + ".wv " + Name + ".wav 2>/dev/null"));
        TWAVSample S;
        ASSERT_EQ(LoadWavPackFile(S, Utf8ToUtf16(Name + ".wv")), 0) << c.Valid;
        EXPECT_EQ(S.FFormat, c.Format) << c.Valid;
        ASSERT_EQ(size_t(S.Length) * 2, Values.size()) << c.Valid;
        for (int32_t i = 0; i < S.Length; i += 7)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ(At(S, i, ch), float(Values[size_t(i) * 2 + ch]) / float(1 << (c.Container - 1)))
                    << c.Valid << " " << i;
    }
}

TEST(WavPackFiles, SixChannelsReduceToTwoAndTheLimitStopsBetweenBlocks) {
    VN_REQUIRE_TOOLS("wavpack");
    TTempFolder T;
    const std::vector<int16_t> Six = TestTone(6, 100000, 44100);
    WriteWav16(T.Path("six.wav"), 6, 44100, Six);
    ASSERT_TRUE(RunTool("wavpack -q -y -o " + T.Path("six.wv") + " " + T.Path("six.wav") + " 2>/dev/null"));
    TWAVSample S;
    ASSERT_EQ(LoadWavPackFile(S, T.Path16("six.wv")), 0);
    EXPECT_EQ(S.FNumChans, 2);
    ASSERT_EQ(S.Length, 100000);
    // The expected values are the first two of the six channels, unchanged, so the reduction drops
    // the others and does not mix them in.
    for (int32_t i = 0; i < S.Length; i += 101)
        for (int c = 0; c < 2; ++c) ASSERT_EQ(At(S, i, c), Six[size_t(i) * 6 + c] / 32768.0f) << i;
    // One second of a longer file: the first block of 65536 frames is kept whole.
    const vntest::TScopedOverride Limit(MaxLoadSeconds, 1.0f);
    EXPECT_EQ(LoadWavPackFile(S, T.Path16("six.wv")), 0);
    // One second is 44100 frames, reached inside the first block; the limit therefore leaves out
    // the 34464 frames after that block.
    EXPECT_EQ(S.Length, 65536);
}

TEST(WavPackFiles, SavedFilesUnpackExactlyAndDamageFails) {
    VN_REQUIRE_TOOLS("wvunpack");
    TTempFolder T;
    // 65536 frames: the last unpack call returns nothing.
    std::vector<int16_t> Values = TestTone(2, 65536, 44100);
    TWAVSample S(2, WF_16I, 65536, false);
    std::memcpy(S.WAVP, Values.data(), Values.size() * 2);
    ASSERT_EQ(SaveSampleAsWavPack(S, T.Path16("s.wv"), 0), 0);
    ASSERT_TRUE(RunTool("wvunpack -q -y -o " + T.Path("s.wav") + " " + T.Path("s.wv") + " 2>/dev/null"));
    // Quality 0 is lossless, so the tool has to give back each value exactly.
    EXPECT_EQ(ReadWav16(T.Path("s.wav")), Values);
    TWAVSample Back;
    ASSERT_EQ(LoadWavPackFile(Back, T.Path16("s.wv")), 0);
    ASSERT_EQ(Back.Length, 65536);
    EXPECT_EQ(std::memcmp(Back.WAVP, Values.data(), Values.size() * 2), 0);
    // Lossless very-high and the hybrid modes, as the files say.
    struct Mode { int32_t Quality; TwvModeFlags Has, HasNot; };
    for (const Mode& m : {Mode{0, wvmfLossless | wvmfVeryHigh, wvmfHybrid}, Mode{-3, wvmfHybrid, wvmfLossless},
                          Mode{256, wvmfHybrid, wvmfLossless}}) {
        ASSERT_EQ(SaveSampleAsWavPack(S, T.Path16("h.wv"), m.Quality), 0) << m.Quality;
        FILE* F = std::fopen(T.Path("h.wv").c_str(), "rb");
        // The decoder is a temporary that is gone at the end of this statement, before the file it
        // reads from is closed.
        const TwvModeFlags Got = TWavpackDecoder(F, nullptr, 0, 0).GetMode();
        std::fclose(F);
        // Masking with both sets and comparing with Has checks two things at once: the flags in
        // Has are set and those in HasNot are clear.
        EXPECT_EQ(Got & (m.Has | m.HasNot), m.Has) << m.Quality;
        TWAVSample H;
        ASSERT_EQ(LoadWavPackFile(H, T.Path16("h.wv")), 0) << m.Quality;
        EXPECT_EQ(H.Length, 65536);
    }
    for (int Kind = 0; Kind < 4; ++Kind) {
        Damage(T.Path("s.wv"), T.Path("bad.wv"), Kind == 0, uint32_t(Kind));
        TWAVSample D;
        // Truncated or with flipped bits, the file must give code 3 each time, and no partly
        // decoded audio may stay in the sample.
        EXPECT_EQ(LoadWavPackFile(D, T.Path16("bad.wv")), 3) << Kind;
        EXPECT_TRUE(D.IsEmpty()) << Kind;
    }
    WriteBytes(T.Path("junk.wv"), std::vector<uint8_t>(100, 7));
    EXPECT_NE(LoadWavPackFile(Back, T.Path16("junk.wv")), 0);
    // Back still held the 65536 frames of the earlier load; a failed load empties it instead of
    // leaving the old audio.
    EXPECT_TRUE(Back.IsEmpty());
    // A failed save keeps what was there.
    EXPECT_EQ(SaveSampleAsWavPack(S, T.Path16("nofolder/x.wv"), 0), 5);
}

TEST(WavPackFiles, TheWAVImageIsTheWrapper) {
    VN_REQUIRE_TOOLS("wvunpack", "wavpack");
    TTempFolder T;
    // One 16-bit stereo sample and one float mono sample with an odd length.
    TWAVSample Int16(2, WF_16I, 40000, false), Float(1, WF_32F, 999, false);
    std::memcpy(Int16.WAVP, Tone().data(), Tone().size() * 2);
    // The peaks of 1.5 lie beyond full scale, so clipping on the way through the file would show.
    for (int32_t i = 0; i < Float.Length; ++i) Float.Frames32F()[i] = std::sin(i * 0.01f) * 1.5f;
    for (TWAVSample* S : {&Int16, &Float}) {
        S->Title = u"Wrapped";
        S->Comments = u"Chunks";
        S->Tempo = 126;
        S->AddRegion("hit", 100, 200);
        const std::string Name = S == &Int16 ? "i16" : "f32";
        ASSERT_EQ(SaveSampleAsWavPack(*S, T.Path16(Name + ".wv"), 0), 0) << Name;
        // The tool restores exactly the WAV file we would have written.
        TMemoryStream Image;
        // The last frame is given inclusively, hence Length - 1.
        WriteWAVToStream(*S, Image, 0, S->Length - 1, 0);
        const auto* p = static_cast<const uint8_t*>(Image.Memory());
        ASSERT_TRUE(RunTool("wvunpack -q -y -o " + T.Path(Name + ".wav") + " " + T.Path(Name + ".wv") + " 2>/dev/null"));
        EXPECT_EQ(ReadBytes(T.Path(Name + ".wav")), std::vector<uint8_t>(p, p + Image.GetSize())) << Name;
        // A file the tool packs from that WAV file loads with its chunks too.
        ASSERT_TRUE(RunTool("wavpack -q -y -o " + T.Path(Name + ".tool.wv") + " " + T.Path(Name + ".wav") + " 2>/dev/null"));
        // The first file was packed by our encoder, the second by the tool; both must bring back
        // the audio bit for bit and also title, comment, tempo and region.
        for (const std::string& File : {Name + ".wv", Name + ".tool.wv"}) {
            TWAVSample Back;
            ASSERT_EQ(LoadWavPackFile(Back, T.Path16(File)), 0) << File;
            EXPECT_EQ(Back.FFormat, S->FFormat) << File;
            EXPECT_EQ(Back.FNumChans, S->FNumChans) << File;
            ASSERT_EQ(Back.Length, S->Length) << File;
            EXPECT_EQ(std::memcmp(Back.WAVP, S->WAVP, size_t(S->GetSize())), 0) << File;
            EXPECT_EQ(Back.Title, u"Wrapped") << File;
            EXPECT_EQ(Back.Comments, u"Chunks") << File;
            EXPECT_EQ(Back.Tempo, 126) << File;
            ASSERT_EQ(Back.RegionCount(), 1) << File;
            EXPECT_EQ(Back.Regions[0].Name, "hit") << File;
            EXPECT_EQ(Back.Regions[0].SampleEnd, 200) << File;
        }
    }
}

TEST(WavPackFiles, BindingErrorsNameWhatIsMissing) {
    // The library is loaded once for the whole program, so an earlier test may have left it in. It
    // has to be out for the first message and is loaded again before the others.
    UnloadWavpackLibrary();
    // Runs Make and returns the text of the EWavpackException it throws, or an empty string if it
    // throws nothing. Other exceptions pass through and fail the test.
    auto Message = [](auto Make) {
        try {
            Make();
        } catch (const EWavpackException& E) {
            return E.Message;
        }
        return std::u16string();
    };
    EXPECT_EQ(Message([] { TWavpackDecoder D(stdin, nullptr, 0, 0); }),
              u"WavPack library \"WavpackDLL_x64.dll\" not loaded!");
    ASSERT_TRUE(LoadWavpackLibrary());
    EXPECT_EQ(Message([] { TWavpackEncoder E(nullptr, nullptr); }), u"AStream is nil!");
    TTempFolder T;
    WriteBytes(T.Path("junk.wv"), std::vector<uint8_t>(100, 7));
    FILE* Junk = std::fopen(T.Path("junk.wv").c_str(), "rb");
    // rfind with position 0 tests for a prefix. The rest of the message, after the quote, is not
    // compared.
    EXPECT_EQ(Message([&] { TWavpackDecoder D(Junk, nullptr, 0, 0); }).rfind(u"Unable to open WavPack-stream! Error: \"", 0), 0u);
    std::fclose(Junk);
}

// A write that fails part way (the file size limit stands in for a full disk) fails the save
// and leaves the old file as it was, with nothing beside it.
TEST(CompressedFiles, AFailedWriteKeepsTheOldFile) {
    TTempFolder T;
    TWAVSample S(2, WF_16I, 400000, false);
    auto* Values = S.Frames16I();
    // The second term adds steps that a codec can't predict easily. It needs 64 bits because
    // 799999 * 7919 is over six thousand million; the sum stays below 9000 + 2000 and fits in 16
    // bits.
    for (int32_t i = 0; i < 800000; ++i) Values[i] = int16_t(std::sin(i * 0.01) * 9000 + (int64_t(i) * 7919 % 2000));
    const std::vector<uint8_t> Old(100, 9);
    struct Case { const char* Name; int32_t (*Save)(TWAVSample&, const std::u16string&); };
    // Lambdas without captures convert to plain function pointers, which gives the four savers one
    // signature.
    const Case Cases[] = {
        {"a.ogg", [](TWAVSample& S, const std::u16string& F) { return SaveSampleAsOggOrFLAC(S, F, 0.3f); }},
        {"a.flac", [](TWAVSample& S, const std::u16string& F) { return SaveSampleAsFLAC(S, F, 16, 5); }},
        {"a.wv", [](TWAVSample& S, const std::u16string& F) { return SaveSampleAsWavPack(S, F, 0); }},
        {"a.mp3", [](TWAVSample& S, const std::u16string& F) { return SaveSampleAsMP3(S, F, 128); }}};
    for (const Case& c : Cases) {
        WriteBytes(T.Path(c.Name), Old);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error the saver can report, so this must come before the limit is
        // set.
        const auto OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Kept;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Kept), 0);
        rlimit Small = Kept;
        // Only the soft limit goes down; with the hard limit kept, the process may raise it again.
        // 20000 bytes are 1.25 seconds of MP3 at 128 kbit/s.
        Small.rlim_cur = 20000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Small), 0);
        const int32_t Result = c.Save(S, T.Path16(c.Name));
        // The limit holds for each file the process writes, so it is lifted before the checks and
        // before the next case writes its old file.
        setrlimit(RLIMIT_FSIZE, &Kept);
        std::signal(SIGXFSZ, OldHandler);
        EXPECT_EQ(Result, 5) << c.Name;
        EXPECT_EQ(ReadBytes(T.Path(c.Name)), Old) << c.Name;
    }
    // Four cases, four files: no save left a temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(T.Folder), {}), 4);
}

TEST(MP3Files, EncoderSettingsRecord) {
    // Puts a 32-bit field together from four bytes, low byte first, so the offset needs no
    // alignment.
    auto Get = [](const std::vector<uint8_t>& C, uint32_t Offset) {
        return int32_t(C[Offset] | C[Offset + 1] << 8 | C[Offset + 2] << 16 | uint32_t(C[Offset + 3]) << 24);
    };
    auto C = MakeLameConfig(44100, 1, 128, 128);
    ASSERT_EQ(C.size(), 331u);
    EXPECT_EQ(Get(C, BEC_Config), 256);
    // The size stored in the record is four bytes less than the whole 331.
    EXPECT_EQ(Get(C, BEC_StructSize), 327);
    EXPECT_EQ(Get(C, BEC_Mode), 3);
    EXPECT_EQ(Get(C, BEC_ReSampleRate), 44100);
    EXPECT_EQ(Get(C, BEC_Bitrate), 128);
    EXPECT_EQ(Get(C, BEC_EnableVBR), 0);
    // A true flag in this record is -1, all 32 bits set, and a false one is 0.
    EXPECT_EQ(Get(C, BEC_CRC), -1);
    // Out-of-range settings are pulled to what MPEG-1 Layer III offers: 400 kbit/s becomes 320 and
    // 22050 Hz rises to 32000, its lowest rate. Two channels give mode 1, where one channel gave
    // 3.
    C = MakeLameConfig(22050, 2, 400, 400);
    EXPECT_EQ(Get(C, BEC_Bitrate), 320);
    EXPECT_EQ(Get(C, BEC_Mode), 1);
    EXPECT_EQ(Get(C, BEC_ReSampleRate), 32000);
    // Here the rate comes down to 48000, the highest one. The two bitrates differ, and that turns
    // VBR on; equal ones above left it off.
    C = MakeLameConfig(96000, 2, 128, 256);
    EXPECT_EQ(Get(C, BEC_ReSampleRate), 48000);
    EXPECT_EQ(Get(C, BEC_EnableVBR), -1);
}

TEST(MP3Files, SavedFilesDecodeWithTheTool) {
    VN_REQUIRE_TOOLS("mpg123");
    TTempFolder T;
    TWAVSample S(2, WF_16I, 40000, false);
    std::memcpy(S.WAVP, Tone().data(), Tone().size() * 2);
    S.Title = u"Encoded";
    S.Tempo = 123.5;
    WriteBytes(T.Path("e.mp3"), std::vector<uint8_t>(5000, 1)); // replaced whole
    ASSERT_EQ(SaveSampleAsMP3(S, T.Path16("e.mp3"), 128), 0);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(T.Folder), {}), 1);
    // The first frame is audio, not a VBR header frame.
    const auto Bytes = ReadBytes(T.Path("e.mp3"));
    // Starts after the ID3v2 tag, whose size is read from its ten-byte header, and ends at byte
    // 2000 of the file, so the tag has to be shorter than that.
    const std::string First(Bytes.begin() + ID3v2TagSize(Bytes.data(), 10, int64_t(Bytes.size())), Bytes.begin() + 2000);
    EXPECT_EQ(First.substr(0, 2), "\xFF\xFA"); // MPEG 1 Layer III with CRC
    // "Xing" marks the header frame of a VBR file and "Info" that of a CBR file; neither may
    // appear.
    EXPECT_EQ(First.find("Xing"), std::string::npos);
    EXPECT_EQ(First.find("Info"), std::string::npos);
    ASSERT_TRUE(RunTool("mpg123 -q -w " + T.Path("e.wav") + " " + T.Path("e.mp3")));
    auto Got = ReadWav16(T.Path("e.wav"));
    // MP3 holds whole frames of 1152 samples and adds a delay, so the decoded file may be longer
    // than the 40000 frames put in, but not shorter.
    EXPECT_GE(Got.size(), Tone().size());
    // Trying shifts up to 3000 frames finds the codec's delay; without them the comparison would
    // measure the offset instead of the quality.
    EXPECT_GE(BestSNR(Tone(), Got, 2, 3000), 20);
    TID3v2 Tag;
    ASSERT_TRUE(Tag.ReadFromFile(T.Path16("e.mp3")));
    EXPECT_EQ(Tag.FTitle, "Encoded");
    EXPECT_EQ(Tag.FBPM, "123.5");
    EXPECT_EQ(Tag.FEncoder, "LAME");

    TWAVSample Wide(2, WF_16I, 10, false);
    Wide.FNumChans = 3;
    // The MP3 saver reports a wrong channel count as 3, where the Ogg saver gives 5; a file that
    // can't be created is 5 in both.
    EXPECT_EQ(SaveSampleAsMP3(Wide, T.Path16("w.mp3"), 128), 3);
    EXPECT_EQ(SaveSampleAsMP3(S, T.Path16("nofolder/w.mp3"), 128), 5);
}

TEST(MP3Files, NoMPEGAudioAndUnreadableFiles) {
    TTempFolder T;
    // An MPEG frame starts with a 0xFF byte, so 3000 bytes of 0x42 can't contain one.
    WriteBytes(T.Path("junk.mp3"), std::vector<uint8_t>(3000, 0x42));
    TWAVSample S;
    EXPECT_EQ(LoadMP3File(T.Path16("junk.mp3"), S), 1);
    EXPECT_TRUE(S.IsEmpty());
    // A file that can't be read gives 2, apart from the 1 for a readable file without MPEG audio.
    EXPECT_EQ(LoadMP3File(T.Path16("missing.mp3"), S), 2);
}
