/*
 * Loads MP3 files into samples through the system's audio codecs and saves samples through a LAME
 * library loaded at run time. Loading extracts the audio data, derives the source format from a
 * frame header, decodes to 16-bit values and then takes title, comment and tempo from the tags.
 * Saving starts an encoder stream, writes the tag and then the encoded chunks to a temporary file,
 * and closes the stream. The codec driver and the encoder's entry points are kept in file-level
 * variables, so later calls reuse them. Both directions return 0 for success and a small positive
 * code for failure.
 */
#include "Units/audio/MP3Files.h"
#include "platform/win/FileWrite.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "Units/audio/ID3Tag.h"
#include "Units/audio/ID3v2.h"
#include "Units/audio/MP3Frames.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVFiles.h"
#include "Units/base/AllTools_Progress.h"
#include "Units/base/QVLibrary.h"
#include "Units/base/Rounding.h"
#include "Units/base/SysTools.h"
#include "platform/acm/ACM.h"
#include "platform/lame/LameEnc.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/ByteOrder.h"
#include "platform/win/CodePage.h"

namespace {

// The encoder's entry points, null until LoadLameEncoder has found all four; a set CloseStream
// means that the library is ready.
struct TLameEntries {
    decltype(&beInitStream) InitStream = nullptr;
    decltype(&beEncodeChunk) EncodeChunk = nullptr;
    decltype(&beDeinitStream) DeinitStream = nullptr;
    decltype(&beCloseStream) CloseStream = nullptr;
} Lame;

void ApplyTags(const std::u16string& FileName, TWAVSample& Sample) {
    TID3v2 Tag;
    Tag.ReadFromFile(FileName);
    std::string Title, Comment, BPM;
    // The older tag is read only when there is no ID3v2 tag, so the two are not mixed. It supplies
    // no BPM, and the tempo is then left alone.
    if (Tag.FExists) {
        Title = Tag.FTitle;
        Comment = Tag.FComment;
        BPM = Tag.FBPM;
    } else {
        TID3Tag V1;
        V1.SetFileName(FileName);
        // Emptied before reading, so no text set earlier in the object can pass for the file's
        // own.
        V1.FTitle.clear();
        V1.FComment.clear();
        V1.Read();
        Title = V1.FTitle;
        Comment = V1.FComment;
    }
    Sample.Title = AnsiToUnicode(Title);
    Sample.Comments = AnsiToUnicode(Comment);
    double Tempo = 0;
    auto [End, Error] = std::from_chars(BPM.data(), BPM.data() + BPM.size(), Tempo);
    // The whole text must be one positive number: "128" sets the tempo, while "128 bpm", "0" or an
    // empty text leaves it unchanged.
    if (Error == std::errc() && End == BPM.data() + BPM.size() && Tempo > 0) {
        Sample.Tempo = Tempo;
        Sample.IsTempoGuessed = false;
    }
}

// The system's MP3 decoder driver: searched for on each load until one is found; its handle
// stays open until the program ends.
struct TMP3Driver {
    HACMDRIVERID ID = nullptr;
    HACMDRIVER Handle = nullptr;
    ~TMP3Driver() {
        if (Handle)
            acmDriverClose(Handle, 0);
    }
} MP3Driver;

HACMDRIVER FindMP3Driver() {
    if (!MP3Driver.ID)
        acmDriverEnum([](HACMDRIVERID ID, uint32_t) {
            ACMDRIVERDETAILS Details;
            if (acmDriverDetails(ID, Details, 0) != MMSYSERR_NOERROR)
                return true;
            const std::string Name = LowerCase(Details.szLongName);
            const bool Found = Name.find("fraunhofer") != std::string::npos && Name.find("mpeg") != std::string::npos &&
                               Name.find("layer-3") != std::string::npos;
            if (Found)
                MP3Driver.ID = ID;
            return !Found;
        }, ACM_DRIVERENUMF_NOLOCAL);
    // A failed open leaves the ID in place, so the next load tries to open the same driver without
    // searching again.
    if (MP3Driver.ID && !MP3Driver.Handle && acmDriverOpen(&MP3Driver.Handle, MP3Driver.ID, 0) != MMSYSERR_NOERROR)
        MP3Driver.Handle = nullptr;
    return MP3Driver.Handle;
}

std::string TempoText(double Tempo) {
    char Text[40];
    // Fifteen significant digits hide binary rounding noise, and whole tempos come out without a
    // decimal point: 120 gives "120".
    std::snprintf(Text, sizeof(Text), "%.15g", Tempo);
    return Text;
}

} // namespace

// Returns 0 for success, 2 when the audio data cannot be copied, 1 when no MP3 format is
// recognised and 3 when decoding fails or gives no audio. The sample is reset first, so its former
// content is lost even on failure.
int32_t LoadMP3File(const std::u16string& FileName, TWAVSample& Sample) {
    Sample.Default(false);
    std::vector<uint8_t> Audio;
    if (!CopyMP3Audio(FileName, Audio)) return 2;

    std::vector<uint8_t> Source;
    TMP3FrameHeader Header;
    TMPEGData Info;
    if (FindMP3Frame(Audio.data(), Audio.size(), Header) >= 0)
        Source = MP3SourceFormat(Header.Mode == 3 ? 1 : 2, Header.SampleRate, Header.BitRate,
                                 Header.FrameLength);
    else if (ReadMPEGInfo(Audio.data(), Audio.size(), Info))
        Source = MP3SourceFormat(Info.Mode == 3 ? 1 : 2, Info.SampleRate, Info.BitRate,
                                 Info.FrameLength);
    else
        return 1;

    const int32_t Channels = Source[2];
    // The rate is stored low byte first: 44100 is 0xAC44, held as 44, AC, 00.
    const uint32_t Rate = uint32_t(Source[4]) | uint32_t(Source[5]) << 8 | uint32_t(Source[6]) << 16;
    Sample.SetFormat(TWAVNumChans(Channels), WF_16I);
    Sample.SetSmpRate(Rate, IP_None);
    // Read back from the sample, so the channels and the rate must be set before this line.
    TWaveFormatBytes Dest = WaveFormatToBytes(*Sample.GetWaveFormatEx());
    // Without a driver any decoder that takes the format may; data giving no audio is no MP3.
    HACMDRIVER Driver = FindMP3Driver();
    // The size is checked first because the conversion takes a 32-bit length; a larger file is
    // refused, not cut short.
    if (Audio.size() > UINT32_MAX ||
        ConvertWaveDataToSample(Audio.data(), uint32_t(Audio.size()), Sample, Source, Dest, Driver) != 0 ||
        Sample.IsEmpty()) {
        // Drops whatever a failed conversion may have left in the sample.
        Sample.Default(false);
        return 3;
    }
    Sample.SampleFileName = FileName;
    ApplyTags(FileName, Sample);
    return 0;
}

std::vector<uint8_t> MakeLameConfig(double SampleRate, int32_t NumChans, int32_t BitRate,
                                    int32_t MaxBitRate) {
    std::vector<uint8_t> C(BE_CONFIG_SIZE, 0);
    const int32_t Rate = int32_t(Round(SampleRate));
    // Both rates are capped before they are compared below, so 400 with a maximum of 320 becomes a
    // constant 320.
    BitRate = std::min(BitRate, 320);
    MaxBitRate = std::min(MaxBitRate, 320);
    PutLE32(&C[BEC_Config], BE_CONFIG_LAME);
    PutLE32(&C[BEC_StructVersion], 1);
    PutLE32(&C[BEC_StructSize], 327);
    PutLE32(&C[BEC_SampleRate], Rate);
    // The output rate is one of three: 22050 goes up to 32000, 44100 stays and 96000 comes down to
    // 48000.
    PutLE32(&C[BEC_ReSampleRate], Rate <= 32000 ? 32000 : Rate <= 44100 ? 44100 : 48000);
    PutLE32(&C[BEC_Mode], NumChans == 1 ? BE_MP3_MODE_MONO : BE_MP3_MODE_JSTEREO);
    PutLE32(&C[BEC_Bitrate], BitRate);
    PutLE32(&C[BEC_MaxBitrate], MaxBitRate);
    PutLE32(&C[BEC_Preset], 2);
    PutLE32(&C[BEC_MpegVersion], 1);
    PutLE32(&C[BEC_CRC], -1);
    PutLE32(&C[BEC_Copyright], -1);
    PutLE32(&C[BEC_Original], -1);
    // A variable bit rate is used only when a maximum is given and differs from the base rate;
    // these flags use -1 for true.
    PutLE32(&C[BEC_EnableVBR], MaxBitRate != 0 && MaxBitRate != BitRate ? -1 : 0);
    return C;
}

bool LoadLameEncoder() {
    if (Lame.CloseStream) return true;
    void* Handle = LoadSharedDLL(u"LAMEEnc_x64.dll", true);
    if (!Handle) return false;
    // The entries are collected in a local first, so a library that lacks one of them is released
    // and Lame stays unset for a later attempt.
    TLameEntries E;
    if (!(BindEntry(Handle, "beInitStream", E.InitStream) && BindEntry(Handle, "beEncodeChunk", E.EncodeChunk) &&
          BindEntry(Handle, "beDeinitStream", E.DeinitStream) && BindEntry(Handle, "beCloseStream", E.CloseStream))) {
        FreeSharedDLL(Handle);
        return false;
    }
    Lame = E;
    return true;
}

int32_t SaveSampleAsMP3(TWAVSample& Sample, const std::u16string& FileName, int32_t BitRate,
                        TID3v2* Tag) {
    // Equal base and maximum rates select a constant bit rate.
    return SaveSampleAsMP3(Sample, FileName, BitRate, BitRate, Tag);
}

namespace {

TID3v2 SampleTag(const TWAVSample& Sample) {
    TID3v2 Tag;
    Tag.SetTitle(UnicodeToAnsi(Sample.Title));
    Tag.SetComment(UnicodeToAnsi(Sample.Comments));
    std::time_t Now = std::time(nullptr);
    std::tm Local;
    // The tag's year is the current year in local time; tm_year counts from 1900.
    localtime_r(&Now, &Local);
    Tag.SetYear(std::to_string(Local.tm_year + 1900));
    Tag.SetEncoder("LAME");
    Tag.SetBPM(TempoText(Sample.Tempo));
    return Tag;
}

// Encodes the whole sample into Fd and ends the stream; false when the encoder or a write fails.
bool EncodeSample(TWAVSample& Sample, HBE_STREAM Stream, uint32_t ChunkSamples, uint32_t OutSize, int Fd) {
    std::vector<uint8_t> Output(OutSize);
    // One chunk is ChunkSamples frames of 16-bit values.
    const int32_t Chunk = int32_t(ChunkSamples);
    // The shift gives bytes for 16-bit values in one or two channels only: 1152 frames need 2304
    // bytes in mono and 4608 in stereo. The caller turns away samples with more channels.
    std::vector<uint8_t> InputBytes(size_t(ChunkSamples) << Sample.FNumChans);
    void* Input = InputBytes.data();
    TWAVLockData Lock;
    Lock.Init();
    bool Ok = true;
    for (int32_t Position = 0; Ok && Position < Sample.Length; Position += Chunk) {
        // The last chunk may be shorter; 2500 frames in chunks of 1152 leave 196 for it.
        int32_t n = std::min(Sample.Length - Position, Chunk);
        // The end position is inclusive, hence the - 1.
        Ok = Sample.ConvertToFormatFromTo(Lock, Input, Position, Position + n - 1, Sample.FNumChans, WF_16I);
        uint32_t Produced = 0;
        ResetFPU();
        // The encoder counts single values, not frames, so n is multiplied by the channels. After
        // a failed conversion the call is skipped, and so is the write.
        Ok = Ok && Lame.EncodeChunk(Stream, uint32_t(n) * Sample.FNumChans,
                                    static_cast<int16_t*>(Input), Output.data(), &Produced) == 0;
        ResetFPU();
        Ok = Ok && WriteAllBytes(Fd, Output.data(), Produced);
        ReportThreadProgress(nullptr, Position + n, Sample.Length);
    }
    Lock.DeInit();
    uint32_t Produced = 0;
    ResetFPU();
    // Runs even after a failure, so the stream is ended in every case. The data it still held is
    // written only when everything before it succeeded.
    const bool Flushed = Lame.DeinitStream(Stream, Output.data(), &Produced) == 0;
    ResetFPU();
    return Ok && Flushed && WriteAllBytes(Fd, Output.data(), Produced);
}

} // namespace

int32_t SaveSampleAsMP3(TWAVSample& Sample, const std::u16string& FileName, int32_t BitRate,
                        int32_t MaxBitRate, TID3v2* Tag) {
    // Also guards the buffer size in EncodeSample, which holds for one or two channels only.
    if (Sample.FNumChans > 2) return 3;
    if (!LoadLameEncoder()) return 5;
    std::vector<uint8_t> Config = MakeLameConfig(Sample.FSmpRate, Sample.FNumChans, BitRate, MaxBitRate);
    uint32_t ChunkSamples = 0, OutSize = 0;
    HBE_STREAM Stream = nullptr;
    // The floating-point state is reset on both sides of the call, so neither the encoder nor the
    // code after it runs with the other's settings.
    ResetFPU();
    uint32_t Init = Lame.InitStream(Config.data(), &ChunkSamples, &OutSize, &Stream);
    ResetFPU();
    if (Init != 0) return 5;

    // The tag goes in front as the file is written: one pass, and an old file survives a failure.
    const std::vector<uint8_t> TagBytes = Tag ? Tag->BuildTag() : SampleTag(Sample).BuildTag();
    const bool Ok = SaveFileThroughTemp(Utf16ToUtf8(FileName), [&](int Fd) {
        return WriteAllBytes(Fd, TagBytes.data(), TagBytes.size()) &&
               EncodeSample(Sample, Stream, ChunkSamples, OutSize, Fd);
    });
    // Reached whether or not the file was written, so a stream that was opened is closed on both
    // outcomes.
    Lame.CloseStream(Stream);
    ResetFPU();
    return Ok ? 0 : 5;
}
