// Offline renders of a song of 16 sampler channels (a pattern of sines from two playlist clips,
// 3.4 s). WAV: a 24-bit render on the mix thread alone and with the workers, printed as times
// real time; the same song rendered through the engine's object graph against the rig that
// joins the pieces by hand, target within 1.05. Encoding: one render to WAV, MP3 (160 kbps), Ogg Vorbis (160 kbps) and FLAC (level
// 5) against a render to WAV followed by lame -b 160, oggenc -b 160 and flac -5 on its file;
// target within 1.1x. Stems: 16 sox-made WAV files as audio clips without effects, rendered to
// a 16-bit WAV, against the sox process mixing the same files (sox -m); target within 2x.
// The minute song: its project loaded and rendered to a 16-bit WAV on one thread at the default
// quality, against the sox process mixing the eight stems our render wrote of it (sox -m), both
// from the files on disk; target within 1.5x.
#include "GraphRenderSong.h"
#include "MinuteSong.h"
#include "RatioReporter.h"
#include "RunProcess.h"
#include "engine/app/EngineObjects.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChanWAVSample.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/AudioOutput.h"
#include "engine/mixer/DelayCompensation.h"
#include "engine/mixer/FXTrackNames.h"
#include "engine/mixer/FXTrackRecording.h"
#include "engine/mixer/MixerProcessing.h"
#include "engine/mixer/OfflineRender.h"
#include "engine/mixer/tests/MixRoutineRig.h"
#include "platform/vcl/Synchronize.h"
#include "platform/win/CodePage.h"
#include "Units/audio/WAVFiles.h"
#include "Units/base/FileFolderTools.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Times whole offline renders, from starting one to its end, against encoders and sox run as child
// processes or against another way of building the engine. TBenchRender joins the mixer, routine
// and renderer by hand, and a song must be added to it before RenderToEnd. TSoxStems and
// TMinuteSongFiles prepare input files on first use, keep them until the program exits and report
// failure through Made, which the benchmarks check before timing. Each result goes by name into
// the reporter, from which main prints the ratios.
constexpr int32_t SongTicks = 768;
constexpr int32_t Channels = graphsong::Channels;
// A tick is 196.875 samples at 44100 Hz, so 768 ticks are 151,200 samples, about 3.43 seconds.
const double SongSeconds = SongTicks * 196.875 / 44100;

// The rig's base supplies the rack and mix routine; the members below add what an offline render
// needs. Each instance has its own temporary folder, which is deleted with it.
struct TBenchRender : TMixRoutineRig {
    TBenchRender()
    {
        // The tracks must exist before they can be reset, and the routine gets its mixer before
        // any song starts to play.
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        Routine.Mixer = &Proc;
        Routine.PlayRangeEnd = Routine.SongEndTick = SongTicks;
        // mkdtemp writes the unique name over the X's, so the pattern has to be a writable array.
        char Pattern[] = "/tmp/velvona-render-bench-XXXXXX";
        Folder = mkdtemp(Pattern);
    }
    void AddSamplerSong()
    {
        // AddSineSong supplies the first channel, so the loop starts at 1 and the total comes to
        // Channels.
        TPublicChannel& First = AddSineSong();
        First.SetTargetFXTrack(1);
        for (int32_t C = 1; C < Channels; ++C) {
            // Gives each channel its own pitch: channel 10 has a period of 441 / 1.5 = 294
            // samples, which is 150 Hz at 44100.
            const double Period = 441.0 / (1 + C * 0.05);
            TPublicChannel& S = AddSampler(441, [&](int32_t I) { return 0.05 * std::sin(2 * M_PI * I / Period); });
            // Spreads the channels over mixer tracks 1 to 8. Channel 7 goes to track 8 and channel
            // 8 back to track 1, beside the first channel.
            S.SetTargetFXTrack(1 + C % 8);
        }
        Play(true);
    }
    // Each file an audio clip over the whole song, on its own playlist and mixer track.
    void AddStemClips(const std::vector<std::string>& Files)
    {
        for (size_t I = 0; I < Files.size(); ++I) {
            // File indexes start at 0 but tracks at 1, so file 0 plays on track 1.
            const int32_t Track = int32_t(I) + 1;
            TPublicChannel& Clip = Rack.Add(ChanType_AudioClip);
            Clip.SetTargetFXTrack(Track);
            TChanWAVSample& S = *Clip.WAVSample;
            // Anything but 0 is a failure. Throwing here keeps a song with a missing stem from
            // being timed as if it were complete.
            if (LoadWAVFile(S, Utf8ToUtf16(Files[I])) != 0)
                throw std::runtime_error("cannot load " + Files[I]);
            S.ComputeSolidLength();
            S.Looped = false;
            // The last argument is the index of the last sample, not a count, and the length is
            // known only after the file has loaded.
            PlaceAudioClip(Clip, Track, 0, SongTicks, 0, S.Length - 1);
        }
        // Set before Play, so that playback starts with clip voices enabled.
        PlaybackLinks.StartClipVoices = true;
        Play(true);
    }
    ~TBenchRender() { std::filesystem::remove_all(Folder); }

    void UseWorkers()
    {
        // Without a task group only the flag is set. With one, its threads run the routine's task
        // loop, with Routine passed as the object.
        Routine.MultithreadGen = true;
        if (Mix().TaskGroup)
            Mix().TaskGroup->OnExecute = {TMixRoutine::MixTaskLoop, &Routine};
    }
    void RenderToEnd(const TRenderOptions& Options)
    {
        // StartRendering returns while the render is still going on, so the loop waits for its
        // end. Every call writes the same path, so repeated iterations do not pile up files.
        Render.StartRendering(Utf8ToUtf16(Folder + "/Song.wav"), Options);
        while (Render.Rendering()) {
            // Runs the calls other threads have queued for this one. Without it, a render thread
            // waiting for such a call would never finish.
            CheckSynchronize();
            // The pause leaves the core to the render threads. It can lengthen a measured render
            // by a fraction of a millisecond.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    std::string Folder;
    // The order of these members matters: each object takes references to ones declared above it,
    // and destruction runs the other way.
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Rack.Hosting, TrackLinks};
    TMixerProcessing Proc{Mixer};
    TDelayCompensationLinks DelayLinks;
    TDelayCompensation Delays{Mixer, DelayLinks};
    TFXTrackRecordingLinks RecordingLinks;
    TFXTrackRecording Recording{Mixer, Delays, Song(), RecordingLinks};
    TRecordingAudioOutputLinks OutputLinks;
    TAudioOutput Output{Mix(), Routine, OutputLinks, Rack.SongRig.Posts};
    TRenderLinks RenderLinks;
    TOfflineRender Render{Routine, Mixer, Recording, Delays, Output, Rack.Rack, RenderLinks};
};

TRenderOptions WAVOptions()
{
    TRenderOptions O;
    O.WAV = true;
    O.WAVFormat = RecordFormatInt24;
    return O;
}

// The benchmark library multiplies the value by the iterations and divides by the elapsed time:
// ten renders of the 3.43 second song in 2 seconds give about 17.
void CountRealTime(benchmark::State& State)
{
    State.counters["x_real_time"] = benchmark::Counter(SongSeconds, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RenderWAV(benchmark::State& State)
{
    TBenchRender Song;
    Song.AddSamplerSong();
    // Argument 0 leaves the rig on the mix thread alone, 1 turns the workers on.
    if (State.range(0))
        Song.UseWorkers();
    for (auto _ : State)
        Song.RenderToEnd(WAVOptions());
    CountRealTime(State);
}

void BM_RenderWAVGraph(benchmark::State& State)
{
    TGraphRender Song;
    // Set for both arguments, so the graph's own default does not matter.
    Song.E.Routine().MultithreadGen = State.range(0) != 0;
    for (auto _ : State)
        Song.RenderToEnd(WAVOptions());
    CountRealTime(State);
}

void BM_RenderEncoded(benchmark::State& State)
{
    TBenchRender Song;
    Song.AddSamplerSong();
    TRenderOptions O = WAVOptions();
    O.MP3 = O.OGG = O.FLAC = true;
    O.MP3BitRate = O.OGGBitRate = 160;
    // The compression is a fraction of 8, so level 5 becomes 0.625, to match the flac -5 of the
    // reference.
    O.FLACCompression = 5 / 8.0f;
    for (auto _ : State)
        Song.RenderToEnd(O);
    CountRealTime(State);
}

void BM_RenderWAVThenEncoders(benchmark::State& State)
{
    TBenchRender Song;
    Song.AddSamplerSong();
    // Wav is a complete quoted argument with a space after it. Base leaves its quote open, and
    // each command below closes it after adding an extension, as in '/tmp/x/Tools' plus .mp3.
    const std::string Wav = "'" + Song.Folder + "/Song.wav' ";
    const std::string Base = "'" + Song.Folder + "/Tools";
    for (auto _ : State) {
        Song.RenderToEnd(WAVOptions());
        // The commands are chained with &&, so the first failure stops the rest and gives a
        // nonzero result. flac needs -f because from the second iteration on its output file
        // already exists.
        const int Failed = std::system(("lame --quiet -b 160 " + Wav + Base + ".mp3' && oggenc -Q -b 160 -o " + Base +
                                        ".ogg' " + Wav + "&& flac -s -f -5 -o " + Base + ".flac' " + Wav)
                                           .c_str());
        if (Failed) {
            State.SkipWithError("lame, oggenc or flac failed");
            break;
        }
    }
    CountRealTime(State);
}

// 16 stereo 16-bit stems of the song's length, tones and noise, made once by sox for both sides.
struct TSoxStems {
    TSoxStems()
    {
        char Pattern[] = "/tmp/velvona-render-stems-XXXXXX";
        Folder = mkdtemp(Pattern);
        for (int32_t I = 0; I < Channels; ++I) {
            Files.push_back(Folder + "/stem" + std::to_string(I) + ".wav");
            std::vector<std::string> Args{"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", Files.back(), "synth",
                                          std::to_string(SongSeconds)};
            // Stems 3, 7, 11 and 15 are noise. The others are sines 55 Hz apart for each index:
            // stem 0 is 110 Hz and stem 2 is 220 Hz.
            if (I % 4 == 3)
                Args.push_back("pinknoise");
            else
                Args.insert(Args.end(), {"sine", std::to_string(110 + 55 * I)});
            // At a twentieth of full scale, sixteen stems add up to 0.8 at most, so their plain
            // sum does not clip.
            Args.insert(Args.end(), {"vol", "0.05"});
            // After one failure no further sox process is started, and Made stays false.
            Made = Made && RunProcess(Args);
        }
    }
    ~TSoxStems() { std::filesystem::remove_all(Folder); }

    std::string Folder;
    std::vector<std::string> Files;
    bool Made = true;
};

TSoxStems& Stems()
{
    // Built on the first call, which both benchmarks make before their loops, so sox's work is not
    // timed. Later calls reuse the files, and the folder is removed at program exit.
    static TSoxStems Made;
    return Made;
}

void BM_RenderStems(benchmark::State& State)
{
    if (!Stems().Made) {
        State.SkipWithError("sox could not make the stems");
        return;
    }
    TBenchRender Song;
    Song.AddStemClips(Stems().Files);
    for (auto _ : State)
        Song.RenderToEnd(TRenderOptions{.WAV = true});
    CountRealTime(State);
}

// The reference: the whole sox process mixing the stems into Out, once per iteration.
void SoxMix(benchmark::State& State, const std::vector<std::string>& Stems, const std::string& Out)
{
    std::vector<std::string> Args{"sox", "-m"};
    Args.insert(Args.end(), Stems.begin(), Stems.end());
    Args.push_back(Out);
    // Starting the process is part of the measured time, and each iteration overwrites the same
    // output.
    for (auto _ : State)
        if (!RunProcess(Args)) {
            State.SkipWithError("sox -m failed");
            break;
        }
}

void BM_SoxMixStems(benchmark::State& State)
{
    if (!Stems().Made) {
        State.SkipWithError("sox could not make the stems");
        return;
    }
    // The mix goes into the stems' folder but is not in Files, so it never becomes an input.
    SoxMix(State, Stems().Files, Stems().Folder + "/Mix.wav");
    CountRealTime(State);
}

// The minute song's samples, project and stems, made once for both sides.
struct TMinuteSongFiles {
    TMinuteSongFiles()
    {
        char Pattern[] = "/tmp/velvona-minute-song-XXXXXX";
        Folder = mkdtemp(Pattern);
        Project = Folder + "/Minute.vnp";
        // An exception leaving this constructor would skip the destructor and leave the folder
        // behind. Caught here, it becomes Made = false, and the benchmarks report an error
        // instead.
        try {
            TEngineObjects E;
            graphsong::MixOnOneThread(E);
            minutesong::SaveProject(E, minutesong::MakeSamples(Folder), Project);
            // With SplitMixerTracks the render writes a file per mixer track. It also records the
            // peak voice count that CountMinuteSong reports later.
            graphsong::RenderToEnd(E, Folder + "/Stems.wav", TRenderOptions{.WAV = true, .SplitMixerTracks = true},
                                   &PeakVoices);
            for (int32_t Track = 1; Track <= minutesong::Tracks; ++Track) {
                // Rebuilds the name the renderer gave the track's file, from the sanitized track
                // name. If the two differ, the file is not found below and Made turns false.
                Stems.push_back(Folder + "/Stems_" +
                                Utf16ToUtf8(SanitizeFileName(GetFXTrackName(E.Hosting(), Track, false))) + ".wav");
                Made = Made && std::filesystem::exists(Stems.back());
            }
        } catch (const std::exception&) {
            Made = false;
        }
    }
    ~TMinuteSongFiles() { std::filesystem::remove_all(Folder); }

    std::string Folder, Project;
    std::vector<std::string> Stems;
    int32_t PeakVoices = 0;
    bool Made = true;
};

TMinuteSongFiles& MinuteSong()
{
    static TMinuteSongFiles Made;
    return Made;
}

void CountMinuteSong(benchmark::State& State)
{
    State.counters["x_real_time"] =
        benchmark::Counter(minutesong::SongSeconds, benchmark::Counter::kIsIterationInvariantRate);
    // The peak comes from the render that made the stems, not from the timed ones.
    State.counters["peak_voices"] = MinuteSong().PeakVoices;
}

void BM_MinuteSongLoadAndRender(benchmark::State& State)
{
    if (!MinuteSong().Made) {
        State.SkipWithError("the minute song could not be made");
        return;
    }
    // The engine is built once, outside the timing; loading the project is inside the loop because
    // it is part of the cost compared with sox.
    TEngineObjects E;
    graphsong::MixOnOneThread(E);
    for (auto _ : State) {
        if (LoadStateFile(Utf8ToUtf16(MinuteSong().Project), sfProject, TStateTarget{}, E.Model()) != StateLoadOK) {
            State.SkipWithError("the minute song did not load");
            break;
        }
        graphsong::RenderToEnd(E, MinuteSong().Folder + "/Mix.wav", TRenderOptions{.WAV = true});
    }
    CountMinuteSong(State);
}

void BM_SoxMixMinuteStems(benchmark::State& State)
{
    if (!MinuteSong().Made) {
        State.SkipWithError("the minute song could not be made");
        return;
    }
    SoxMix(State, MinuteSong().Stems, MinuteSong().Folder + "/SoxMix.wav");
    CountMinuteSong(State);
}

// Wall-clock time is needed because the work runs on other threads or in child processes while
// this thread waits. UseRealTime also adds the /real_time suffix, and Arg the /0 or /1, that main
// looks up.
BENCHMARK(BM_RenderWAV)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderWAVGraph)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderEncoded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderWAVThenEncoders)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RenderStems)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoxMixStems)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MinuteSongLoadAndRender)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SoxMixMinuteStems)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// The reporter stores times in each benchmark's own unit, so all of them must stay in milliseconds
// to be comparable with the song length entered by hand.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TRatioReporter Reporter(TRatioReporter::ctReal);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // Milliseconds: the song's length over what a render took.
    Reporter.Times["song length"] = SongSeconds * 1000;
    // The song length stands as the first operand, so here a higher figure is better: 3428.6 ms
    // over a render of 200 ms prints 17.1. In the ratios after these two, lower is better.
    Reporter.PrintRatio("WAV render on the mix thread, times real time", "song length", "BM_RenderWAV/0/real_time", 1);
    Reporter.PrintRatio("WAV render with the workers, times real time", "song length", "BM_RenderWAV/1/real_time", 1);
    Reporter.PrintRatio("WAV render through the engine's graph over the rig's, mix thread (target <= 1.05)",
                        "BM_RenderWAVGraph/0/real_time", "BM_RenderWAV/0/real_time");
    Reporter.PrintRatio("WAV render through the engine's graph over the rig's, workers (target <= 1.05)",
                        "BM_RenderWAVGraph/1/real_time", "BM_RenderWAV/1/real_time");
    Reporter.PrintRatio("render with encoding over WAV render plus lame, oggenc and flac (target <= 1.1)",
                        "BM_RenderEncoded/real_time", "BM_RenderWAVThenEncoders/real_time");
    Reporter.PrintRatio("16 stems render over sox -m (target <= 2)", "BM_RenderStems/real_time",
                        "BM_SoxMixStems/real_time");
    Reporter.PrintRatio("minute song of 8 channels, load and render over sox -m of its stems (target <= 1.5)",
                        "BM_MinuteSongLoadAndRender/real_time", "BM_SoxMixMinuteStems/real_time");
    benchmark::Shutdown();
    return 0;
}
