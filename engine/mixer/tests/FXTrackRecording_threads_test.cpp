/*
 * Records a playing song through a null output device in four sample formats, then checks the
 * finished WAV chunk by chunk and with sox and sndfile-info. Each case builds a fresh rig. The
 * track is armed and its recording opened before the device starts, and the device is closed
 * before the take ends and the file is read.
 */
#include "engine/mixer/FXRecordFormats.h"
#include "engine/mixer/FXTrackRecordingFile.h"
#include "engine/mixer/tests/FXTrackRecordingRig.h"

#include <gtest/gtest.h>

#include <filesystem>

TEST(FXTrackRecording, ALiveRecordingOnTheNullDeviceIsAWAVFileOtherToolsRead)
{
    VN_REQUIRE_TOOLS("sox", "sndfile-info", "python3");
    struct TCase {
        int32_t Format;
        bool ByOption;  // the live formats come from the 32-bit option, the others as the render opens them
        // Tag is the WAV format tag, 1 for integer PCM and 3 for float. Block is the bytes of one
        // stereo frame, so 24 bits give 2 * 3 = 6.
        int32_t Tag, Block;
        const char* Encoding;
    } Cases[] = {
        {RecordFormatInt16, true, 1, 4, "16-bit Signed Integer PCM"},
        {RecordFormatInt24, false, 1, 6, "24-bit Signed Integer PCM"},
        {RecordFormatFloat, true, 3, 8, "32-bit Floating Point PCM"},
        {RecordFormatInt32, false, 1, 8, "32-bit Signed Integer PCM"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Format);
        TRecordingRig Rig;
        Rig.Mixer.Options.Rec32Bit = C.Format == RecordFormatFloat;
        Rig.Rec.ArmRecording(1, true, false);  // the sine song plays into track 1
        Rig.Links.Records = true;
        if (C.ByOption)
            Rig.Rec.StartFXTrackRecordings();
        else
            Rig.OpenAs(1, C.Format);
        ASSERT_EQ(Rig.T(1).WAVFormat, C.Format);

        Rig.Output.DS.DSBufferLength = 1024;
        Rig.MakeDevice = [] { return std::make_unique<TNullOutputStream>(TStreamPacing::AsRendered); };
        TMixerThread::ThreadGuard = RecordingRunTrapped;
        Rig.Open(0);
        // The result is kept and asserted only after the device is closed and the guard cleared: a
        // failing ASSERT returns at once and would leave the static guard set for later tests.
        const bool Written = Rig.WaitWritten(48);
        Rig.Output.CloseAudioDevice();
        TMixerThread::ThreadGuard = nullptr;
        ASSERT_TRUE(Written);
        const std::string File = Rig.EndTake(1);
        ASSERT_FALSE(File.empty());
        EXPECT_TRUE(Rig.Boxes().empty());

        const std::string Chunks = Rig.Chunks(File);
        const int64_t Data = RecordedDataBytes(Chunks);
        ASSERT_GT(Data, 0) << Chunks;
        const int64_t Frames = Data / C.Block;
        EXPECT_EQ(Data % C.Block, 0);
        // A RIFF size leaves out the 8 bytes of the chunk's own id and size.
        const std::string Size = std::to_string(std::filesystem::file_size(File) - 8);
        EXPECT_EQ(RecordedChunkLine(Chunks, "riff"), "riff " + Size + " " + Size);
        // Bits per sample are Block * 8 / 2 channels, hence Block * 4: 6 gives 24.
        EXPECT_EQ(RecordedChunkLine(Chunks, "fmt"), "fmt 16 " + std::to_string(C.Tag) + " 2 44100 " +
                                                std::to_string(44100 * C.Block) + " " + std::to_string(C.Block) + " " +
                                                std::to_string(C.Block * 4));
        // At 140 BPM a beat lasts 60 * 44100 / 140 = 18900 frames, so a take needs about 9450
        // frames to round up to one beat.
        const int64_t Beats = std::llrint(double(Frames) * 140 / (60.0 * 44100));
        EXPECT_GE(Beats, 1);
        EXPECT_EQ(RecordedChunkLine(Chunks, "acid"), "acid 5 60 128 0.0 " + std::to_string(Beats) + " 4 4 140.0");
        EXPECT_EQ(RecordedChunkLine(Chunks, "end"), "end 0");

        const std::string Sox = vntest::ToolOutput("sox --i '" + File + "'");
        EXPECT_NE(Sox.find("Channels       : 2"), std::string::npos) << Sox;
        EXPECT_NE(Sox.find("Sample Rate    : 44100"), std::string::npos) << Sox;
        EXPECT_NE(Sox.find("= " + std::to_string(Frames) + " samples"), std::string::npos) << Sox;
        EXPECT_NE(Sox.find(C.Encoding), std::string::npos) << Sox;
        const std::string Info = vntest::ToolOutput("sndfile-info '" + File + "'");
        EXPECT_NE(Info.find("Frames      : " + std::to_string(Frames)), std::string::npos) << Info;
        EXPECT_EQ(Info.find("-inf dB"), std::string::npos) << "the sine was recorded\n" << Info;
        EXPECT_NE(Info.find("data : " + std::to_string(Data)), std::string::npos) << Info;
    }
}

