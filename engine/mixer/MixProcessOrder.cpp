// The routing rebuild: route items, the processing order, the default output hooks and the
// route-in and route-out lists.
#include "engine/mixer/MixerTracks.h"

#include "engine/mixer/FXTrackLevels.h"
#include "engine/mixer/MixResources.h"
#include "engine/mixer/PluginHosting.h"
#include "engine/mixer/PluginRacks.h"

#include <string>

void TMixerTracks::RebuildMixerRouting()
{
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    // Has to come first: the route items below must leave out the sends switched off here, and
    // BuildProcessOrder needs the reach matrix.
    const TFXReachMatrix Reach = KeepAllowedSends(Tracks(), [this](int32_t S, int32_t D) {
        Hosting.Posts.AppendDebugLogLine("Mixer send from track " + std::to_string(S) + " to track " +
                                         std::to_string(D) + " switched off: it would close a loop");
    });
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        TFXTrack& Tr = Track(T);
        Tr.RouteItems.clear();
        for (int32_t D = 0; D < FXTrackCount; ++D)
            if (Tr.RouteSends[size_t(D)].Active) {
                const float Gain = FXVolumeGain(Tr.RouteSends[size_t(D)].Vol_I);
                Tr.RouteItems.push_back({D, Gain, Gain});
            }
    }
    InstallDefaultHooks();
    BuildProcessOrder(Reach);
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        Track(T).AsioOutBufferNum = -1;
        Track(T).AsioInBufferNum.clear();
    }
    Links.ClearASIOTrackLists();
    LogProcessOrder();
    RoutingBuilt = true;
    Hosting.Links.RebuildMixerThreadingMap();
}

void TMixerTracks::InstallDefaultHooks()
{
    for (int32_t T = 0; T < FXTrackCount; ++T) {
        Track(T).MixTrackNum = -1;
        if (T == MasterFXTrack)
            Track(T).MixProc = [this](int32_t Num) { Links.ApplyMainVolumeRamp(Track(Num).Buffer()); };
        else
            Track(T).MixProc = [](int32_t) {};
    }
}

void TMixerTracks::BuildProcessOrder(const TFXReachMatrix& Reach)
{
    // Each track goes before its earliest direct destination, then before the earliest track
    // ahead of that which it reaches; the master comes last.
    int32_t Order[MixOrderLength];
    int32_t Count = 0;
    // Order holds tracks 1 to J - 1 here, and J is inserted at P. A track that reaches none of
    // them goes to the end.
    for (int32_t J = 1; J <= LastInsertFXTrack; ++J) {
        int32_t P = Count;
        for (int32_t K = 0; K < Count; ++K)
            if (Track(J).RouteSends[size_t(Order[K])].Active)
                P = K;
        // Reach also covers destinations behind tracks not placed yet. If 3 sends to 4 and 4 to 1,
        // track 3 finds 1, 2 in place and no direct destination, yet goes before 1; 4 then goes
        // before 1 as well, giving 3, 4, 1, 2. Without this step 3 would stand behind 1 and no
        // place would suit 4.
        for (int32_t K = P - 1; K >= 0; --K)
            if (Reach.Reaches(J, Order[K]))
                P = K;
        for (int32_t K = Count; K > P; --K)
            Order[K] = Order[K - 1];
        Order[P] = J;
        ++Count;
    }
    Order[Count] = MasterFXTrack;
    std::copy(Order, Order + MixOrderLength, MixProcessOrder);
}

void TMixerTracks::LogProcessOrder()
{
    std::string Line = "Mixer track map: ";
    for (int32_t K = 0; K < MixOrderLength; ++K) {
        if (K > 0)
            Line += ',';
        Line += std::to_string(MixProcessOrder[K]);
    }
    Hosting.Posts.AppendDebugLogLine(Line + "\r---");
}

void TMixerTracks::RefreshRouteTables()
{
    {
        TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
        for (int32_t T = 0; T < FXTrackCount; ++T) {
            // Both lists begin with the track itself. If 3 sends to 0, its route-out list becomes
            // 3, 0 and that of the route-ins of 0 becomes 0, 3. RouteItems must be up to date by
            // now.
            Track(T).RouteInTracks.assign(1, T);
            Track(T).RouteOutTracks.assign(1, T);
        }
        for (int32_t T = 0; T < FXTrackCount; ++T)
            for (const TFXRouteItem& Item : Track(T).RouteItems) {
                Track(T).RouteOutTracks.push_back(Item.TrackNum);
                Track(Item.TrackNum).RouteInTracks.push_back(T);
            }
    }
    // Sent once the lock taken above has been left.
    DispatchToNativePlugins(Hosting, 25, 0, 0);
}

void TMixerTracks::ResetMixerRouting()
{
    // RebuildMixerRouting enters the same reentrant lock; holding it here as well joins the
    // rebuild and the device step into one change.
    TPICriticalSectionLock Lock(Hosting.Mix.MixLock);
    RebuildMixerRouting();
    Links.ApplyDeviceBufferLength(true);
}
