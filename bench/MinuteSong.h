#pragma once
// A one-minute song (35 bars at 140 BPM) in the engine's object graph, saved as a project: kick,
// snare, hi-hat, bass, chord, pad and lead samplers playing a four-bar pattern, and a stereo
// audio clip over the whole song, each on its own mixer track (1 to 8). Each bar's first beat
// starts 15 notes (the kick, snare, hat, bass and lead, four chord and six pad notes) over the clip.
// The samples are made here and saved beside the project as WAV files, which it names.
#include "engine/app/EngineObjects.h"
#include "engine/channels/ChanListEditing.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSampleLoad.h"
#include "engine/channels/ChanWAVSample.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongState.h"
#include "engine/files/StateFileSave.h"
#include "engine/files/StateReader.h"
#include "platform/win/CodePage.h"
#include "Units/audio/WAV.h"
#include "Units/audio/WAVWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace minutesong {

constexpr int32_t Bar = 384, Beat = 96, Step = 24;  // ticks
constexpr int32_t PatternBars = 4, SongBars = 35;
constexpr int32_t SongTicks = SongBars * Bar;
constexpr double SongSeconds = SongTicks * 196.875 / 44100;
constexpr int32_t Rate = 44100;
constexpr int32_t Tracks = 8;  // channel C plays on mixer track C + 1

// The samples' levels, so that the eight tracks together stay below full scale.
constexpr double Headroom = 0.4;

using TWave = std::function<double(double Seconds)>;

// A mono sample from Left, or a stereo one from Left and Right, as a 16-bit WAV file.
inline void SaveSample(const std::string& File, double Seconds, const TWave& Left, const TWave& Right)
{
    const int32_t Frames = int32_t(Seconds * Rate), Chans = Right ? 2 : 1;
    TWAVSample S(Chans, WF_16I, Frames, true);
    auto* Data = reinterpret_cast<int16_t*>(S.WAVP);
    auto Quantize = [](double X) { return int16_t(std::lround(32767 * std::clamp(Headroom * X, -1.0, 1.0))); };
    for (int32_t I = 0; I < Frames; ++I) {
        const double T = double(I) / Rate;
        Data[Chans * I] = Quantize(Left(T));
        if (Right)
            Data[Chans * I + 1] = Quantize(Right(T));
    }
    SaveWAVFile(S, Utf8ToUtf16(File));
}

// Count partials of Hz, every StepBy-th, each at 1 / its number.
inline double Harmonics(double Hz, double T, int32_t Count, int32_t StepBy)
{
    double Sum = 0;
    for (int32_t H = 1; H <= Count; H += StepBy)
        Sum += std::sin(2 * M_PI * Hz * H * T) / H;
    return Sum;
}

// The seven instruments' samples (the pitched ones on a C) and the clip, in channel order.
inline std::vector<std::string> MakeSamples(const std::string& Folder)
{
    std::mt19937 Random(95);
    std::uniform_real_distribution<double> Uniform(-1, 1);
    auto Noise = [&] { return Uniform(Random); };
    std::vector<std::string> Files;
    auto Save = [&](const char* Name, double Seconds, const TWave& Left, const TWave& Right = nullptr) {
        Files.push_back(Folder + "/" + Name + ".wav");
        SaveSample(Files.back(), Seconds, Left, Right);
    };
    Save("kick", 0.35, [](double T) {
        return 0.9 * std::exp(-T * 12) * std::sin(2 * M_PI * (50 * T + 4 * (1 - std::exp(-T * 25))));
    });
    Save("snare", 0.25, [&](double T) {
        return std::exp(-T * 18) * (0.5 * Noise() + 0.3 * std::sin(2 * M_PI * 180 * T));
    });
    double LastNoise = 0;
    Save("hat", 0.08, [&](double T) {
        const double N = Noise(), High = N - LastNoise;
        LastNoise = N;
        return 0.3 * std::exp(-T * 60) * High;
    });
    Save("bass", 0.14, [](double T) { return 0.5 * std::exp(-T * 8) * Harmonics(65.41, T, 6, 1); });
    Save("chord", 0.6, [](double T) { return 0.3 * std::exp(-T * 3) * Harmonics(261.63, T, 2, 1); });
    Save("pad", 1.25, [](double T) {
        const double Swell = std::min(T / 0.3, 1.0) * std::min((1.25 - T) / 0.2, 1.0);
        return 0.12 * Swell * (Harmonics(261.63, T, 5, 1) + Harmonics(262.9, T, 5, 1));
    });
    Save("lead", 0.18, [](double T) {
        return 0.3 * Harmonics(523.25 * (1 + 0.004 * std::sin(2 * M_PI * 5 * T)), T, 7, 2);
    });
    // Noise under a gliding tone, a fifth apart left and right.
    Save(
        "clip", SongSeconds,
        [&](double T) { return 0.05 * Noise() + 0.1 * std::sin(2 * M_PI * (110 + 20 * std::sin(T)) * T); },
        [&](double T) { return 0.05 * Noise() + 0.1 * std::sin(2 * M_PI * (165 + 20 * std::cos(T)) * T); });
    return Files;
}

// The four-bar pattern's notes: Add(channel, time, length, key). A sample plays to its end
// whatever the note's length, so each lasts no longer than its notes at their lowest key (at
// most seven semitones below key 60, where a sample plays at its own speed).
inline void AddPatternNotes(const std::function<void(int32_t, int32_t, int32_t, int32_t)>& Add)
{
    // C, A minor, F and G: the bass's root, the chord's four notes and the pad's six.
    const int32_t Roots[PatternBars] = {60, 57, 53, 55};
    const int32_t Chords[PatternBars][4] = {{59, 60, 64, 67}, {57, 60, 64, 67}, {57, 60, 64, 65}, {55, 59, 62, 65}};
    const int32_t Pads[PatternBars][6] = {
        {55, 59, 60, 62, 64, 67}, {55, 57, 60, 62, 64, 67}, {55, 57, 60, 64, 65, 67}, {55, 57, 59, 62, 65, 67}};
    const int32_t Melody[8] = {60, 62, 64, 67, 64, 62, 60, 57};
    for (int32_t B = 0; B < PatternBars; ++B) {
        const int32_t Start = B * Bar;
        for (int32_t T = 0; T < Bar; T += Beat) {
            Add(0, Start + T, Step, 60);
            if (T == Beat || T == 3 * Beat)
                Add(1, Start + T, Step, 60);
        }
        Add(1, Start, Step, 62);  // a ghost snare on the first beat
        for (int32_t T = 0; T < Bar; T += Step)
            Add(2, Start + T, Step / 2, 60);
        for (int32_t T = 0; T < Bar; T += Beat / 2) {
            Add(3, Start + T, 40, Roots[B] + (T % Beat ? 12 : 0));
            Add(6, Start + T, 44, Melody[(T / (Beat / 2) + B) % 8]);
        }
        for (int32_t Half = 0; Half < 2; ++Half)
            for (int32_t Key : Chords[B])
                Add(4, Start + Half * Bar / 2, Bar / 2 - 12, Key);
        for (int32_t Key : Pads[B])
            Add(5, Start, Bar, Key);
    }
}

// Builds the song in E from the sample files and saves it as Project.
inline void SaveProject(TEngineObjects& E, const std::vector<std::string>& Samples, const std::string& Project)
{
    TChannelRack& Rack = E.Rack();
    std::vector<TPublicChannel*> Chans;
    for (size_t C = 0; C < Samples.size(); ++C) {
        TPublicChannel& Chan = C == 0 ? *Rack.ChanList.GetChannel(0) : InsertChannel(Rack, InsertAtEnd, false);
        if (C + 1 == Samples.size())
            Chan.SetType(ChanType_AudioClip, false);
        LoadPublicChannelSample(E.SampleWork(), Chan, Utf8ToUtf16(Samples[C]), 0);
        Chan.SetTargetFXTrack(int32_t(C) + 1);
        Chans.push_back(&Chan);
    }
    TSongState& Song = E.Song();
    auto& Notes = Song.PatternTable[1].NoteRecChan;
    Notes = std::make_unique<TNoteRecChannel>();
    AddPatternNotes([&](int32_t C, int32_t Time, int32_t Length, int32_t Key) {
        Notes->AddNoteEvent(Time, WithChanID(PianoRollItemID, uint16_t(C)), Length, Key, 0, DefaultNoteLevels);
    });
    for (int32_t Start = 0; Start < SongTicks; Start += PatternBars * Bar) {
        TPLEvent Clip{};
        Clip.ID = PatternItemBaseID + (1 << 16);
        Clip.Time = Start;
        Clip.Length = std::min(PatternBars * Bar, SongTicks - Start);
        Clip.NoteNum = int16_t(LastPLTrack - 1);
        Clip.ClipStart = Clip.ClipEnd = -1;
        Song.SongPlaylist.InsertTimedEvent(&Clip);
    }
    TPLEvent Audio{};
    Audio.ID = Chans.back()->RECEventID + 0x5000;
    Audio.Time = 0;
    Audio.Length = SongTicks;
    Audio.NoteNum = int16_t(LastPLTrack - 2);
    Audio.SetSampleStart(0);
    Audio.SetSampleEnd(float(Chans.back()->WAVSample->Length - 1));
    Song.SongPlaylist.InsertTimedEvent(&Audio);
    if (SaveStateFile(Utf8ToUtf16(Project), sfProject, TStateTarget{}, false, E.Model()) != 0)
        throw std::runtime_error("cannot save " + Project);
}

} // namespace minutesong
