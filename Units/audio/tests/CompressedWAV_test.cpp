// Compressed WAV files: loading what sox writes, saving in a chosen format, the encoder's loop
// hints, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CodecTestFiles.h"
#include "Units/audio/CompressedWAV.h"
#include "Units/audio/WAVWriter.h"
#include "platform/win/ByteOrder.h"
#include "testing/ProgressRecorder.h"
#include "testing/ScopedOverride.h"

using namespace vntest;

namespace {

// Want is interleaved, so value i belongs to frame i / channels and channel i % channels.
// Differences are taken on the -1..1 scale and multiplied back by 32768, so limits such as 250 or
// 2 are in 16-bit steps. Offset counts values, not frames, and moves only the frame index: 4 on a
// stereo sample compares with two frames later. The sample must hold all the frames Want covers,
// and an empty Want gives 0 / 0.
double RMSError(const std::vector<int16_t>& Want, const TWAVSample& S, size_t Offset = 0) {
    double Sum = 0;
    for (size_t i = 0; i < Want.size(); ++i) {
        const double d = Want[i] / 32768.0 - S.GetSampleAt(int32_t((i + Offset) / S.FNumChans), int32_t(i % S.FNumChans));
        Sum += d * d;
    }
    return std::sqrt(Sum / double(Want.size())) * 32768;
}

// What the audio editor copies into the sample it saves compressed.
constexpr TCopyFromFlags EditorCopy = ~(CF_SwapAudio | CF_CopyChanSettings);

// Offers the first format of this tag.
TACMFormatChooser PickTag(uint16_t Tag) {
    // The tag is the first little-endian 16-bit field of a wave format, so it can be read from the
    // raw bytes. With no match the answer is -1, which is no valid index.
    return [Tag](const std::string&, const std::vector<TWaveFormatBytes>& Formats, int32_t) {
        for (size_t i = 0; i < Formats.size(); ++i)
            if (GetLE16(Formats[i].data()) == Tag)
                return int32_t(i);
        return -1;
    };
}

// The chooser for one scope; the format the next dialog starts from is put back too.
struct TChooserScope {
    // The member below is initialised before this body runs, so the remembered format is saved
    // before any dialog can change it. On exit the destructor body clears the chooser first, then
    // the member puts the format back. The chooser becomes null, not its former value, so these
    // scopes must not be nested.
    explicit TChooserScope(TACMFormatChooser c) { ACMFormatChooser = std::move(c); }
    ~TChooserScope() { ACMFormatChooser = nullptr; }
    // Overrides the format with its own current value: nothing changes on entry, but whatever a
    // dialog stores during the scope is undone at its end.
    vntest::TScopedOverride<TWaveFormatBytes> Remembered{RememberedACMFormat(), RememberedACMFormat()};
};

// A sample of the tone at this rate.
void MakeTone(TWAVSample& S, int Channels, int Frames, int Rate, std::vector<int16_t>& Values) {
    Values = TestTone(Channels, Frames, Rate);
    S.SetFormat(TWAVNumChans(Channels), WF_16I);
    S.SetSmpRate(Rate, IP_None);
    // ASSERT_TRUE leaves only this helper when it fails; the calling test runs on, with the
    // failure recorded.
    ASSERT_TRUE(S.AllocWAVP(Frames, true));
    for (int i = 0; i < Frames * Channels; ++i)
        S.SetSampleAt(i / Channels, i % Channels, Values[size_t(i)] / 32768.0f);
}

} // namespace

TEST(CompressedWAV, SoxFilesLoadWithinTheirCodecsError) {
    VN_REQUIRE_TOOLS("sox");
    struct Case { const char* Name; const char* Encoding; int Channels, Rate; double MaxRMS; };
    // The last column is the codec's own loss in 16-bit steps, measured against the source tone.
    // GSM 6.10 gets ten times the limit of the law codecs because it models speech instead of
    // keeping the waveform.
    const Case Cases[] = {
        {"IMA ADPCM", "-e ima-adpcm", 2, 44100, 600}, {"MS ADPCM", "-e ms-adpcm", 2, 22050, 250},
        {"mu-law", "-e u-law", 1, 8000, 250}, {"A-law", "-e a-law", 2, 44100, 250},
        {"GSM 6.10", "-e gsm-full-rate", 1, 8000, 2500},
    };
    TTempFolder T;
    for (const Case& c : Cases) {
        const std::vector<int16_t> Tone = TestTone(c.Channels, c.Rate, c.Rate);
        WriteWav16(T.Path("src.wav"), c.Channels, c.Rate, Tone);
        ASSERT_TRUE(RunTool("sox " + T.Path("src.wav") + " " + c.Encoding + " " + T.Path("c.wav"))) << c.Name;
        // The tool's own decoding says how long the stream is.
        ASSERT_TRUE(RunTool("sox " + T.Path("c.wav") + " -e signed -b 16 " + T.Path("d.wav"))) << c.Name;
        const std::vector<int16_t> Tool = ReadWav16(T.Path("d.wav"));
        TWAVSample S;
        ASSERT_EQ(LoadWAVFile(S, T.Path16("c.wav")), 0) << c.Name;
        EXPECT_EQ(S.FNumChans, c.Channels) << c.Name;
        EXPECT_EQ(S.FSmpRate, c.Rate) << c.Name;
        EXPECT_EQ(S.FFormat, WF_16I) << c.Name;
        // Block codecs fill up their last block, so the lengths may differ by up to 2048 frames.
        // Both sides count values, hence the factor for channels.
        EXPECT_NEAR(double(S.Length) * c.Channels, double(Tool.size()), 2048.0 * c.Channels) << c.Name;
        // RMSError reads a frame for each tone value, so a shorter sample must stop the test here.
        ASSERT_GE(size_t(S.Length) * c.Channels, Tone.size()) << c.Name;
        EXPECT_LT(RMSError(Tone, S), c.MaxRMS) << c.Name;
        // Against the tool's decoding the codec's loss cancels out, and what is left is the
        // difference between two decoders: under 2 steps, where the line above allows hundreds.
        EXPECT_LT(RMSError(std::vector<int16_t>(Tool.begin(), Tool.begin() + ptrdiff_t(Tone.size())), S), 2) << c.Name;
    }
    // A float-only sample gets the codec's 16-bit PCM converted once more.
    const uint32_t Formats = AcceptedFormats;
    // AcceptedFormats has one bit per sample format. c.wav is still the file of the last case, GSM
    // 6.10 in mono at 8000 Hz, which is why the tone and the limit of 2500 below match that case.
    AcceptedFormats = 1u << WF_32F;
    TWAVSample F;
    const int32_t Result = LoadWAVFile(F, T.Path16("c.wav"));
    // Put back before the result is asserted: a failing ASSERT returns at once and would leave
    // later tests with float only.
    AcceptedFormats = Formats;
    ASSERT_EQ(Result, 0);
    EXPECT_EQ(F.FFormat, WF_32F);
    EXPECT_LT(RMSError(TestTone(1, 8000, 8000), F), 2500);
}

TEST(CompressedWAV, UnknownCodecsAndDamageFailWithoutACrash) {
    VN_REQUIRE_TOOLS("sox");
    TTempFolder T;
    WriteWav16(T.Path("src.wav"), 2, 22050, TestTone(2, 6000, 22050));
    ASSERT_TRUE(RunTool("sox " + T.Path("src.wav") + " -e ima-adpcm " + T.Path("c.wav")));
    const std::vector<uint8_t> Good = ReadBytes(T.Path("c.wav"));
    ASSERT_GT(Good.size(), 60u);
    // The RIFF header takes 12 bytes and the chunk header 8, so the format starts at 20. This also
    // confirms that the fmt chunk comes first, which the offsets patched below rely on: channels
    // at 20 + 2, block align at 20 + 12, samples per block at 20 + 18.
    ASSERT_EQ(GetLE16(&Good[20]), 0x11);
    TWAVSample S;
    // All images load into the same S, so a failed load must also clear what an earlier successful
    // one left there.
    auto Load = [&](const std::vector<uint8_t>& Bytes) {
        WriteBytes(T.Path("x.wav"), Bytes);
        const int32_t r = LoadWAVFile(S, T.Path16("x.wav"));
        if (r != 0) {
            EXPECT_TRUE(S.IsEmpty());
        }
        return r;
    };
    struct Case { const char* Name; size_t Offset; uint16_t Value; };
    // Each case spoils one field of an otherwise good file. A stereo IMA ADPCM block opens with 4
    // bytes per channel, 8 in all, so a block align of 3 cannot hold even the headers.
    const Case Broken[] = {
        {"unknown tag", 20, 0x1234}, {"no channels", 22, 0}, {"block align 0", 32, 0},
        {"block align below the headers", 32, 3}, {"samples per block 0", 38, 0},
    };
    for (const Case& c : Broken) {
        std::vector<uint8_t> b = Good;
        PutLE16(&b[c.Offset], c.Value);
        EXPECT_EQ(Load(b), WAVE_CannotConvert) << c.Name;
    }
    // Cut anywhere or with bits flipped: a result, never a crash.
    for (size_t Cut = 44; Cut < Good.size(); Cut += 97) {
        const int32_t r = Load(std::vector<uint8_t>(Good.begin(), Good.begin() + ptrdiff_t(Cut)));
        EXPECT_TRUE(r == 0 || r == WAVE_NotWAV || r == WAVE_CannotConvert) << Cut;
    }
    // 61 leaves 5 when divided by 8, so successive flips visit all eight bit positions: bit 0 of
    // byte 0, bit 5 of byte 7, bit 2 of byte 15 and so on.
    for (size_t Bit = 0; Bit < Good.size() * 8; Bit += 61) {
        std::vector<uint8_t> b = Good;
        b[Bit / 8] ^= uint8_t(1 << (Bit % 8));
        const int32_t r = Load(b);
        EXPECT_TRUE(r == 0 || r == WAVE_NotWAV || r == WAVE_CannotConvert) << Bit;
    }
}

TEST(CompressedWAV, LoadStopsAfterMaxLoadSecondsAndReportsProgress) {
    VN_REQUIRE_TOOLS("sox");
    TTempFolder T;
    WriteWav16(T.Path("src.wav"), 2, 44100, TestTone(2, 44100 * 6, 44100));
    ASSERT_TRUE(RunTool("sox " + T.Path("src.wav") + " -e ima-adpcm " + T.Path("c.wav")));
    {
        // The recorder lives only in this block, so the shortened load further down adds no calls
        // to it.
        vntest::TProgressRecorder Progress;
        TWAVSample Whole;
        ASSERT_EQ(LoadWAVFile(Whole, T.Path16("c.wav")), 0);
        EXPECT_GE(Whole.Length, 44100 * 6);
        // Six seconds are 264600 stereo frames at 4 bits a value, about 264600 bytes, which is a
        // little over four pieces.
        ASSERT_GE(Progress.Calls.size(), 3u); // one per 64 KB block
        EXPECT_EQ(Progress.Calls.back().Pos, Progress.Calls.back().Total);
    }
    // The limit is checked between blocks: a little more than a second, far less than six.
    const vntest::TScopedOverride Limit(MaxLoadSeconds, 1.0f);
    TWAVSample Short;
    ASSERT_EQ(LoadWAVFile(Short, T.Path16("c.wav")), 0);
    EXPECT_GE(Short.Length, 44100);
    // One 64 KB piece holds roughly 65000 frames, about 1.5 s, so even two pieces stay below this
    // bound.
    EXPECT_LT(Short.Length, 44100 * 3);
}

TEST(CompressedWAV, LoopHintSegments) {
    struct Case { const char* Name; int32_t LoopStart, LoopEnd; std::vector<int32_t> Markers; int32_t Length;
                  std::vector<TACMLoopSegment> Want; };
    // Read at 44100 Hz. A loop start at 1000 gives 662 frames before it, 2205 from it on and 662
    // after: 1000 - 662 = 338, length 3529. The loop end mirrors this: 100000 - 2205 - 662 =
    // 97133. With the end at 5000 the second segment starts at 2133, inside the first, so they
    // join as 338 to 5662. Markers get 220 frames on each side. Where the sample's edge cuts a
    // segment, the margin on that side becomes 0.
    const Case Cases[] = {
        {"long loop", 1000, 100000, {}, 200000, {{338, 3529, 662, 662}, {97133, 3529, 662, 662}}},
        {"short loop merges", 1000, 5000, {}, 200000, {{338, 5324, 662, 662}}},
        {"markers 100 apart", -1, 0, {10000, 10100}, 200000, {{9780, 540, 220, 220}}},
        {"cut at both ends", 100, 199800, {}, 200000, {{0, 3529 - 562, 0, 662}, {196933, 3067, 662, 0}}},
        {"marker at 0", -1, 0, {0}, 200000, {{0, 220, 0, 220}}},
    };
    for (const Case& c : Cases) {
        TWAVSample S(1, WF_16I, c.Length, true);
        S.ResetLoopRegion();
        // A negative start stands for no loop, so the marker cases see only their regions.
        if (c.LoopStart >= 0) {
            S.LoopRegion.SampleStart = c.LoopStart;
            S.LoopRegion.SampleEnd = c.LoopEnd;
        }
        for (int32_t m : c.Markers) {
            TWAVRegion R;
            R.SampleStart = m;
            S.Regions.push_back(R);
        }
        EXPECT_EQ(ACMLoopSegments(S, 44100), c.Want) << c.Name;
    }
}

TEST(CompressedWAV, CompressNeedsAChosenFormat) {
    TCompressedWAVSample S(2, WF_16I, 1000, true);
    EXPECT_FALSE(S.Compress());
    EXPECT_EQ(S.CompWAVP, nullptr);
    EXPECT_EQ(S.CompSize, 0u);
    // Without a chooser the dialog is cancelled and the format stays unset.
    EXPECT_FALSE(S.PromptFormatDialog(true));
    EXPECT_FALSE(S.Compress());
    EXPECT_EQ(S.GetWaveFormatEx()->WaveFormatEx.wFormatTag, WAVE_FORMAT_PCM);
}

TEST(CompressedWAV, SavedFilesDecodeWithTheToolAndKeepRegions) {
    VN_REQUIRE_TOOLS("sox");
    TTempFolder T;
    std::vector<int16_t> Tone;
    TWAVSample Edited;
    MakeTone(Edited, 2, 44100, 44100, Tone);
    Edited.AddRegion("hit", 11025, MaxInt);
    Edited.SetLoopPoints(4410, 22049);
    // IMA ADPCM, A-law and mu-law by their registered tags. Each round copies Edited afresh, so no
    // compressed data carries over from the tag before.
    for (uint16_t Tag : {0x11, 0x06, 0x07}) {
        TCompressedWAVSample C;
        C.CopyFrom(Edited, EditorCopy);
        TChooserScope Chooser(PickTag(Tag));
        // The order matters: the dialog sets the format, Compress encodes with it, and only then
        // is there compressed data to save.
        ASSERT_TRUE(C.PromptFormatDialog(true)) << Tag;
        EXPECT_EQ(GetLE16(RememberedACMFormat().data()), Tag); // the next dialog starts there
        ASSERT_TRUE(C.Compress()) << Tag;
        SaveWAVFile(C, T.Path16("c.wav"));
        ASSERT_TRUE(RunTool("sox " + T.Path("c.wav") + " -e signed -b 16 " + T.Path("d.wav"))) << Tag;
        const std::vector<int16_t> Tool = ReadWav16(T.Path("d.wav"));
        TWAVSample Back;
        ASSERT_EQ(LoadWAVFile(Back, T.Path16("c.wav")), 0) << Tag;
        EXPECT_EQ(GetLE16(&ReadBytes(T.Path("c.wav"))[20]), Tag);
        ASSERT_GE(Tool.size(), Tone.size()) << Tag;
        EXPECT_LT(RMSError(Tone, Back), 250) << Tag;
        EXPECT_LT(RMSError(std::vector<int16_t>(Tool.begin(), Tool.begin() + ptrdiff_t(Tone.size())), Back), 2) << Tag;
        // The loop comes back in LoopRegion and is not counted among the regions, so only "hit"
        // remains.
        ASSERT_EQ(Back.RegionCount(), 1) << Tag;
        EXPECT_EQ(Back.Regions[0].SampleStart, 11025) << Tag;
        EXPECT_EQ(Back.LoopRegion.SampleStart, 4410) << Tag;
        EXPECT_EQ(Back.LoopRegion.SampleEnd, 22049) << Tag;
    }
}

TEST(CompressedWAV, ACodecAtAnotherRateRescalesRegions) {
    TTempFolder T;
    std::vector<int16_t> Tone;
    TCompressedWAVSample C;
    MakeTone(C, 1, 44100, 44100, Tone);
    C.AddRegion("half", 22050, MaxInt);
    C.SetLoopPoints(4410, 22049);
    // Mono offers GSM 6.10, which runs at 8000 Hz; IMA ADPCM chosen for 22050 Hz.
    for (const auto& [Tag, Rate] : {std::pair<uint16_t, uint32_t>{0x11, 22050}, {0x31, 8000}}) {
        TCompressedWAVSample S;
        S.CopyFrom(C, EditorCopy);
        TChooserScope Chooser(PickTag(Tag));
        TWaveFormatExtensible Restriction;
        InitPCMWaveFormat(Restriction, Rate, 16, 1);
        // A PCM format serves as the restriction: it carries the wanted rate and channel count,
        // and the tag is left to the chooser.
        const TWaveFormatBytes R = WaveFormatToBytes(Restriction);
        ASSERT_EQ(ChooseACMFormat("Select compressed format", S.CompFormat, &R), 0u) << Tag;
        // The sample rate is the 32-bit field at byte 4 of the format. It must differ from the
        // sample's 44100 Hz, or nothing would be rescaled.
        ASSERT_EQ(GetLE32(&S.CompFormat[4]), Rate);
        ASSERT_TRUE(S.Compress()) << Tag;
        const double Scale = Rate / 44100.0;
        // Positions scale with the rate: 22050 becomes 11025 at 22050 Hz and 4000 at 8000 Hz.
        // Compress has already moved them in S, before anything is saved.
        EXPECT_EQ(S.Regions[0].SampleStart, std::lrint(22050 * Scale)) << Tag;
        SaveWAVFile(S, T.Path16("c.wav"));
        const std::vector<uint8_t> Image = ReadBytes(T.Path("c.wav"));
        const auto Fact = std::search(Image.begin(), Image.end(), "fact", "fact" + 4);
        ASSERT_NE(Fact, Image.end()) << Tag;
        // The count follows the 4-byte id and 4-byte size. It is the true length at the new rate,
        // 22050 or 8000 frames, while the decoded length below may include the filling of the last
        // block.
        EXPECT_EQ(GetLE32(&Fact[8]), std::lrint(44100 * Scale)) << Tag;
        TWAVSample Back;
        ASSERT_EQ(LoadWAVFile(Back, T.Path16("c.wav")), 0) << Tag;
        EXPECT_EQ(Back.FSmpRate, Rate) << Tag;
        EXPECT_NEAR(Back.Length, 44100 * Scale, 1100) << Tag;
        ASSERT_EQ(Back.RegionCount(), 1) << Tag;
        EXPECT_EQ(Back.Regions[0].SampleStart, std::lrint(22050 * Scale)) << Tag;
        EXPECT_EQ(Back.LoopRegion.SampleStart, std::lrint(4410 * Scale)) << Tag;
    }
}

TEST(CompressedWAV, LongFilesDecodeAcrossBlocksAsTheToolDoes) {
    VN_REQUIRE_TOOLS("sox");
    // Each file spans several 64 KB pieces of compressed data: no piece boundary may show.
    struct Case { const char* Name; const char* Encoding; int Channels, Rate, Seconds; };
    const Case Cases[] = {
        {"IMA ADPCM", "-e ima-adpcm", 2, 44100, 5}, {"MS ADPCM", "-e ms-adpcm", 2, 22050, 8},
        {"mu-law", "-e u-law", 1, 22050, 7}, {"A-law", "-e a-law", 2, 44100, 2},
        {"GSM 6.10", "-e gsm-full-rate", 1, 8000, 90},
    };
    TTempFolder T;
    for (const Case& c : Cases) {
        WriteWav16(T.Path("src.wav"), c.Channels, c.Rate, TestTone(c.Channels, c.Rate * c.Seconds, c.Rate));
        ASSERT_TRUE(RunTool("sox " + T.Path("src.wav") + " " + c.Encoding + " " + T.Path("c.wav"))) << c.Name;
        // More than two full pieces means at least two boundaries are crossed, so a decoder that
        // lost its state or a partial block there would show.
        ASSERT_GT(ReadBytes(T.Path("c.wav")).size(), 2u * 65536) << c.Name;
        ASSERT_TRUE(RunTool("sox " + T.Path("c.wav") + " -e signed -b 16 " + T.Path("d.wav"))) << c.Name;
        const std::vector<int16_t> Tool = ReadWav16(T.Path("d.wav"));
        TWAVSample S;
        ASSERT_EQ(LoadWAVFile(S, T.Path16("c.wav")), 0) << c.Name;
        // The sample may be longer than the tool's output; only the frames the tool wrote are
        // compared.
        ASSERT_GE(size_t(S.Length) * c.Channels, Tool.size()) << c.Name;
        int Worst = 0;
        size_t WorstAt = 0;
        for (size_t i = 0; i < Tool.size(); ++i) {
            const int v = int(std::lrint(S.GetSampleAt(int32_t(i / c.Channels), int32_t(i % c.Channels)) * 32768));
            // The strict comparison keeps the first frame with the largest error, which helps to
            // tell whether a failure sits at a piece boundary.
            if (std::abs(v - Tool[i]) > Worst) {
                Worst = std::abs(v - Tool[i]);
                WorstAt = i / c.Channels;
            }
        }
        // Exact equality, stricter than the RMS limit of the shorter files, since a single bad
        // block in a long file would hardly move an average.
        EXPECT_EQ(Worst, 0) << c.Name << " at frame " << WorstAt;
    }
}

TEST(CompressedWAV, LongSamplesEncodeAcrossBlocksAsTheToolDoes) {
    VN_REQUIRE_TOOLS("sox");
    // 20 s at 8000 Hz: five 64 KB pieces of frames, each encoded on from the state before it.
    TTempFolder T;
    std::vector<int16_t> Tone;
    TCompressedWAVSample S;
    MakeTone(S, 1, 8000 * 20, 8000, Tone);
    TChooserScope Chooser(PickTag(0x31));
    ASSERT_TRUE(S.PromptFormatDialog(true));
    ASSERT_TRUE(S.Compress());
    // The tool gets the same 16-bit values the sample was filled from, so both encoders start from
    // equal input.
    WriteWav16(T.Path("src.wav"), 1, 8000, Tone);
    ASSERT_TRUE(RunTool("sox " + T.Path("src.wav") + " -e gsm-full-rate " + T.Path("c.wav")));
    const std::vector<uint8_t> Tool = ReadBytes(T.Path("c.wav"));
    const auto Data = std::search(Tool.begin(), Tool.end(), "data", "data" + 4);
    ASSERT_NE(Data, Tool.end());
    // Asserted before the bytes are compared, because std::equal takes its length from CompSize
    // alone and would read past a shorter data chunk.
    ASSERT_EQ(GetLE32(&Data[4]), S.CompSize);
    // The encoder's state feeds into the following frames, so a reset at any piece boundary would
    // change the bytes from there on.
    EXPECT_TRUE(std::equal(S.CompWAVP, S.CompWAVP + S.CompSize, Data + 8));
}
