#pragma once
// Mixer track recording over the output rig: the sine song playing into track 1, the transport
// recording, a private program folder, delay compensation and recording links that keep what
// was asked; helpers that run buffers under the real-time trap, end a take and read the files.
#include "Units/base/MessageBoxHook.h"
#include "Units/base/ProgramPaths.h"
#include "engine/mixer/DelayCompensation.h"
#include "engine/mixer/FXTrackRecording.h"
#include "engine/mixer/tests/OutputRig.h"
#include "platform/win/CodePage.h"
#include "testing/OutsideTools.h"
#include "testing/RealtimeTrap.h"
#include "testing/ScopedOverride.h"
#include "testing/TempFolder.h"

#include <string>
#include <vector>

class TRecordingTestLinks : public TFXTrackRecordingLinks {
public:
    bool RecordsAudio() override { return Records; }
    std::u16string ProjectTitle() override { return Title; }
    std::u16string ProjectFileName() override { return ProjectFile; }
    bool PromptRecordingFile(const std::u16string& Caption, std::u16string& FileName) override
    {
        Prompts.push_back(Caption + u" | " + FileName);
        return PromptAnswer;
    }
    void ResetPreviewChannel() override { ++PreviewResets; }
    void AddRecordedAudioClip(const TRecordedAudioClip& Clip) override { Clips.push_back(Clip); }

    bool Records = false;
    std::u16string Title, ProjectFile;
    bool PromptAnswer = true;
    std::vector<std::u16string> Prompts;
    int32_t PreviewResets = 0;
    std::vector<TRecordedAudioClip> Clips;
};

inline void RecordingRunTrapped(void (*Run)(void*), void* Arg)
{
    vntest::AudioThreadScope Audio;
    Run(Arg);
}

struct TRecordingRig : TOutputRig {
    TRecordingRig()
    {
        Proc.Slice.RecordingState = 2;  // what the transport keeps while it records
        TakeShownMessageBoxes();
    }
    TFXTrack& T(int32_t Index) { return Mixer.Track(Index); }
    std::string FileOf(int32_t Index) { return T(Index).WAVFileName; }
    // Opens the track's file as the offline render does, in any format.
    void OpenAs(int32_t Index, int32_t Format)
    {
        TPICriticalSectionLock Lock(Mix().MixLock);
        T(Index).WAVFileName = T(Index).RecWAVFileName;
        ASSERT_TRUE(Rec.OpenFXTrackRecordingFile(Index, Format));
    }
    // Buffers of Frames on this thread, as the audio thread runs them.
    void Record(int32_t Buffers, int32_t Frames = 512)
    {
        vntest::AudioThreadScope Audio;
        for (int32_t B = 0; B < Buffers; ++B)
            Buffer(Frames);
    }
    // The end of a take for Index; the file's name, empty when none was finished.
    std::string EndTake(int32_t Index, bool Wrap = false)
    {
        std::u16string File;
        {
            TPICriticalSectionLock Lock(Mix().MixLock);
            if (Rec.FinishTrackRecording(Index, File))
                Rec.CompleteTrackRecording(Index, Wrap);
        }
        Rec.FinishOutsideMixLock();
        return Utf16ToUtf8(File);
    }
    static std::string Chunks(const std::string& Path)
    {
        return vntest::ToolOutput("python3 '" VN_TEST_DATA "/wav_chunks.py' '" + Path + "'");
    }
    static std::vector<std::string> Boxes()
    {
        std::vector<std::string> Texts;
        for (const TShownMessageBox& B : TakeShownMessageBoxes())
            Texts.push_back(Utf16ToUtf8(B.Caption + u"|" + B.Message));
        return Texts;
    }

    vntest::TTempFolder Folder;
    vntest::TScopedOverride<std::u16string> ProgramDir{ProgramFolder, Utf8ToUtf16(Folder.Slashed())};
    TDelayCompensationLinks DelayLinks;
    TDelayCompensation Delays{Mixer, DelayLinks};
    TRecordingTestLinks Links;
    TFXTrackRecording Rec{Mixer, Delays, Song(), Links};
};

inline std::string RecordedChunkLine(const std::string& Chunks, const std::string& Id)
{
    const size_t At = Chunks.find(Id + " ");
    return At == std::string::npos ? std::string() : Chunks.substr(At, Chunks.find('\n', At) - At);
}

inline int64_t RecordedDataBytes(const std::string& Chunks)
{
    const std::string Line = RecordedChunkLine(Chunks, "data");
    return Line.empty() ? -1 : std::stoll(Line.substr(5));
}

