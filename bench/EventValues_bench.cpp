// One million SetEventValue writes (automation: normalised, no hint or refresh) over a mix of
// channel and mixer IDs, against writing the same fields with the same scaling and running the
// same updates directly; and one million cached range lookups against std::lower_bound on a
// sorted vector of the same records.
#include "RatioReporter.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/EventValues.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/tests/SongStateFixture.h"
#include "engine/mixer/FXEventIDs.h"
#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/MixerTracks.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Times the event value store against hand-written code that does the same job. main builds one
// TBenchValues rig and publishes it through Bench, which must happen before the benchmarks run
// because three of the four reach the rig through that pointer. Both write benchmarks walk the
// list from MakeWrites, so they touch the same fields with the same values, and both lookup
// benchmarks walk the list from CachedIDList in the same scattered order. The rig is not reset
// between benchmarks, so values written by one are still there for the next. At the end the
// reporter prints one ratio for each pair.
constexpr int32_t Writes = 1000000;
constexpr int32_t Channels = 8;
constexpr int32_t CachedIDs = 1000;

// Members are constructed in declaration order and several take references to earlier ones:
// Hosting needs Mix and PluginLinks, Rack needs Hosting, and Values needs both Rack and Mixer.
// Moving a member above one that it refers to would hand out a reference to an object not yet
// constructed.
struct TBenchValues {
    TSongFixture SongRig;
    TMixResources& Mix = SongRig.Mix;
    TPluginLinks PluginLinks;
    TPluginHosting Hosting{Mix, SongRig.Posts, PluginLinks};
    TChannelLinks ChanLinks;
    TChannelRack Rack{Hosting, SongRig.Song, ChanLinks};
    TMixerTrackLinks TrackLinks;
    TMixerTracks Mixer{Hosting, TrackLinks};
    TEventValueLinks ValueLinks;
    TEventValues Values{Rack, Mixer, ValueLinks};
    // Owns the channels, while Rack.ChanList gets raw pointers to them. Being declared last, it is
    // destroyed first, while the rack each channel was built with still exists.
    std::vector<std::unique_ptr<TPublicChannel>> Chans;

    TBenchValues()
    {
        Mixer.CreateFXTracks();
        Mixer.ResetFXTracks();
        for (int32_t I = 0; I < Channels; ++I) {
            Chans.push_back(std::make_unique<TPublicChannel>(Rack, I));
            // Channels are added in index order because the direct benchmark looks them up by the
            // index in the upper bits of the ID.
            Rack.ChanList.Add(Chans.back().get());
        }
    }
};

TBenchValues* Bench = nullptr;

// The IDs an automation pattern typically drives, with the value each write gets.
struct TWrite {
    int32_t ID, Value;
};
// Builds 64 rounds of six writes, 384 in all, which the benchmarks cycle through. Round 1, for
// instance, drives channel 1 and mixer track 2 with V = 977, and both pans get the mirrored value
// 65536 - 977 = 64559.
std::vector<TWrite> MakeWrites()
{
    std::vector<TWrite> W;
    for (int32_t I = 0; I < 64; ++I) {
        const int32_t C = I % Channels, T = 1 + I % 20, V = (I * 977) % 65537;
        W.push_back({(C << 16) + CI_Vol, V});
        W.push_back({(C << 16) + CI_Pan, 65536 - V});
        W.push_back({(C << 16) + CI_Pitch, V});
        W.push_back({FXEventID(T, 0, FXItemVol), V});
        W.push_back({FXEventID(T, 0, FXItemPan), 65536 - V});
        W.push_back({FXEventID(T, 0, FXItemSend + 0), V});
    }
    return W;
}

void BM_SetEventValueWrites(benchmark::State& State)
{
    const std::vector<TWrite> W = MakeWrites();
    for (auto _ : State)
        for (int32_t I = 0; I < Writes; ++I) {
            // Both write benchmarks pick entries by the same modulo, so write number 384 starts
            // the list again at entry 0.
            const TWrite& E = W[size_t(I) % W.size()];
            benchmark::DoNotOptimize(Bench->Values.SetEventValue(E.ID, E.Value, EV_Write | EV_Normalised));
        }
}

// The same fields and updates, dispatched by a switch on what the test data holds.
void BM_DirectFieldWrites(benchmark::State& State)
{
    const std::vector<TWrite> W = MakeWrites();
    TBenchValues& B = *Bench;
    for (auto _ : State)
        for (int32_t I = 0; I < Writes; ++I) {
            const TWrite& E = W[size_t(I) % W.size()];
            // Taken and released for every write rather than once around the loop, so the
            // reference carries the cost of a lock per write.
            TPICriticalSectionLock Lock(B.Mix.MixLock);
            // Channel IDs hold the channel index above bit 15, so with eight channels they stay
            // far below this bound; the mixer IDs are expected at or above it.
            if (E.ID < 0x10000000) {
                TChannel& C = *B.Rack.ChanList.GetChannel(E.ID >> 16);
                switch (E.ID & 0xFFFF) {
                case CI_Vol: C.IntLevels.Vol = ScaleNormValue(E.Value, 0, 12800); C.UpdateLevels_Vol(); break;
                case CI_Pan: C.IntLevels.Pan = ScaleNormValue(E.Value, 0, 12800); C.UpdateLevels_Pan(); break;
                // The default case can stand for pitch because MakeWrites produces just three
                // channel parameters. Adding another there needs its own case here.
                default: C.IntLevels.Pitch = ScaleNormValue(E.Value, -4800, 4800); C.UpdateLevels_Pitch(); break;
                }
            } else {
                const TFXEventItem It = DecodeFXEventID(E.ID);
                TFXTrack& T = B.Mixer.Track(It.Track);
                const int32_t V = ScaleNormValue(E.Value, It.Min, It.Max);
                if (It.Kind == TFXEventKind::Send) {
                    // Entry 0 is fixed because MakeWrites only makes sends to track 0. The level
                    // is stored as an integer, and its gain is then copied to the route items that
                    // lead to that track.
                    T.RouteSends[0].Vol_I = V;
                    for (TFXRouteItem& R : T.RouteItems)
                        if (R.TrackNum == 0)
                            R.Vol = FXVolumeGain(V);
                } else {
                    (It.Kind == TFXEventKind::Vol ? T.Vol : T.Pan) = V;
                    UpdateFXTrackLevels(T);
                }
            }
        }
}
BENCHMARK(BM_SetEventValueWrites)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DirectFieldWrites)->Unit(benchmark::kMillisecond)->Iterations(5);

// Spreads the IDs over 8 channels, 5 blocks of 256 and 15 offsets. I = 93 gives channel 5, block 1
// and offset 2 + 2 = 4. That makes 8 * 5 * 15 = 600 different IDs, so from I = 600 on the list
// repeats its beginning.
std::vector<int32_t> CachedIDList()
{
    std::vector<int32_t> IDs;
    for (int32_t I = 0; I < CachedIDs; ++I)
        IDs.push_back(((I % Channels) << 16) + CI_Env + (I / Channels % 5) * 256 + 2 + I / 40 % 15);
    return IDs;
}

void BM_GetEventRangeCached(benchmark::State& State)
{
    const std::vector<int32_t> IDs = CachedIDList();
    int32_t Min, Max;
    // Looks up each ID once before timing starts, so the timed loop meets IDs that have already
    // been asked for.
    for (int32_t ID : IDs)
        Bench->Values.GetEventRange(ID, Min, Max);
    for (auto _ : State)
        for (int32_t I = 0; I < Writes; ++I) {
            // 7919 shares no factor with 1000, so 1000 lookups in a row visit every entry once, in
            // the order 0, 919, 838 and so on. The product passes the 32-bit range for large I,
            // hence the size_t.
            benchmark::DoNotOptimize(Bench->Values.GetEventRange(IDs[size_t(I) * 7919 % IDs.size()], Min, Max));
            benchmark::DoNotOptimize(Max);
        }
}

void BM_SortedVectorLowerBound(benchmark::State& State)
{
    const std::vector<int32_t> IDs = CachedIDList();
    std::vector<TEventRange> Sorted;
    for (int32_t ID : IDs)
        Sorted.push_back({ID, 0, 1, 0});
    std::sort(Sorted.begin(), Sorted.end(), [](const TEventRange& A, const TEventRange& B) { return A.ID < B.ID; });
    // std::unique only drops neighbours that are equal, so the sort has to come first. It leaves
    // 600 of the 1000 records.
    Sorted.erase(std::unique(Sorted.begin(), Sorted.end(), [](const TEventRange& A, const TEventRange& B) { return A.ID == B.ID; }),
                 Sorted.end());
    for (auto _ : State)
        for (int32_t I = 0; I < Writes; ++I) {
            const int32_t ID = IDs[size_t(I) * 7919 % IDs.size()];
            const auto It = std::lower_bound(Sorted.begin(), Sorted.end(), ID,
                                             [](const TEventRange& R, int32_t V) { return R.ID < V; });
            // It can be read without a check against end() because every ID searched for was also
            // put into Sorted.
            benchmark::DoNotOptimize(It->Max);
        }
}
BENCHMARK(BM_GetEventRangeCached)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SortedVectorLowerBound)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    auto Values = std::make_unique<TBenchValues>();
    Bench = Values.get();
    TRatioReporter Reporter(TRatioReporter::ctCPU);
    benchmark::RunSpecifiedBenchmarks(&Reporter);
    // The names must match the registered ones including the suffix that Iterations(5) adds;
    // changing that count means changing these strings too.
    Reporter.PrintRatio("SetEventValue_writes_vs_direct", "BM_SetEventValueWrites/iterations:5", "BM_DirectFieldWrites/iterations:5");
    Reporter.PrintRatio("GetEventRange_cached_vs_lower_bound", "BM_GetEventRangeCached/iterations:5",
                        "BM_SortedVectorLowerBound/iterations:5");
    Bench = nullptr;
    return 0;
}
