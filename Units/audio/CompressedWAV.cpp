/*
 * Lets the user pick an ACM format, encodes a sample into it and serves the encoded bytes in place
 * of the plain frames. PromptFormatDialog stores the choice in CompFormat; GetWaveFormatEx
 * compresses on first need; WriteWAVPFromTo writes the result. A non-null CompWAVP is the sign
 * that compression succeeded, and while it is null both methods fall back to the base class. The
 * header must therefore be asked for before the data is written.
 */
#include "Units/audio/CompressedWAV.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "Units/audio/WAVWriter.h"
#include "Units/base/Rounding.h"
#include "platform/acm/ACM.h"
#include "platform/vcl/Classes.h"
#include "platform/win/ByteOrder.h"

TACMFormatChooser ACMFormatChooser;

namespace {

// 18 bytes is a full WAVEFORMATEX including its extra-size field; tag 0 counts as no choice.
bool IsChosen(const TWaveFormatBytes& F) { return F.size() >= 18 && GetLE16(F.data()) != 0; }

uint32_t MaxFormatSize() {
    uint32_t Size = 0;
    return acmMetrics(nullptr, ACM_METRIC_MAX_SIZE_FORMAT, Size) == MMSYSERR_NOERROR ? Size : 0;
}

} // namespace

TWaveFormatBytes& RememberedACMFormat() {
    static TWaveFormatBytes Format = [] {
        TWaveFormatBytes F;
        const uint32_t Size = MaxFormatSize();
        // The record below takes 18 bytes of header and 8 extra bytes. If the system reports less
        // room, or the query fails and gives 0, the remembered format stays empty.
        if (Size < 26)
            return F;
        F.assign(Size, 0);
        PutLE16(&F[0], 0x674F);
        PutLE16(&F[2], 2);
        PutLE32(&F[4], 44100);
        PutLE32(&F[8], 16000);
        PutLE16(&F[12], 1);
        PutLE16(&F[14], 16);
        PutLE16(&F[16], 8);
        PutLE32(&F[18], 0x20090708);
        PutLE32(&F[22], 0x20011231);
        return F;
    }();
    return Format;
}

uint32_t ChooseACMFormat(const std::string& Title, TWaveFormatBytes& Format, const TWaveFormatBytes* Restriction) {
    const uint32_t Size = MaxFormatSize();
    Format.assign(Size, 0);
    TWaveFormatBytes& Remembered = RememberedACMFormat();
    // An empty remembered format, or one of another size, leaves the dialog to start from zeros.
    if (Remembered.size() == Size) {
        Format = Remembered;
        // The proposal takes its channels and rate from the restriction, so that it agrees with
        // the source to be converted.
        if (Restriction && Restriction->size() >= 8) {
            std::copy(Restriction->begin() + 2, Restriction->begin() + 4, Format.begin() + 2); // channels
            std::copy(Restriction->begin() + 4, Restriction->begin() + 8, Format.begin() + 4); // rate
        }
    }
    ACMFORMATCHOOSE Choose;
    Choose.pszTitle = Title;
    Choose.pwfx = &Format;
    if (Restriction) {
        Choose.pwfxEnum = Restriction;
        Choose.fdwEnum = ACM_FORMATENUMF_CONVERT;
    }
    Choose.Choose = ACMFormatChooser;
    const uint32_t Result = acmFormatChoose(Choose);
    if (Result == MMSYSERR_NOERROR)
        Remembered = Format;
    return Result;
}

TCompressedWAVSample::~TCompressedWAVSample() { std::free(CompWAVP); }

TWaveFormatExtensible* TCompressedWAVSample::GetWaveFormatEx() {
    if (!CompWAVP && IsChosen(CompFormat))
        Compress();
    if (!CompWAVP)
        return TWAVSample::GetWaveFormatEx();
    // One record shared by every object of this class; the next call overwrites it, so callers
    // must use or copy it before then.
    static TWaveFormatExtensible Shared;
    Shared = WaveFormatFromBytes(CompFormat.data(), CompFormat.size());
    return &Shared;
}

void TCompressedWAVSample::WriteWAVPFromTo(TStream& Stream, int32_t x1, int32_t x2) {
    if (!CompWAVP) {
        TWAVSample::WriteWAVPFromTo(Stream, x1, x2);
        return;
    }
    if (CompSize > 0)
        Stream.WriteBuffer(CompWAVP, CompSize);
}

bool TCompressedWAVSample::Compress() {
    if (!IsChosen(CompFormat))
        return false;
    // Dropping the old bytes first means that any failure below leaves CompWAVP null and the plain
    // frames in use.
    std::free(CompWAVP);
    CompWAVP = nullptr;
    CompSize = 0;
    ConvertToFormat(FNumChans, WF_16I, false, false);
    MoveToRAM();
    // The base version is named explicitly: the override would find CompWAVP null and call
    // Compress again without end.
    const TWaveFormatBytes Plain = WaveFormatToBytes(*TWAVSample::GetWaveFormatEx());
    const uint32_t Bytes = uint32_t(GetSize());
    if (!WAVP && Bytes > 0)
        return false; // the frames could not be read from the disk
    uint8_t* Out = nullptr;
    uint32_t OutBytes = Bytes;
    if (ConvertWaveData(WAVP, Out, Bytes, OutBytes, Plain, CompFormat, this) != 0) {
        std::free(Out);
        return false;
    }
    // Successful encoding without an output buffer still needs a non-null pointer to count as
    // compressed, hence the one-byte block.
    CompWAVP = Out ? Out : static_cast<uint8_t*>(std::malloc(1));
    CompSize = OutBytes;
    // Cue points count frames of the compressed stream.
    const uint32_t Rate = GetLE32(&CompFormat[4]);
    // From 44100 to 22050 Hz the factor is 0.5, so a cue at frame 1000 moves to 500.
    if (Rate > 0 && Rate != uint32_t(Round(FSmpRate)))
        ScaleRegions(Rate / FSmpRate);
    return true;
}

bool TCompressedWAVSample::PromptFormatDialog(bool Restrict) {
    TWaveFormatBytes Restriction;
    if (Restrict) {
        TWaveFormatExtensible PCM;
        // Describes the same 16-bit layout that Compress feeds to the encoder.
        InitPCMWaveFormat(PCM, uint32_t(Round(FSmpRate)), 16, uint16_t(FNumChans));
        Restriction = WaveFormatToBytes(PCM);
    }
    // Cancelled, the sample keeps the format it had: the dialog's starting format is not a choice.
    TWaveFormatBytes Chosen;
    if (ChooseACMFormat("Select compressed format", Chosen, Restrict ? &Restriction : nullptr) != 0)
        return false;
    CompFormat = std::move(Chosen);
    return true;
}
