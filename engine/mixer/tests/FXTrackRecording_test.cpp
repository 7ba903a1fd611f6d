/*
 * Plays the rig's song through the mixer, records tracks to WAV files in a temporary folder and
 * checks the files, message boxes and clips that result. A take is armed, then started by
 * StartFXTrackRecordings or, when the links already report a recording, opened by the arming
 * itself. Record runs buffers as the audio thread does, FXTrackRecordingIdle then handles full
 * files and reports losses outside it, and EndTake finishes the file. Boxes empties the list it
 * returns, so a later check sees only newer messages. The last test checks the file's header and
 * data size on a memory stream.
 */
#include "Units/base/AllTools_Text.h"
#include "Units/base/ParallelFileStream.h"
#include "engine/mixer/FXRecordFormats.h"
#include "engine/mixer/FXTrackRecordingFile.h"
#include "engine/mixer/tests/FXTrackRecordingRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <thread>

TEST(FXTrackRecording, ArmingNamesTheFileAfterTheProjectAndTheTrack)
{
    TRecordingRig Rig;
    const std::string Recorded = Rig.Folder.Slashed() + "Data/Patches/Recorded/";
    Rig.Links.ProjectFile = u"/songs/Night Drive.vnp";
    Rig.Rec.ArmRecording(1, true, false);
    // With no title set, the project's file name counts, without folder and extension; the colon
    // of the default track name becomes an underscore.
    EXPECT_EQ(Rig.T(1).RecWAVFileName, Recorded + "Night Drive_Канал_ 1.wav") << "from the project file, sanitised";

    // The project file is still set, so this also shows that a title goes before it.
    Rig.Links.Title = u"Demo";
    Rig.Mixer.SetFXTrackName(2, u"Lead/Vox");
    Rig.Rec.ArmRecording(2, true, false);
    EXPECT_EQ(Rig.T(2).RecWAVFileName, Recorded + "Demo_Lead_Vox.wav");
    EXPECT_EQ(Rig.Rec.CountArmedFXTracks(), 2);

    // Re-arming keeps the name until a file of that name exists.
    Rig.Rec.ArmRecording(2, false, false);
    Rig.Rec.ArmRecording(2, true, false);
    EXPECT_EQ(Rig.T(2).RecWAVFileName, Recorded + "Demo_Lead_Vox.wav");
    std::filesystem::create_directories(Recorded);
    // The temporary stream creates the file and closes it at the end of the statement, so the name
    // is taken when the track is armed again.
    std::ofstream(Recorded + "Demo_Lead_Vox.wav") << "take 1";
    Rig.Rec.ArmRecording(2, true, false);
    EXPECT_EQ(Rig.T(2).RecWAVFileName, Recorded + "Demo_Lead_Vox_2.wav");

    Rig.Links.PromptAnswer = false;
    Rig.Rec.ArmRecording(3, true, true);
    // One prompt in all: the armings above passed false as the last argument and asked nothing.
    ASSERT_EQ(Rig.Links.Prompts.size(), 1u);
    EXPECT_EQ(Utf16ToUtf8(Rig.Links.Prompts[0]), "Record Канал: 3 to | " + Recorded + "Demo_Канал_ 3.wav");
    EXPECT_FALSE(Rig.T(3).RecEnabled) << "cancelled";
    EXPECT_EQ(Rig.Rec.CountArmedFXTracks(), 2);
    EXPECT_TRUE(Rig.Boxes().empty());
}

TEST(FXTrackRecording, StoppingBeforeAnyAudioDeletesTheFile)
{
    TRecordingRig Rig;
    Rig.Links.Records = true;
    Rig.Rec.ArmRecording(1, true, false);  // during a recording: the file opens at once
    const std::string File = Rig.FileOf(1);
    ASSERT_NE(Rig.T(1).WAVStream, nullptr);
    EXPECT_TRUE(std::filesystem::exists(File));
    EXPECT_EQ(Rig.Links.PreviewResets, 1);
    ASSERT_FALSE(Rig.Rack.SongRig.Posts.Hints.empty());
    EXPECT_EQ(Rig.Rack.SongRig.Posts.Hints.back(), u"^bRecording audio");

    // No buffer has run since arming, so there is no audio to keep: disarming closes the stream,
    // removes the file and adds no clip.
    Rig.Rec.ArmRecording(1, false, false);
    EXPECT_EQ(Rig.T(1).WAVStream, nullptr);
    EXPECT_FALSE(std::filesystem::exists(File));
    EXPECT_TRUE(Rig.Links.Clips.empty());
    EXPECT_TRUE(Rig.Boxes().empty());
}

TEST(FXTrackRecording, AFileThatCannotBeCreatedIsReportedAfterTheLockAndTheTrackStaysArmed)
{
    TRecordingRig Rig;
    Rig.Links.Records = true;
    // Folders cannot be created under /proc, even by root, so opening the file fails wherever the
    // test runs. Arming keeps a name already set as long as no such file exists.
    Rig.T(1).RecWAVFileName = "/proc/no such folder/take.wav";
    Rig.Rec.ArmRecording(1, true, false);
    EXPECT_TRUE(Rig.T(1).RecEnabled);
    EXPECT_EQ(Rig.T(1).WAVStream, nullptr);
    const std::vector<std::string> Boxes = Rig.Boxes();
    ASSERT_EQ(Boxes.size(), 1u);
    // rfind with position 0 tests for a prefix; the text after it is left open.
    EXPECT_EQ(Boxes[0].rfind("Error|Couldn't create the take.wav file.", 0), 0u) << Boxes[0];
    EXPECT_EQ(Rig.Rack.SongRig.Posts.Hints.back(), u"^bRecording audio");
}

TEST(FXTrackRecording, LatencyCompensationPutsAnImpulseOnItsFrame)
{
    TRecordingRig Rig;
    constexpr int32_t Track = 2, InputLatency = 100, DelayMS = 10, Wanted = 1000;
    Rig.Mixer.Options.AutoPDC = false;
    Rig.Rack.Hosting.Song.ASIOInputLatency = InputLatency;
    Rig.Delays.SetFXTrackDelay(Track, DelayMS);
    Rig.Rec.ArmRecording(Track, true, false);
    Rig.Links.Records = true;
    // The samples are read back as floats below, so the file has to be in the 32-bit format.
    Rig.Mixer.Options.Rec32Bit = true;
    Rig.Rec.StartFXTrackRecordings();
    // The delay of 10 ms is 441 frames at 44100, so the precount is 541 frames plus the mix
    // buffer.
    const int32_t Precount = InputLatency + Rig.Mix().MixBufferLength + DelayMS * 44100 / 1000;
    EXPECT_EQ(Rig.T(Track).RecPrecount, Precount);

    // The input: one impulse into the track, as late as the input path makes it: Wanted frames
    // after the first tick the recording hears, plus the input latency and the buffer. The
    // track's own delay comes on top.
    int64_t FirstTick = -1;
    Rig.RoutineLinks.OnBassSynth = [&](int32_t Length) {
        // MixPos already stands at the end of the piece being rendered, so its first frame lies
        // Length earlier.
        const int64_t Start = Rig.Engine.MixPos - Length;
        if (FirstTick < 0 && Rig.Engine.AtTick)
            FirstTick = Start;
        // With the first tick at F and a mix buffer of B, the impulse enters at F + 100 + B + 1000
        // and the track delay moves it on by 441. The recording skips 100 + B + 441 frames from F,
        // which leaves it on frame 1000 of the file.
        const int64_t At = FirstTick + InputLatency + Rig.Mix().MixBufferLength + Wanted;
        if (FirstTick >= 0 && At >= Start && At < Start + Length) {
            // Only the left sample of the frame is set, and Used marks the track as having input.
            Rig.T(Track).Buffer()[2 * (At - Start)] = 1.0f;
            Rig.T(Track).Used = 2;
        }
    };
    Rig.Record(32);
    const std::string File = Rig.EndTake(Track);
    ASSERT_FALSE(File.empty());

    std::ifstream In(File, std::ios::binary);
    const std::vector<char> Bytes{std::istreambuf_iterator<char>(In), {}};
    ASSERT_GT(Bytes.size(), 44u);
    uint32_t DataSize;
    // The header takes 44 bytes, with the size of the data in its last four. Other chunks may
    // follow the audio, so the size read here and not the file's end bounds the loop.
    std::memcpy(&DataSize, Bytes.data() + 40, 4);
    ASSERT_LE(44 + size_t(DataSize), Bytes.size());
    std::vector<float> Left;
    // A frame is two floats, 8 bytes, with the left one first.
    for (size_t P = 44; P + 8 <= 44 + size_t(DataSize); P += 8) {
        float L;
        std::memcpy(&L, Bytes.data() + P, 4);
        Left.push_back(L);
    }
    ASSERT_GT(Left.size(), size_t(Wanted));
    std::vector<size_t> Heard;
    for (size_t I = 0; I < Left.size(); ++I)
        if (std::abs(Left[I]) > 0.5f)
            Heard.push_back(I);
    // Comparing the whole list also catches a second impulse or one spread over neighbouring
    // frames.
    EXPECT_EQ(Heard, std::vector<size_t>{size_t(Wanted)});
}

TEST(FXTrackRecording, TheSizeLimitFinishesOneFileWithValidSizesWhileOthersGoOn)
{
    VN_REQUIRE_TOOLS("python3");
    TRecordingRig Rig;
    constexpr int32_t FramesAllowed = 3000;
    // Room for the header, for the chunks written after the audio and for exactly 3000 stereo
    // float frames.
    Rig.Rec.FileSizeLimit = 44 + RecordingTailBytes + 8 * FramesAllowed;
    // Without compensation there is no precount to skip, so the frame counts below follow from the
    // buffers alone.
    Rig.Mixer.Options.RecLatencyCompensation = false;
    Rig.Rec.ArmRecording(1, true, false);
    Rig.Links.Records = true;
    Rig.Rec.StartFXTrackRecordings();
    Rig.Record(4);
    Rig.Rec.ArmRecording(2, true, false);  // armed later: at most 1024 frames when the first stops
    // Track 1 has now had 6 buffers of 512, 3072 frames, and passes its 3000 in the last of them.
    Rig.Record(2);
    EXPECT_TRUE(Rig.T(1).RecFileFull);
    EXPECT_FALSE(Rig.T(2).RecFileFull);
    const std::string First = Rig.FileOf(1);

    // The audio thread only marks the file as full; this call closes it and shows the warning.
    Rig.Rec.FXTrackRecordingIdle();
    EXPECT_EQ(Rig.T(1).WAVStream, nullptr);
    EXPECT_EQ(Rig.Boxes(), (std::vector<std::string>{
                               "Warning|Recording of Канал: 1 stopped: the file reached the 4 GB limit of WAV files."}));
    const std::string Chunks = Rig.Chunks(First);
    // The data stops at exactly 24000 bytes although the sixth buffer went on, and the acid chunk
    // still fits in the space kept for it.
    EXPECT_EQ(RecordedDataBytes(Chunks), 8 * FramesAllowed) << Chunks;
    EXPECT_NE(RecordedChunkLine(Chunks, "acid"), "");
    EXPECT_EQ(RecordedChunkLine(Chunks, "end"), "end 0");
    EXPECT_LE(int64_t(std::filesystem::file_size(First)), Rig.Rec.FileSizeLimit);

    ASSERT_NE(Rig.T(2).WAVStream, nullptr);
    Rig.Record(2);
    Rig.Rec.FXTrackRecordingIdle();
    const std::string Second = Rig.EndTake(2);
    EXPECT_TRUE(Rig.Boxes().empty());
    // Track 2 had at most 1024 frames when the first file stopped, so more than that proves it
    // went on.
    EXPECT_GT(RecordedDataBytes(Rig.Chunks(Second)), 8 * 1024) << "still recording after the first stopped";
}

TEST(FXTrackRecording, AFailingDiskIsReportedAndTheFileKeepsWhatWasWritten)
{
    VN_REQUIRE_TOOLS("python3");
    TRecordingRig Rig;
    Rig.Mixer.Options.RecLatencyCompensation = false;
    Rig.Rec.ArmRecording(1, true, false);
    Rig.Links.Records = true;
    Rig.Rec.StartFXTrackRecordings();
    const std::string File = Rig.FileOf(1);

    // Files of this process may not grow past the limit: writes beyond it fail as on a full
    // disk, mid-frame.
    constexpr int32_t FramesOnDisk = 1500;
    rlimit Old{};
    getrlimit(RLIMIT_FSIZE, &Old);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error that can
    // be reported.
    const auto OldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Small = Old;
    // The limit is 12049 bytes, 5 bytes into the frame after the 1500th. Only the soft limit
    // changes, so it can be raised again without privileges.
    Small.rlim_cur = 44 + 8 * FramesOnDisk + 5;
    setrlimit(RLIMIT_FSIZE, &Small);
    Rig.Record(8);
    // The take ends while the limit still holds: sizes in the header can be rewritten, as they lie
    // below it, but nothing can be added at the end.
    const std::string Finished = Rig.EndTake(1);
    // Restored before the checks, since the python process started there would inherit the limit.
    setrlimit(RLIMIT_FSIZE, &Old);
    std::signal(SIGXFSZ, OldSignal);

    EXPECT_EQ(Finished, File);
    const std::vector<std::string> Boxes = Rig.Boxes();
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].rfind("Error|Recording of Канал: 1 is incomplete: Cannot write to file", 0), 0u) << Boxes[0];
    EXPECT_NE(Boxes[0].find("File too large"), std::string::npos) << Boxes[0];
    const std::string Chunks = Rig.Chunks(File);
    // The 5 bytes of the broken frame are cut off, which leaves 12000.
    EXPECT_EQ(RecordedDataBytes(Chunks), 8 * FramesOnDisk) << Chunks;
    EXPECT_EQ(RecordedChunkLine(Chunks, "acid"), "") << "no room for it";
    EXPECT_EQ(RecordedChunkLine(Chunks, "end"), "end 0");
    // A RIFF size leaves out the 8 bytes of its own id and size field: a file of 12044 bytes
    // states 12036.
    const std::string Size = std::to_string(std::filesystem::file_size(File) - 8);
    EXPECT_EQ(RecordedChunkLine(Chunks, "riff"), "riff " + Size + " " + Size);
}

TEST(FXTrackRecording, ASlowDiskLosesNothingUpToTheBuffersAndWhatItLosesPastThemIsToldAtOnce)
{
    VN_REQUIRE_TOOLS("python3");
    // Static, so that the lambda can use it without a capture and still convert to a plain
    // function pointer; atomic, because the hook waits on it while this thread goes on.
    static std::atomic<bool> Stalled;
    // Set apart from the definition, since a static is initialised only once and a repeated run
    // would otherwise start with the disk released.
    Stalled = true;
    vntest::TScopedOverride<void (*)()> SlowDisk(ParallelFileStreamDiskHook, [] {
        while (Stalled.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    TRecordingRig Rig;
    Rig.Rec.BufferSeconds = 1;
    Rig.Mixer.Options.RecLatencyCompensation = false;
    Rig.Rec.ArmRecording(1, true, false);
    Rig.Links.Records = true;
    Rig.Rec.StartFXTrackRecordings();
    ASSERT_NE(Rig.T(1).WAVStream, nullptr);
    TParallelFileStream& Stream = *Rig.T(1).WAVStream;
    // Taken before any audio; the room shrinks by what is appended, so the difference later gives
    // the length of the take.
    const int64_t Room = Rig.T(1).RecDataRoom;
    // Bytes to time at 8 bytes a frame: at 44100 frames a second, 352800 bytes read as one second.
    const auto Seconds = [&](int64_t Bytes) {
        return Utf16ToUtf8(FloatToStrRounded(double(Bytes) / (8.0 * Rig.Mix().MixSampleRate), 2)) + " seconds";
    };

    Rig.Record(80);  // under a second of audio while the disk takes nothing
    Rig.Rec.FXTrackRecordingIdle();
    EXPECT_EQ(Stream.LostBytes(), 0);
    EXPECT_TRUE(Rig.Boxes().empty());

    // Together 160 buffers, 81920 frames, more than the one second the stream can hold while
    // nothing reaches the disk.
    Rig.Record(80);
    Rig.Rec.FXTrackRecordingIdle();
    const int64_t FirstLoss = Stream.LostBytes();
    ASSERT_GT(FirstLoss, 0);
    EXPECT_EQ(Rig.Boxes(), (std::vector<std::string>{"Warning|Recording of Канал: 1 is losing audio: the disk cannot "
                                                      "keep up. " + Seconds(FirstLoss) +
                                                      " missing so far, left silent so that the rest keeps its time."}));
    // The disk is still stalled and more audio is lost, but the running warning is not repeated.
    Rig.Record(20);
    Rig.Rec.FXTrackRecordingIdle();
    EXPECT_TRUE(Rig.Boxes().empty()) << "told once a take";

    Stalled = false;
    // Waits until the stream can take one buffer again, 512 frames of 8 bytes, so that the take
    // goes on after the gap.
    Stream.WaitForRoom(8 * 512);
    Rig.Record(8);
    // Read while the take is open, as Stream refers to the track's stream, which EndTake closes.
    const int64_t Lost = Stream.LostBytes();
    EXPECT_GT(Lost, FirstLoss);
    const int64_t Appended = Room - Rig.T(1).RecDataRoom;
    const std::string File = Rig.EndTake(1);
    // Appended counts the lost bytes too, so equal sizes mean that the gaps were filled and later
    // audio keeps its place.
    EXPECT_EQ(RecordedDataBytes(Rig.Chunks(File)), Appended) << "the lost audio is silence of its length";
    EXPECT_EQ(Rig.Boxes(), (std::vector<std::string>{"Warning|Recording of Канал: 1 lost " + Seconds(Lost) +
                                                      " of audio in all: the disk could not keep up. The gaps are "
                                                      "silent in " + File + "."}));
}

TEST(FXTrackRecording, ASongModeRecordingBecomesAnAudioClipOnTheTrackItSendsTo)
{
    TRecordingRig Rig;
    Rig.Mixer.Options.AutoDisarm = true;
    // With the master send off and send 5 on, the clip has to land on track 5, not on the recorded
    // track 1 or the master.
    Rig.T(1).RouteSends[MasterFXTrack].Active = false;
    Rig.T(1).RouteSends[5].Active = true;
    Rig.Rec.ArmRecording(1, true, false);
    Rig.Links.Records = true;
    Rig.Rec.StartFXTrackRecordings();
    Rig.Record(16);
    // Read before the take ends, to be compared with the time of the clip.
    const int32_t Start = Rig.T(1).RecStartTime;
    EXPECT_GE(Start, 0);
    const std::string File = Rig.EndTake(1, true);
    ASSERT_EQ(Rig.Links.Clips.size(), 1u);
    const TRecordedAudioClip& Clip = Rig.Links.Clips[0];
    EXPECT_EQ(Utf16ToUtf8(Clip.ChannelPreset), Rig.Folder.Slashed() + "Data/System/RecAudioTrack.bst");
    EXPECT_EQ(Utf16ToUtf8(Clip.SampleFile), File);
    EXPECT_EQ(Clip.FXTrack, 5);
    EXPECT_EQ(Clip.FilterGroup, u"Audio");
    EXPECT_EQ(Clip.Time, Start);
    EXPECT_TRUE(Clip.ClipFlag) << "a wrapped take";
    EXPECT_FALSE(Rig.T(1).RecEnabled) << "auto-disarm";

    // In pattern mode the file is all there is.
    Rig.Song().SongMode = false;
    // Auto-disarm switched the track off, so it is armed again; the links still report a
    // recording, so the file opens without another start.
    Rig.Rec.ArmRecording(1, true, false);
    Rig.Record(16);
    EXPECT_FALSE(Rig.EndTake(1).empty());
    EXPECT_EQ(Rig.Links.Clips.size(), 1u);
}

TEST(FXTrackRecordingFile, TheDataIsCutToWholeFramesAndPaddedToEven)
{
    struct TCase {
        int32_t DataBytes, FrameSize;
        int64_t WantData, WantFileSize;
    } Cases[] = {{5, 1, 5, 50}, {5, 2, 4, 48}, {12, 6, 12, 56}, {0, 4, 0, 44}};
    for (const TCase& C : Cases) {
        TMemoryStream S;
        const int32_t DataChunkPos = WriteRecordingHeader(S, RecordFormatInt16, 44100);
        const std::vector<uint8_t> Data(size_t(C.DataBytes), 0xAB);
        S.WriteBuffer(Data.data(), int64_t(Data.size()));
        EXPECT_EQ(FinishRecordingData(S, DataChunkPos, C.FrameSize, true), C.WantData) << C.DataBytes;
        // An assertion that stops the test, because the pad check below reads the byte at this
        // size less one.
        ASSERT_EQ(S.GetSize(), C.WantFileSize) << C.DataBytes;
        const auto* P = static_cast<const uint8_t*>(S.Memory());
        // DataChunkPos is where the data size is stored, low byte first; two bytes are enough for
        // sizes up to 12.
        EXPECT_EQ(P[DataChunkPos] | P[DataChunkPos + 1] << 8, C.WantData);
        if (C.WantData & 1) {
            // The pad byte is not part of the stated size. The data is filled with 0xAB, so a zero
            // here cannot be a leftover of it.
            EXPECT_EQ(P[C.WantFileSize - 1], 0) << "pad byte";
        }
    }
}
