#pragma once
// The master's MP3 file of an offline render: 16-bit stereo frames gathered into the encoder's
// chunks behind 180 frames of digital silence, the stream ended when the render ends, and the
// finished file tagged with the project's texts.
#include "platform/lame/LameEnc.h"
#include "platform/vcl/Classes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TRenderProjectInfo;

inline constexpr uint32_t RenderMP3LeadingSilenceBytes = 720;

class TRenderMP3Stream {
public:
    TRenderMP3Stream() = default;
    TRenderMP3Stream(const TRenderMP3Stream&) = delete;
    TRenderMP3Stream& operator=(const TRenderMP3Stream&) = delete;
    ~TRenderMP3Stream();

    // Creates the file; EFCreateError when it cannot be.
    void CreateFile(const std::u16string& FileName);
    // Joint stereo at the mixing rate, constant bit rate (at most 320 kbps). False when the
    // encoder refuses the settings.
    bool InitEncoder(int32_t SampleRate, int32_t BitRate);
    // Count stereo frames; each full chunk is encoded and written. Write errors raise.
    void Append(const int16_t* Frames, int32_t Count);
    // Encodes the rest and ends the stream; the encoder and the file are closed in any case.
    // False when ending the stream failed (its last bytes are then not written).
    bool Finish();

    const std::u16string& FileName() const { return MP3FileName; }

    std::u16string MP3FileName;
    std::unique_ptr<TFileStream> MP3Stream;
    HBE_STREAM hbeStream = nullptr;
    std::vector<uint8_t> Config;
    uint32_t MP3InSamples = 0, MP3InSize = 0, MP3InPos = 0, MP3OutSize = 0, MP3OutWritten = 0;
    std::vector<uint8_t> MP3InBuffer, MP3OutBuffer;
    bool WriteFailed = false;  // some encoded bytes never reached the file

private:
    void EncodeInput(uint32_t Samples);
};

// Puts the ID3v2 tag in front of the finished file: the project's texts, this year, the encoder
// and the tempo. False when the file could not be rewritten (it is then as it was).
bool WriteRenderMP3Tag(const std::u16string& FileName, const TRenderProjectInfo& Info, double Tempo);
