/*
 * Converts audio between wave formats through a fixed table of codec drivers. Opening a stream
 * parses both formats and hands them to the given driver, or to the drivers in table order until
 * one returns a codec; the stream then owns that codec together with the output not yet collected.
 * A buffer header has to be prepared before it is converted, and repeated conversions drain output
 * that the buffer had no room for. Format suggestions are tested by opening a stream, and the
 * chooser builds its list from the drivers that have a lister.
 */
#include "platform/acm/ACM.h"

#include <algorithm>
#include <cstring>

#include "platform/acm/ACMCodecs.h"
#include "platform/win/ByteOrder.h"

struct TACMDriver {
    const char* ShortName;
    const char* LongName;
    uint32_t Support;
    TACMCodecOpener Open;
    TACMFormatLister List; // null: the driver encodes nothing the chooser offers
};

// Points into the static table and owns nothing, so closing it releases the handle alone.
struct TACMDriverOpen {
    const TACMDriver* Driver;
};

struct TACMStream {
    std::unique_ptr<TACMCodec> Codec;
    std::vector<uint8_t> Pending; // converted bytes the destination buffers have not taken yet
    size_t PendingStart = 0;
    // Set by a conversion with END and cleared by new input without it, so further END calls just
    // drain Pending instead of ending the codec twice.
    bool Flushed = false;
};

namespace {

// The address of a row is its driver id, and the row order decides which driver wins when a stream
// is opened without one.
const TACMDriver Drivers[] = {
    {"PCM", "PCM converter", ACMDRIVERDETAILS_SUPPORTF_CONVERTER, OpenPCMCodec, nullptr},
    {"ADPCM, G.711", "IMA ADPCM, MS ADPCM, A-law and mu-law codec", ACMDRIVERDETAILS_SUPPORTF_CODEC,
     OpenSndfileCodec, ListSndfileFormats},
    {"GSM 6.10", "GSM 6.10 codec", ACMDRIVERDETAILS_SUPPORTF_CODEC, OpenGSMCodec, ListGSMFormats},
    {"MPEG Layer-3", "MPEG Layer-3 decoder (mpg123)", ACMDRIVERDETAILS_SUPPORTF_CODEC, OpenMP3Codec, nullptr},
};

// Compares addresses without reading through the id, so null or a foreign pointer is simply
// refused.
bool IsDriver(HACMDRIVERID Driver) {
    return std::any_of(std::begin(Drivers), std::end(Drivers), [Driver](const TACMDriver& D) { return &D == Driver; });
}

// A thrown exception ends as null, the same answer as an unsupported pair, so a search over the
// table goes on with the next driver.
std::unique_ptr<TACMCodec> OpenCodec(const TACMDriver& Driver, const TWaveFmt& S, const TWaveFmt& D) {
    try {
        return Driver.Open(S, D);
    } catch (...) { // out of memory in a codec's set-up
        return nullptr;
    }
}

// Formats the chooser offers for 16-bit PCM of these channels and rate.
void ListFormats(uint16_t Channels, uint32_t Rate, std::vector<TACMFormatBytes>& Formats) {
    for (const TACMDriver& D : Drivers)
        if (D.List)
            D.List(Channels, Rate, Formats);
}

// Compares parsed fields, so a 16-byte PCM record equals an 18-byte one whose cbSize is 0.
// BytesPerSec is left out of the comparison.
bool SameFormat(const TACMFormatBytes& a, const TACMFormatBytes& b) {
    TWaveFmt A, B;
    if (!ParseWaveFmt(a, A) || !ParseWaveFmt(b, B))
        return false;
    return A.Tag == B.Tag && A.Channels == B.Channels && A.Rate == B.Rate && A.BlockAlign == B.BlockAlign &&
           A.Bits == B.Bits && std::equal(A.Extension.begin(), A.Extension.end(), B.Extension.begin(), B.Extension.end());
}

} // namespace

uint16_t TWaveFmt::BaseTag() const {
    if (Tag != WAVE_TAG_EXTENSIBLE)
        return Tag;
    // The sub-format GUID is a tag in the standard base GUID.
    static const uint8_t Base[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    // The extension holds 2 bytes of valid bits, 4 of channel mask and the 16-byte GUID from
    // offset 6. The GUID's first two bytes are the tag, the next two must be zero and the other 12
    // must match Base: 01 00 at offset 6 gives tag 1, PCM.
    if (Extension.size() < 22 || GetLE16(&Extension[8]) != 0 || std::memcmp(&Extension[10], Base, 12) != 0)
        return 0;
    return GetLE16(&Extension[6]);
}

// F.Extension is a view into Bytes, so it is valid just as long as the caller's record lives.
bool ParseWaveFmt(TACMFormat Bytes, TWaveFmt& F) {
    if (Bytes.size() < 16)
        return false;
    const uint8_t* b = Bytes.data();
    F.Tag = GetLE16(b);
    F.Channels = GetLE16(b + 2);
    F.Rate = GetLE32(b + 4);
    F.BytesPerSec = GetLE32(b + 8);
    F.BlockAlign = GetLE16(b + 12);
    F.Bits = GetLE16(b + 14);
    F.ExtensionSize = Bytes.size() >= 18 ? GetLE16(b + 16) : 0;
    // cbSize is capped by the bytes present: 32 claimed in a 20-byte record gives a 2-byte
    // extension, while ExtensionSize keeps the 32.
    F.Extension = Bytes.size() > 18 ? Bytes.subspan(18, std::min<size_t>(F.ExtensionSize, Bytes.size() - 18)) : TACMFormat();
    return true;
}

TACMFormatBytes MakeWaveFmt(uint16_t Tag, uint16_t Channels, uint32_t Rate, uint32_t BytesPerSec,
                            uint16_t BlockAlign, uint16_t Bits, TACMFormat Extension) {
    TACMFormatBytes b(18 + Extension.size());
    PutLE16(&b[0], Tag);
    PutLE16(&b[2], Channels);
    PutLE32(&b[4], Rate);
    PutLE32(&b[8], BytesPerSec);
    PutLE16(&b[12], BlockAlign);
    PutLE16(&b[14], Bits);
    PutLE16(&b[16], uint16_t(Extension.size()));
    std::copy(Extension.begin(), Extension.end(), b.begin() + 18);
    return b;
}

MMRESULT acmDriverEnum(const std::function<bool(HACMDRIVERID, uint32_t)>& Callback, uint32_t) {
    for (const TACMDriver& D : Drivers)
        if (!Callback(&D, D.Support))
            break;
    return MMSYSERR_NOERROR;
}

MMRESULT acmDriverDetails(HACMDRIVERID Driver, ACMDRIVERDETAILS& Details, uint32_t) {
    if (!IsDriver(Driver))
        return MMSYSERR_INVALHANDLE;
    Details.fdwSupport = Driver->Support;
    Details.szShortName = Driver->ShortName;
    Details.szLongName = Driver->LongName;
    return MMSYSERR_NOERROR;
}

MMRESULT acmDriverOpen(HACMDRIVER* Handle, HACMDRIVERID Driver, uint32_t) {
    if (!Handle || !IsDriver(Driver))
        return MMSYSERR_INVALHANDLE;
    *Handle = new TACMDriverOpen{Driver};
    return MMSYSERR_NOERROR;
}

// Streams keep their own codec and no link to this handle, so it may be closed while they are
// open.
MMRESULT acmDriverClose(HACMDRIVER Handle, uint32_t) {
    if (!Handle)
        return MMSYSERR_INVALHANDLE;
    delete Handle;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamOpen(HACMSTREAM* Stream, HACMDRIVER Driver, TACMFormat Source, TACMFormat Dest, uint32_t) {
    if (!Stream)
        return MMSYSERR_INVALPARAM;
    *Stream = nullptr;
    TWaveFmt S, D;
    if (!ParseWaveFmt(Source, S) || !ParseWaveFmt(Dest, D))
        return MMSYSERR_INVALPARAM;
    std::unique_ptr<TACMCodec> Codec;
    // A given driver is the sole candidate; without one the first row whose opener accepts the
    // pair wins.
    if (Driver)
        Codec = OpenCodec(*Driver->Driver, S, D);
    else
        for (const TACMDriver& Each : Drivers)
            if ((Codec = OpenCodec(Each, S, D)))
                break;
    if (!Codec)
        return ACMERR_NOTPOSSIBLE;
    *Stream = new TACMStream{std::move(Codec), {}, 0, false};
    return MMSYSERR_NOERROR;
}

// The answer covers this input alone: bytes still waiting in Pending come on top. A codec answer
// of 0 is reported as not possible.
MMRESULT acmStreamSize(HACMSTREAM Stream, uint32_t Input, uint32_t& Output, uint32_t) {
    if (!Stream)
        return MMSYSERR_INVALHANDLE;
    Output = Stream->Codec->OutputSize(Input);
    return Output ? MMSYSERR_NOERROR : ACMERR_NOTPOSSIBLE;
}

MMRESULT acmStreamPrepareHeader(HACMSTREAM Stream, ACMSTREAMHEADER& Header, uint32_t) {
    if (!Stream)
        return MMSYSERR_INVALHANDLE;
    if (!Header.pbSrc || !Header.pbDst)
        return MMSYSERR_INVALPARAM;
    Header.fdwStatus = ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamConvert(HACMSTREAM Stream, ACMSTREAMHEADER& Header, uint32_t Flags) {
    if (!Stream)
        return MMSYSERR_INVALHANDLE;
    if (!(Header.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED))
        return ACMERR_UNPREPARED;
    Header.fdwStatus &= ~ACMSTREAMHEADER_STATUSF_DONE;
    Header.cbSrcLengthUsed = Header.cbDstLengthUsed = 0;
    TACMStream& s = *Stream;
    if (Flags & ACM_STREAMCONVERTF_START)
        s.Flushed = false;
    const bool End = Flags & ACM_STREAMCONVERTF_END;
    // A call with neither input nor END skips the codec and just hands out waiting bytes.
    if (Header.cbSrcLength > 0 || (End && !s.Flushed)) {
        try {
            if (!s.Codec->Convert(Header.pbSrc, Header.cbSrcLength, Header.cbSrcLengthUsed, End, s.Pending))
                return MMSYSERR_ERROR;
        } catch (...) { // out of memory
            return MMSYSERR_NOMEM;
        }
        s.Flushed = End;
    }
    // With 5000 bytes waiting and room for 2048, three calls give 2048, 2048 and 904.
    const size_t n = std::min<size_t>(Header.cbDstLength, s.Pending.size() - s.PendingStart);
    // An empty vector may have a null data pointer, which memcpy must not get even for zero bytes.
    if (n > 0)
        std::memcpy(Header.pbDst, s.Pending.data() + s.PendingStart, n);
    Header.cbDstLengthUsed = uint32_t(n);
    s.PendingStart += n;
    // The queue is reset once it is empty; until then the codec appends behind the unread part and
    // nothing is moved.
    if (s.PendingStart == s.Pending.size()) {
        s.Pending.clear();
        s.PendingStart = 0;
    }
    Header.fdwStatus |= ACMSTREAMHEADER_STATUSF_DONE;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamMessage(HACMSTREAM Stream, uint32_t, intptr_t, intptr_t) {
    return Stream ? MMSYSERR_NOTSUPPORTED : MMSYSERR_INVALHANDLE;
}

MMRESULT acmStreamUnprepareHeader(HACMSTREAM Stream, ACMSTREAMHEADER& Header, uint32_t) {
    if (!Stream)
        return MMSYSERR_INVALHANDLE;
    if (!(Header.fdwStatus & ACMSTREAMHEADER_STATUSF_PREPARED))
        return ACMERR_UNPREPARED;
    Header.fdwStatus &= ~ACMSTREAMHEADER_STATUSF_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT acmStreamClose(HACMSTREAM Stream, uint32_t) {
    if (!Stream)
        return MMSYSERR_INVALHANDLE;
    delete Stream;
    return MMSYSERR_NOERROR;
}

MMRESULT acmMetrics(void*, uint32_t Metric, uint32_t& Value) {
    if (Metric != ACM_METRIC_MAX_SIZE_FORMAT)
        return MMSYSERR_NOTSUPPORTED;
    Value = 50; // MS ADPCM: the base and 32 bytes of coefficients
    return MMSYSERR_NOERROR;
}

// Dest is input and output: with the tag flag it must start with the PCM tag, and it is replaced
// only on success. A 22050 Hz stereo source yields 88200 bytes per second and a block of 4.
MMRESULT acmFormatSuggest(HACMDRIVER Driver, TACMFormat Source, TACMFormatBytes& Dest, uint32_t Flags) {
    TWaveFmt S;
    if (!ParseWaveFmt(Source, S) || S.Channels == 0 || S.Rate == 0)
        return MMSYSERR_INVALPARAM;
    if ((Flags & ACM_FORMATSUGGESTF_WFORMATTAG) && (Dest.size() < 2 || GetLE16(Dest.data()) != WAVE_TAG_PCM))
        return ACMERR_NOTPOSSIBLE;
    // 16-bit PCM, when some driver converts the source to it.
    TACMFormatBytes Suggested = MakeWaveFmt(WAVE_TAG_PCM, S.Channels, S.Rate, S.Rate * S.Channels * 2u,
                                            uint16_t(S.Channels * 2), 16);
    HACMSTREAM Stream = nullptr;
    // Opening a stream is the test: the driver is picked as for a real conversion, and the trial
    // stream is closed at once.
    if (acmStreamOpen(&Stream, Driver, Source, Suggested, ACM_STREAMOPENF_NONREALTIME) != MMSYSERR_NOERROR)
        return ACMERR_NOTPOSSIBLE;
    acmStreamClose(Stream, 0);
    Dest = std::move(Suggested);
    return MMSYSERR_NOERROR;
}

MMRESULT acmFormatChoose(ACMFORMATCHOOSE& Choose) {
    if (!Choose.pwfx)
        return MMSYSERR_INVALPARAM;
    std::vector<TACMFormatBytes> Formats;
    TWaveFmt R;
    if ((Choose.fdwEnum & ACM_FORMATENUMF_CONVERT) && Choose.pwfxEnum) {
        if (!ParseWaveFmt(*Choose.pwfxEnum, R) || R.Channels == 0 || R.Rate == 0)
            return MMSYSERR_INVALPARAM;
        ListFormats(R.Channels, R.Rate, Formats);
    } else {
        for (uint16_t Channels : {1, 2})
            for (uint32_t Rate : {8000u, 11025u, 16000u, 22050u, 32000u, 44100u, 48000u})
                ListFormats(Channels, Rate, Formats);
    }
    // The first match wins; -1 tells the caller's function that the current format is not on
    // offer.
    int32_t Initial = -1;
    for (size_t i = 0; i < Formats.size() && Initial < 0; ++i)
        if (SameFormat(Formats[i], *Choose.pwfx))
            Initial = int32_t(i);
    const int32_t Chosen = Choose.Choose ? Choose.Choose(Choose.pszTitle, Formats, Initial) : -1;
    if (Chosen < 0 || size_t(Chosen) >= Formats.size())
        return ACMERR_CANCELED;
    TACMFormatBytes& Out = *Choose.pwfx;
    // The record does not shrink: a 20-byte choice put in a 50-byte buffer is followed by 30
    // zeros, which cbSize keeps out of the extension.
    const size_t Size = std::max(Out.size(), Formats[Chosen].size());
    Out = Formats[Chosen];
    Out.resize(Size, 0);
    return MMSYSERR_NOERROR;
}

std::string acmFormatDescription(TACMFormat Format) {
    TWaveFmt F;
    if (!ParseWaveFmt(Format, F))
        return "?";
    const char* Name;
    switch (F.BaseTag()) {
    case WAVE_TAG_PCM: Name = "PCM"; break;
    case WAVE_TAG_IEEE_FLOAT: Name = "IEEE float"; break;
    case WAVE_TAG_MS_ADPCM: Name = "MS ADPCM"; break;
    case WAVE_TAG_IMA_ADPCM: Name = "IMA ADPCM"; break;
    case WAVE_TAG_ALAW: Name = "A-law"; break;
    case WAVE_TAG_MULAW: Name = "mu-law"; break;
    case WAVE_TAG_GSM610: Name = "GSM 6.10"; break;
    case WAVE_TAG_MPEGLAYER3: Name = "MPEG Layer-3"; break;
    default: Name = "unknown format"; break;
    }
    const std::string Channels = F.Channels == 1 ? "mono" : F.Channels == 2 ? "stereo" : std::to_string(F.Channels) + " channels";
    return std::string(Name) + ", " + std::to_string(F.Rate) + " Hz, " + Channels;
}
