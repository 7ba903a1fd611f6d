/*
 * Encodes 16-bit stereo audio to an MP3 file through a fixed-size input buffer. The file must be
 * created and the encoder started before frames are appended; Append encodes each time the buffer
 * fills, and Finish encodes what is left, takes the encoder's last bytes and closes both. Tagging
 * is separate and works on the closed file by name.
 */
#include "engine/mixer/RenderFileMP3.h"

#include "Units/audio/ID3v2.h"
#include "Units/audio/MP3Files.h"
#include "engine/mixer/RenderFileChunks.h"
#include "platform/win/ByteOrder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

TRenderMP3Stream::~TRenderMP3Stream()
{
    // Covers a stream abandoned before Finish, which sets the handle to null.
    if (hbeStream)
        beCloseStream(hbeStream);
}

void TRenderMP3Stream::CreateFile(const std::u16string& FileName)
{
    MP3FileName = FileName;
    MP3Stream = std::make_unique<TFileStream>(FileName, fmCreate);
}

bool TRenderMP3Stream::InitEncoder(int32_t SampleRate, int32_t BitRate)
{
    Config = MakeLameConfig(SampleRate, 2, BitRate, 0);
    // No resampling: a rate the encoder cannot write is refused, not changed.
    PutLE32(&Config[BEC_ReSampleRate], uint32_t(SampleRate));
    if (beInitStream(Config.data(), &MP3InSamples, &MP3OutSize, &hbeStream) != BE_ERR_SUCCESSFUL) {
        hbeStream = nullptr;
        return false;
    }
    // The encoder counts samples of both channels together, two bytes each: 2304 samples are 1152
    // stereo frames and 4608 bytes.
    MP3InSize = MP3InSamples * 2;
    MP3InBuffer.assign(MP3InSize, 0);
    // The buffer is already zeroed, so starting 720 bytes in puts 180 silent frames first. The
    // limit keeps the position inside a smaller buffer.
    MP3InPos = std::min(MP3InSize, RenderMP3LeadingSilenceBytes);
    MP3OutBuffer.assign(MP3OutSize, 0);
    return true;
}

void TRenderMP3Stream::EncodeInput(uint32_t Samples)
{
    MP3OutWritten = 0;
    if (beEncodeChunk(hbeStream, Samples, reinterpret_cast<const int16_t*>(MP3InBuffer.data()),
                      MP3OutBuffer.data(), &MP3OutWritten) != BE_ERR_SUCCESSFUL)
        throw EWriteError(u"The MP3 encoder failed on \"" + MP3FileName + u"\"");
    try {
        MP3Stream->WriteBuffer(MP3OutBuffer.data(), MP3OutWritten);
    } catch (const EStreamError&) {
        // Marks a failed disk write apart from an encoder error, so that the finishing can report
        // the right one.
        WriteFailed = true;
        throw;
    }
}

void TRenderMP3Stream::Append(const int16_t* Frames, int32_t Count)
{
    const auto* Bytes = reinterpret_cast<const uint8_t*>(Frames);
    uint32_t Left = uint32_t(std::max(Count, 0)) * 4;
    while (Left > 0) {
        // With a 4608-byte buffer the first chunk takes only 3888 bytes, or 972 frames, because of
        // the silence; later ones take 1152 frames.
        const uint32_t n = std::min(Left, MP3InSize - MP3InPos);
        std::memcpy(MP3InBuffer.data() + MP3InPos, Bytes, n);
        MP3InPos += n;
        Bytes += n;
        Left -= n;
        if (MP3InPos >= MP3InSize) {
            EncodeInput(MP3InSamples);
            MP3InPos = 0;
        }
    }
}

bool TRenderMP3Stream::Finish()
{
    bool Closed = false;
    try {
        // The position is in bytes and the encoder wants samples, hence the half. The leading
        // silence alone is enough to reach this.
        if (MP3InPos > 0)
            EncodeInput(MP3InPos / 2);
        MP3InPos = 0;
        MP3OutWritten = 0;
        Closed = beDeinitStream(hbeStream, MP3OutBuffer.data(), &MP3OutWritten) == BE_ERR_SUCCESSFUL;
        if (Closed)
            MP3Stream->WriteBuffer(MP3OutBuffer.data(), MP3OutWritten);
    } catch (const EStreamError&) {
        Closed = false;
    }
    // Reached after a stream error too, so the handle and the file are released whatever failed
    // above.
    beCloseStream(hbeStream);
    hbeStream = nullptr;
    MP3InBuffer = {};
    MP3OutBuffer = {};
    MP3Stream.reset();
    return Closed && !WriteFailed;
}

bool WriteRenderMP3Tag(const std::u16string& FileName, const TRenderProjectInfo& Info, double Tempo)
{
    TID3v2 Tag;
    Tag.SetTitle(Info.Title);
    Tag.SetGenre(Info.Genre);
    Tag.SetArtist(Info.Author);
    Tag.SetComment(Info.Comment);
    const std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    Tag.SetYear(std::to_string(Local.tm_year + 1900));
    Tag.SetURL(Info.URL);
    Tag.SetEncoder("LAME in Velvona 12");
    char BPM[40];
    // Up to 15 significant digits without trailing zeros: 140 gives "140" and 128.5 gives "128.5".
    std::snprintf(BPM, sizeof(BPM), "%.15g", Tempo);
    Tag.SetBPM(BPM);
    return Tag.SaveToFile(FileName);
}
