#pragma once
// The headless project with a project built in it, saving and loading through memory, and a
// text dump of everything a project carries.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/channels/ChannelSample.h"
#include "engine/channels/SampleLinks.h"
#include "engine/files/tests/ByteTesting.h"
#include "engine/files/tests/HeadlessStateProject.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/VoiceEngine.h"
#include "engine/mixer/VoiceLinks.h"
#include "platform/vcl/Classes.h"
#include "testing/TempFolder.h"

struct TStateRig : THeadlessStateProject {
    TStateRig();

    // A project with something in every part a project carries.
    void BuildProject();
    std::vector<uint8_t> Save(TStreamFormat Format = sfProject, const TStateTarget& Target = {});
    int32_t Load(const std::vector<uint8_t>& Bytes, TStreamFormat Format = sfProject, const TStateTarget& Target = {});
    std::string Dump();
};

std::string DumpRecords(const TRecChannel& Chan);

// The processed-sample work of a project's channels, for loads that rebuild processed samples;
// the rack uses it while it lives.
struct TStateSampleWork {
    explicit TStateSampleWork(THeadlessStateProject& P)
        : Voices(WithVoicePools(P.Channels.SongRig.Mix), P.Channels.Hosting, P.Song, VoiceLinks),
          Work(Voices, P.Channels.Rack, Links)
    {
    }
    static TMixResources& WithVoicePools(TMixResources& Mix)
    {
        Mix.CreateVoicePools();
        return Mix;
    }
    TRecordingVoiceLinks VoiceLinks;
    TVoiceEngine Voices;
    TSampleLinks Links;
    TSampleWork Work;
};

// The program folder moved to a fresh temporary folder whose "Data/System/Empty.vnp" is the
// project of a fresh rig; put back afterwards.
struct TStateProgramFolder {
    TStateProgramFolder();
    ~TStateProgramFolder();
    vntest::TTempFolder Temp;
    std::string Path = Temp.Folder + "/";
    std::u16string OldFolder;
};
