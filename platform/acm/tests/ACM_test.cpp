// The compression manager: drivers, streams in blocks, the codecs' round trips, suggestions and
// the chooser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/acm/ACM.h"
#include "platform/acm/ACMCodecs.h"
#include "platform/win/ByteOrder.h"

namespace {

// Checks the compression manager through its public calls, with the real codecs behind it. Small
// helpers build PCM records, turn samples into little-endian bytes and back, and make a test tone;
// Convert drives one stream from open to close and carries untaken source bytes into the next
// call. Offered asks the chooser for a codec's record, since the libsndfile encoders accept just
// the record the library writes. The round-trip test joins these: tone to codec to PCM, in large
// and in small pieces, compared by size, bytes and RMS error. Other tests cover drivers, refusals,
// the PCM converter and the chooser.
TACMFormatBytes PCM(uint16_t Channels, uint32_t Rate, uint16_t Bits = 16, uint16_t Tag = WAVE_TAG_PCM) {
    const uint16_t Align = uint16_t(Channels * Bits / 8);
    return MakeWaveFmt(Tag, Channels, Rate, Rate * Align, Align, Bits);
}

std::vector<uint8_t> Bytes16(const std::vector<int16_t>& v) {
    std::vector<uint8_t> b(v.size() * 2);
    for (size_t i = 0; i < v.size(); ++i)
        PutLE16(&b[2 * i], uint16_t(v[i]));
    return b;
}
std::vector<int16_t> Values16(const std::vector<uint8_t>& b) {
    std::vector<int16_t> v(b.size() / 2);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = int16_t(GetLE16(&b[2 * i]));
    return v;
}

// Stays within 9000 + 3000 = 12000, so it cannot clip. Channel 0 has 440 Hz and channel 1 has 550
// Hz beside the shared 1375 Hz, so swapped or mixed channels would show as error.
std::vector<int16_t> Tone(int Channels, int Frames, int Rate) {
    std::vector<int16_t> v;
    for (int f = 0; f < Frames; ++f)
        for (int c = 0; c < Channels; ++c)
            v.push_back(int16_t(std::lrint(9000 * std::sin(2 * M_PI * (440 + 110 * c) * f / Rate) +
                                           3000 * std::sin(2 * M_PI * 1375 * f / Rate))));
    return v;
}

// The whole conversion in pieces of PieceSize source bytes into destination buffers of the
// size the stream asks for (or DestSize), as a caller runs it. False on any failure.
bool Convert(const TACMFormatBytes& S, const TACMFormatBytes& D, const std::vector<uint8_t>& In,
         std::vector<uint8_t>& Out, uint32_t PieceSize = 65536, uint32_t DestSize = 0, HACMDRIVER Driver = nullptr) {
    HACMSTREAM Stream = nullptr;
    if (acmStreamOpen(&Stream, Driver, S, D, ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR)
        return false;
    uint32_t Room = DestSize;
    if (!Room && acmStreamSize(Stream, PieceSize, Room, ACM_STREAMSIZEF_SOURCE) != MMSYSERR_NOERROR)
        return false;
    std::vector<uint8_t> Source(PieceSize), Dest(Room);
    ACMSTREAMHEADER H;
    H.pbSrc = Source.data();
    H.pbDst = Dest.data();
    H.cbDstLength = Room;
    bool Ok = acmStreamPrepareHeader(Stream, H, 0) == MMSYSERR_NOERROR;
    size_t Pos = 0, Carried = 0;
    bool Ended = false;
    // Once the input has run out, calls go on with no source bytes and the END flag until one
    // yields nothing. That drains output the stream held back because Dest was full.
    for (bool First = true; Ok; First = false) {
        uint32_t Flags = ACM_STREAMCONVERTF_END;
        H.cbSrcLength = 0;
        if (!Ended) {
            const size_t n = std::min<size_t>(PieceSize - Carried, In.size() - Pos);
            std::memcpy(Source.data() + Carried, In.data() + Pos, n);
            Pos += n;
            H.cbSrcLength = uint32_t(Carried + n);
            Ended = Pos == In.size();
            Flags = (First ? ACM_STREAMCONVERTF_START : 0) | (Ended ? ACM_STREAMCONVERTF_END : ACM_STREAMCONVERTF_BLOCKALIGN);
        }
        Ok = acmStreamConvert(Stream, H, Flags) == MMSYSERR_NOERROR;
        Out.insert(Out.end(), Dest.begin(), Dest.begin() + H.cbDstLengthUsed);
        if (H.cbSrcLength == 0 && H.cbDstLengthUsed == 0)
            break;
        // A full Source with nothing taken would leave no room to read into, and the loop would
        // never end. Otherwise, with 256 of 303 bytes taken, 47 move to the front and up to 256
        // new ones follow them.
        Carried = H.cbSrcLength - H.cbSrcLengthUsed;
        Ok = Ok && Carried < PieceSize; // a piece must hold a block
        std::memmove(Source.data(), Source.data() + H.cbSrcLengthUsed, Carried);
    }
    acmStreamUnprepareHeader(Stream, H, 0);
    acmStreamClose(Stream, 0);
    return Ok;
}

// b must be at least as long as a, and a must not be empty, or the division is by 0.
double RMSError(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    double Sum = 0;
    for (size_t i = 0; i < a.size(); ++i)
        Sum += double(a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(Sum / a.size());
}

// The format the chooser offers for this codec.
TACMFormatBytes Offered(uint16_t Tag, uint16_t Channels, uint32_t Rate) {
    TACMFormatBytes Chosen, Restriction = PCM(Channels, Rate);
    ACMFORMATCHOOSE C;
    C.pwfx = &Chosen;
    C.pwfxEnum = &Restriction;
    C.fdwEnum = ACM_FORMATENUMF_CONVERT;
    // An empty result means the tag was not offered: the callback answers -1, which the chooser
    // reports as canceled.
    C.Choose = [Tag](const std::string&, const std::vector<TACMFormatBytes>& Formats, int32_t) {
        for (size_t i = 0; i < Formats.size(); ++i)
            if (GetLE16(Formats[i].data()) == Tag)
                return int32_t(i);
        return -1;
    };
    return acmFormatChoose(C) == MMSYSERR_NOERROR ? Chosen : TACMFormatBytes();
}

} // namespace

TEST(ACM, DriversAreListedAndOpened) {
    std::vector<std::string> Names;
    HACMDRIVERID MP3 = nullptr, Codecs = nullptr;
    acmDriverEnum([&](HACMDRIVERID Id, uint32_t) {
        ACMDRIVERDETAILS Details;
        EXPECT_EQ(acmDriverDetails(Id, Details, 0), MMSYSERR_NOERROR);
        Names.push_back(Details.szLongName);
        if (Details.szLongName.find("Layer-3") != std::string::npos) MP3 = Id;
        if (Details.szLongName.find("ADPCM") != std::string::npos) Codecs = Id;
        return true;
    }, ACM_DRIVERENUMF_NOLOCAL);
    ASSERT_EQ(Names.size(), 4u);
    ASSERT_TRUE(MP3 && Codecs);
    // A stream through a driver only opens when that driver does the conversion.
    HACMDRIVER Handle = nullptr;
    ASSERT_EQ(acmDriverOpen(&Handle, MP3, 0), MMSYSERR_NOERROR);
    const TACMFormatBytes Ulaw = MakeWaveFmt(WAVE_TAG_MULAW, 1, 8000, 8000, 1, 8);
    HACMSTREAM Stream = nullptr;
    // mu-law is the other driver's job, so a stream tied to this one must be refused, although the
    // same conversion works through Codecs below.
    EXPECT_EQ(acmStreamOpen(&Stream, Handle, Ulaw, PCM(1, 8000), 0), ACMERR_NOTPOSSIBLE);
    EXPECT_EQ(Stream, nullptr);
    acmDriverClose(Handle, 0);
    ASSERT_EQ(acmDriverOpen(&Handle, Codecs, 0), MMSYSERR_NOERROR);
    std::vector<uint8_t> Out;
    EXPECT_TRUE(Convert(Ulaw, PCM(1, 8000), {0xFF, 0x7F, 0x00, 0x80}, Out, 65536, 0, Handle));
    // 0xFF and 0x7F are the two zeros of mu-law; 0x00 and 0x80 are its negative and positive
    // extremes.
    EXPECT_EQ(Values16(Out), (std::vector<int16_t>{0, 0, -32124, 32124}));
    acmDriverClose(Handle, 0);
    ACMDRIVERDETAILS Details;
    EXPECT_EQ(acmDriverDetails(reinterpret_cast<HACMDRIVERID>(&Details), Details, 0), MMSYSERR_INVALHANDLE);
    uint32_t MaxSize = 0;
    EXPECT_EQ(acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, MaxSize), MMSYSERR_NOERROR);
    EXPECT_EQ(MaxSize, 50u);
}

TEST(ACM, UnknownAndBrokenFormatsDoNotOpen) {
    struct Case { const char* Name; TACMFormatBytes S, D; };
    // The ADPCM record has no extension, so its frames per block come out as 0 and the decoder's
    // trial block fails. The 10-byte record is under the 16 that ParseWaveFmt demands.
    const Case Cases[] = {
        {"unknown tag", MakeWaveFmt(0x1234, 2, 44100, 1000, 4, 4), PCM(2, 44100)},
        {"no channels", PCM(0, 8000), PCM(2, 8000)},
        {"ADPCM without samples per block", MakeWaveFmt(WAVE_TAG_IMA_ADPCM, 1, 8000, 4000, 256, 4), PCM(1, 8000)},
        {"MP3 to another rate", MakeWaveFmt(WAVE_TAG_MPEGLAYER3, 2, 44100, 16000, 1, 0), PCM(2, 22050)},
        {"short record", TACMFormatBytes(10, 1), PCM(2, 8000)},
        {"8-bit destination", PCM(1, 8000), PCM(1, 8000, 8)},
    };
    for (const Case& c : Cases) {
        HACMSTREAM Stream = nullptr;
        EXPECT_NE(acmStreamOpen(&Stream, nullptr, c.S, c.D, 0), MMSYSERR_NOERROR) << c.Name;
        EXPECT_EQ(Stream, nullptr) << c.Name;
    }
    TACMFormatBytes Suggested(18, 0);
    PutLE16(Suggested.data(), WAVE_TAG_PCM);
    EXPECT_EQ(acmFormatSuggest(nullptr, Cases[0].S, Suggested, ACM_FORMATSUGGESTF_WFORMATTAG), ACMERR_NOTPOSSIBLE);
    // 0x40, 0x01 is 320 in little-endian order, the samples in a 65-byte block: 8000 / 320 * 65 =
    // 1625 bytes per second.
    const TACMFormatBytes Gsm = MakeWaveFmt(WAVE_TAG_GSM610, 1, 8000, 1625, 65, 0, std::vector<uint8_t>{0x40, 0x01});
    ASSERT_EQ(acmFormatSuggest(nullptr, Gsm, Suggested, ACM_FORMATSUGGESTF_WFORMATTAG), MMSYSERR_NOERROR);
    EXPECT_EQ(Suggested, PCM(1, 8000));
}

TEST(ACM, PCMConverterMapsDepthsChannelsAndRates) {
    std::vector<uint8_t> Out;
    // 8-bit is unsigned; 24-bit keeps its top 16 bits; one channel fills both.
    ASSERT_TRUE(Convert(PCM(1, 8000, 8), PCM(2, 8000), {0x80, 0xFF, 0x00}, Out));
    // (0xFF - 0x80) * 256 = 32512 and (0x00 - 0x80) * 256 = -32768, each written to left and
    // right.
    EXPECT_EQ(Values16(Out), (std::vector<int16_t>{0, 0, 32512, 32512, -32768, -32768}));
    Out.clear();
    // One frame of three channels. 0x12, 0x34, 0x56 is 0x563412, whose top 16 bits are 0x5634; 0,
    // 0, 0x80 gives 0x8000, or -32768; the third channel is dropped.
    ASSERT_TRUE(Convert(PCM(3, 8000, 24), PCM(2, 8000), {0x12, 0x34, 0x56, 0, 0, 0x80, 9, 9, 9}, Out));
    EXPECT_EQ(Values16(Out), (std::vector<int16_t>{0x5634, -32768}));
    // Mono hears both channels, at either rate.
    for (const uint32_t Rate : {8000u, 16000u}) {
        // A silent left channel shows whether the right one counts: the mean is 20000 / 2 = 10000,
        // while taking left alone would give 0.
        std::vector<int16_t> RightOnly;
        for (int i = 0; i < 4000; ++i)
            RightOnly.insert(RightOnly.end(), {0, int16_t(std::lrint(20000 * std::sin(2 * M_PI * 500 * i / 8000.0)))});
        Out.clear();
        ASSERT_TRUE(Convert(PCM(2, 8000), PCM(1, Rate), Bytes16(RightOnly), Out));
        const std::vector<int16_t> Mono = Values16(Out);
        // Leaves out 100 samples at each end, where a resampler lacks neighbours on one side.
        const int16_t Peak = *std::max_element(Mono.begin() + 100, Mono.end() - 100);
        EXPECT_NEAR(Peak, 10000, 100) << Rate;
    }
    Out.clear();
    ASSERT_TRUE(Convert(PCM(1, 8000), PCM(1, 8000, 32, WAVE_TAG_IEEE_FLOAT), Bytes16({16384, -32768}), Out));
    float f[2];
    std::memcpy(f, Out.data(), 8);
    EXPECT_EQ(f[0], 0.5f);
    EXPECT_EQ(f[1], -1.0f);
    // Halving the rate keeps a low tone and halves the length, across pieces.
    const std::vector<int16_t> Low = [] {
        std::vector<int16_t> v;
        for (int i = 0; i < 44100; ++i) v.push_back(int16_t(std::lrint(10000 * std::sin(2 * M_PI * 300 * i / 44100.0))));
        return v;
    }();
    Out.clear();
    // 4096 bytes are 2048 samples, so the second of sound takes about 22 pieces, and a seam
    // between them would show in Worst.
    ASSERT_TRUE(Convert(PCM(1, 44100), PCM(1, 22050), Bytes16(Low), Out, 4096));
    const std::vector<int16_t> Half = Values16(Out);
    ASSERT_NEAR(double(Half.size()), 22050, 2);
    double Worst = 0;
    // Compares with the ideal tone at the new rate at the same index, so a delay or drift fails as
    // well as noise.
    for (size_t i = 1000; i + 1000 < Half.size(); ++i)
        Worst = std::max(Worst, std::fabs(Half[i] - 10000 * std::sin(2 * M_PI * 300 * i / 22050.0)));
    EXPECT_LT(Worst, 30);
}

TEST(ACM, CodecsRoundTripInBlocks) {
    // Pieces: source bytes per step when encoding and when decoding, each at least a block.
    struct Case { uint16_t Tag; uint16_t Channels; uint32_t Rate; double MaxRMS; uint32_t EncodePiece, DecodePiece; };
    // Piece sizes need not fit frames or blocks: 1201 bytes are 600 mono frames and one byte, and
    // 200 GSM bytes are three 65-byte blocks and 5 bytes.
    const Case Cases[] = {
        {WAVE_TAG_IMA_ADPCM, 2, 44100, 150, 9001, 5003}, {WAVE_TAG_IMA_ADPCM, 1, 8000, 600, 1201, 303},
        {WAVE_TAG_MULAW, 2, 22050, 150, 333, 111}, {WAVE_TAG_ALAW, 1, 44100, 150, 333, 111},
        {WAVE_TAG_GSM610, 1, 8000, 1200, 2001, 200},
    };
    for (const Case& c : Cases) {
        const TACMFormatBytes Codec = Offered(c.Tag, c.Channels, c.Rate);
        ASSERT_FALSE(Codec.empty()) << c.Tag;
        EXPECT_EQ(GetLE32(&Codec[4]), c.Rate) << c.Tag;
        const std::vector<int16_t> Source = Tone(c.Channels, int(c.Rate / 2), int(c.Rate));
        // Pieces cross block boundaries: codecs with state carry it over.
        std::vector<uint8_t> Whole, Pieces, Back, BackInPieces, PiecesBack;
        ASSERT_TRUE(Convert(PCM(c.Channels, c.Rate), Codec, Bytes16(Source), Whole)) << c.Tag;
        // 97 bytes of room is less than one call may produce, so the stream has to hold the rest
        // for later calls.
        ASSERT_TRUE(Convert(PCM(c.Channels, c.Rate), Codec, Bytes16(Source), Pieces, c.EncodePiece, 97)) << c.Tag;
        ASSERT_TRUE(Convert(Codec, PCM(c.Channels, c.Rate), Whole, Back)) << c.Tag;
        ASSERT_TRUE(Convert(Codec, PCM(c.Channels, c.Rate), Whole, BackInPieces, c.DecodePiece, 101)) << c.Tag;
        ASSERT_TRUE(Convert(Codec, PCM(c.Channels, c.Rate), Pieces, PiecesBack)) << c.Tag;
        // Equal sizes mean no piece but the last was padded to a full block.
        EXPECT_EQ(Whole.size(), Pieces.size()) << c.Tag;
        if (c.Tag != WAVE_TAG_IMA_ADPCM) { // its blocks restart the encoder's step size
            EXPECT_EQ(Pieces, Whole) << c.Tag;
        }
        const std::vector<int16_t> Decoded = Values16(Back), DecodedInPieces = Values16(BackInPieces);
        // The final block is padded: 4000 GSM frames fill 12.5 blocks of 320, so 13 blocks decode
        // to 4160. These size checks must stop the test, as Head below reads Source.size()
        // samples.
        ASSERT_GE(Decoded.size(), Source.size()) << c.Tag;
        ASSERT_LT(Decoded.size(), Source.size() + 1024 * c.Channels) << c.Tag; // the last block's padding
        ASSERT_EQ(DecodedInPieces.size(), Decoded.size()) << c.Tag;
        ASSERT_EQ(PiecesBack.size(), Back.size()) << c.Tag;
        auto Head = [&Source](const std::vector<uint8_t>& b) {
            const std::vector<int16_t> v = Values16(b);
            return std::vector<int16_t>(v.begin(), v.begin() + ptrdiff_t(Source.size()));
        };
        EXPECT_LT(RMSError(Source, Head(Back)), c.MaxRMS) << c.Tag;
        EXPECT_LT(RMSError(Source, Head(PiecesBack)), c.MaxRMS) << c.Tag;
        // Decoding must be exact however it is cut, while IMA encoding in pieces only has to stay
        // within MaxRMS.
        EXPECT_EQ(DecodedInPieces, Decoded) << c.Tag;
    }
}

TEST(ACM, ChooserOffersConvertibleFormatsAndRemembersNothingItself) {
    // Zero bytes name no offered format, which gives the initial choice of -1 below; 50 is the
    // size acmMetrics reports.
    TACMFormatBytes Chosen(50, 0), Restriction = PCM(2, 32000);
    ACMFORMATCHOOSE C;
    C.pszTitle = "Pick";
    C.pwfx = &Chosen;
    C.pwfxEnum = &Restriction;
    C.fdwEnum = ACM_FORMATENUMF_CONVERT;
    EXPECT_EQ(acmFormatChoose(C), ACMERR_CANCELED); // no one to ask
    std::vector<TACMFormatBytes> Seen;
    int32_t SeenInitial = 99;
    C.Choose = [&](const std::string& Title, const std::vector<TACMFormatBytes>& Formats, int32_t Initial) {
        EXPECT_EQ(Title, "Pick");
        Seen = Formats;
        SeenInitial = Initial;
        // Picks the last entry, which is mu-law here, and so index 2 of 3 on the second run.
        return int32_t(Formats.size()) - 1;
    };
    ASSERT_EQ(acmFormatChoose(C), MMSYSERR_NOERROR);
    EXPECT_EQ(SeenInitial, -1);
    ASSERT_EQ(Seen.size(), 3u); // IMA ADPCM, A-law, mu-law; GSM only for mono
    for (const TACMFormatBytes& F : Seen) {
        EXPECT_EQ(GetLE16(&F[2]), 2) << acmFormatDescription(F);
        EXPECT_EQ(GetLE32(&F[4]), 32000u) << acmFormatDescription(F);
    }
    EXPECT_EQ(Chosen.size(), 50u); // the chosen record in the caller's block
    EXPECT_EQ(acmFormatDescription(Chosen), "mu-law, 32000 Hz, stereo");
    ASSERT_EQ(acmFormatChoose(C), MMSYSERR_NOERROR);
    EXPECT_EQ(SeenInitial, 2); // the current choice is offered first
    C.Choose = [](const std::string&, const std::vector<TACMFormatBytes>&, int32_t) { return -1; };
    EXPECT_EQ(acmFormatChoose(C), ACMERR_CANCELED);
}
