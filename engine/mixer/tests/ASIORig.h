#pragma once
// The callback output over the output rig's song: a fake driver of 8 outputs and 4 inputs (the
// test may change its set-up before opening), the output management wired to it as the engine
// wires it, and the mix routine fetching the driver's inputs. Over another rig built on the
// output rig (recording), that rig's parts stay until the device is closed.
#include "engine/mixer/ASIOOutput.h"
#include "engine/mixer/PluginDevice.h"
#include "engine/mixer/tests/OutputRig.h"
#include "platform/audio/ASIOSampleTypes.h"
#include "platform/audio/FakeASIODriver.h"

#include <cmath>
#include <cstring>

inline const TGUID FakeASIODriverID = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};

template <class TBase>
struct TASIORigOn : TBase {
    using TBase::Mixer, TBase::Output, TBase::OutputLinks, TBase::RoutineLinks;

    TASIORigOn()
    {
        for (int32_t C = 1; C <= 8; ++C)
            Setup.Outputs.push_back({"Out " + std::to_string(C), ASIOSTFloat32LSB, C <= 4 ? 0 : 1});
        for (int32_t C = 1; C <= 4; ++C)
            Setup.Inputs.push_back({"In " + std::to_string(C), ASIOSTInt24LSB, 0});
        Setup.PreferredSize = 512;
        OutputLinks.ASIO = &ASIO;
        OutputLinks.PluginDevice = &Plugin;
        OutputLinks.Mixer = &Mixer;
        RoutineLinks.OnFetchASIOInputs = [this] { ASIO.FetchASIOInputs(); };
        ASIO.ListDriversProc = [](TAsioDriverList& List) { List = {{FakeASIODriverID, "Fake driver", ""}}; };
        ASIO.CreateDriver = [this](const TGUID& Id) -> std::unique_ptr<TASIODriver> {
            if (!(Id == FakeASIODriverID))
                return nullptr;
            auto D = std::make_unique<TFakeASIODriver>(Setup);
            Fake = D.get();
            ++DriversMade;
            return D;
        };
        Output.AudioDeviceList = {{"Fake driver", OutputKind_ASIO, FakeASIODriverID, 0, 0, 0},
                                  {"(нет) ", OutputKind_None, {}, 0, 0, 0}};
    }
    ~TASIORigOn()
    {
        Output.CloseAudioDevice();
        OutputLinks.ASIO = nullptr;
        OutputLinks.PluginDevice = nullptr;
    }

    // Per slice, Level written into each of Tracks as they render, so that a test can tell
    // what reached which output.
    void FeedTracks(std::vector<std::pair<int32_t, float>> Levels)
    {
        RoutineLinks.OnBassSynth = [this, Levels](int32_t Slice) {
            for (const auto& [Track, Level] : Levels) {
                TFXTrack& T = Mixer.Track(Track);
                std::fill(T.Buffer(), T.Buffer() + 2 * Slice, Level);
                T.Used = 2;
            }
        };
    }
    // The float samples of buffer entry Entry's half Index.
    std::vector<float> HalfSamples(int32_t Entry, int32_t Index)
    {
        std::vector<float> S(size_t(Fake->BufferSize));
        std::memcpy(S.data(), Fake->Half(Entry, Index), S.size() * sizeof(float));
        return S;
    }

    TFakeASIOSetup Setup;
    TFakeASIODriver* Fake = nullptr;  // the driver last made
    int32_t DriversMade = 0;
    TASIOOutput ASIO{Output, Mixer};
    TPluginDevice Plugin{Output, Mixer};
};

using TASIORig = TASIORigOn<TOutputRig>;
