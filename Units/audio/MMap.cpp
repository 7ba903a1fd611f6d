/*
 * Evaluates a curve whose end points stay fixed and keeps its values in a lookup cache. Each
 * Update rebuilds the cache, which takes one of three forms: one entry for a flat curve, two for a
 * straight line, or sampled values with the constant ends trimmed. Cached and rendered values are
 * relative to the centre level, while points hold absolute levels. A change to the points, MaxTime
 * or CacheLength therefore needs an Update before the cache is read again.
 */
#include "Units/audio/MMap.h"

#include <cstring>

#include "platform/dsp_ipp/ipps.h"

TMMap::TMMap()
{
    ID = meidMap;
    // The defaults run before the map's own limits are set, as a new map always has: it holds
    // (0, 0) and (MaxTime, 0) until its owner calls Default and Update.
    Default();
    FDefaultLevel = static_cast<float>(1 - FCenterLevel);
    FCaps = MEC_Zoom;
    MaxTime = 1;
    TimeUnit = 1;
}

std::unique_ptr<TCustomMEnvelope> TMMap::NewInstance() const { return std::make_unique<TMMap>(); }

void TMMap::SetCenterLevel(double Value)
{
    // Before the base update, so the rebuilt cache already sees the new default level.
    FDefaultLevel = static_cast<float>(1 - Value);
    TCustomMEnvelope::SetCenterLevel(Value);
}

float TMMap::GetDefaultLevel() const { return FDefaultLevel; }

void TMMap::SaveRestoreState(TStream& Stream, bool Save)
{
    // Loading replaces the points, so the cache has to be rebuilt; saving leaves it as it is.
    TCustomMEnvelope::SaveRestoreState(Stream, Save);
    if (!Save)
        Update();
}

std::unique_ptr<TCustomMEnvelope> TMMap::Clone() const
{
    std::unique_ptr<TCustomMEnvelope> Copy = TCustomMEnvelope::Clone();
    TMMap& M = static_cast<TMMap&>(*Copy);
    M.FDefaultLevel = FDefaultLevel;
    M.DefaultPoints = DefaultPoints;
    M.CacheLength = CacheLength;
    // Comes last because it reads the CacheLength copied just above.
    M.RebuildCache();
    return Copy;
}

void TMMap::Default()
{
    Flags = 0;
    Enabled = true;
    PointNums = TMEnvPointNums{};
    // A remembered form wins over the flat one. Neither path rebuilds the cache, so Update must
    // follow.
    if (!DefaultPoints.empty()) {
        Points = DefaultPoints;
        return;
    }
    Points.assign(2, TMEnvPoint{});
    Points[0].Level = Points[1].Level = GetDefaultLevel();
    Points[1].Delta = static_cast<float>(MaxTime);
}

bool TMMap::Point_CanMove(int32_t Index) const { return Index >= 1 && Index < NumPoints() - 1; }
bool TMMap::Point_CanDelete(int32_t Index) const { return Index >= 1 && Index < NumPoints() - 1; }

bool TMMap::IsDefault() const
{
    float Level;
    // Without a remembered form, a flat curve at the default level counts as default however many
    // points it has.
    if (DefaultPoints.empty())
        return IsFlat(Level) && Level == FDefaultLevel;
    if (DefaultPoints.size() != Points.size())
        return false;
    for (size_t I = 0; I < Points.size(); ++I) {
        const TMEnvPoint &A = Points[I], &B = DefaultPoints[I];
        if (A.Delta != B.Delta || A.Level != B.Level || A.Tension != B.Tension || A.Mode != B.Mode ||
            A.ArpBreak != B.ArpBreak || A.Flags != B.Flags)
            return false;
    }
    return true;
}

void TMMap::SaveAsDefault()
{
    // Cleared first so that IsDefault compares with the plain flat form. A map that matches it
    // stores nothing, and Default then builds the flat form itself.
    DefaultPoints.clear();
    if (!IsDefault())
        DefaultPoints = Points;
}

bool TMMap::IsFlat(float& Level) const
{
    if (Points.empty())
        return false;
    for (const TMEnvPoint& Pt : Points)
        if (Pt.Level != Points[0].Level)
            return false;
    // Level is written only when the result is true; callers must not read it otherwise.
    Level = Points[0].Level;
    return true;
}

bool TMMap::IsSimpleLine() const
{
    return Points.size() == 2 && IsTensionShape(Points[1].Mode) && Points[1].Tension == 0;
}

void TMMap::Update()
{
    TCustomMEnvelope::Update();
    RebuildCache();
}

void TMMap::RebuildCache()
{
    CacheBuffer.clear();
    CacheFirst = 0;
    // A CacheLast of -1 with an empty buffer tells readers that there is no cache.
    CacheLast = -1;
    if (CacheLength < 0)
        return;
    const float Center = static_cast<float>(FCenterLevel);
    float Level;
    if (IsFlat(Level)) {
        // With CacheLast 0 every lookup is bounded to this entry, so CacheTimeMul does not matter
        // here.
        CacheBuffer.assign(1, Level - Center);
        CacheLast = 0;
        return;
    }
    if (IsSimpleLine()) {
        // Two entries are enough for a line: CacheTimeMul turns times 0..MaxTime into positions
        // 0..1 between them.
        CacheBuffer = {Points[0].Level - Center, Points[1].Level - Center};
        CacheLast = 1;
        CacheTimeMul = static_cast<float>(1 / MaxTime);
        return;
    }
    if (CacheLength <= 0)
        return;
    std::vector<float> Values(static_cast<size_t>(CacheLength));
    // Both ends are sampled: 5 entries over a MaxTime of 1 lie 0.25 apart, from 0 to 1.
    ProcessBuffer_32FM(Values.data(), CacheLength, MaxTime / (CacheLength - 1));
    // Leading and trailing runs of one value keep only one entry each.
    auto Same = [](float A, float B) { return std::memcmp(&A, &B, sizeof A) == 0; };
    size_t First = 0;
    // For 0, 0, 0, 0.5, 1, 1 First stops at 2 and Last at 4. The cache keeps 0, 0.5, 1 with
    // CacheFirst 2, and bounded lookups still return the right end values.
    while (First + 1 < Values.size() && Same(Values[First + 1], Values[0]))
        ++First;
    size_t Last = Values.size() - 1;
    while (Last > First && Same(Values[Last - 1], Values.back()))
        --Last;
    CacheBuffer.assign(Values.begin() + static_cast<std::ptrdiff_t>(First),
                       Values.begin() + static_cast<std::ptrdiff_t>(Last) + 1);
    CacheFirst = static_cast<int32_t>(First);
    CacheLast = static_cast<int32_t>(CacheBuffer.size()) - 1;
    CacheTimeMul = static_cast<float>((CacheLength - 1) / MaxTime);
}

void TMMap::Params_JumpTo(TMEnvParams& P, double Time) const
{
    // Starts from fresh parameters and evaluates at Time directly, since a map's value does not
    // depend on earlier playback.
    Params_Init(P);
    Params_MapProcess(P, Time);
}

void TMMap::ProcessBuffer_32FM(float* Dest, int32_t Length, double Step) const
{
    float Level;
    // A flat curve is filled in one call without walking its points.
    if (IsFlat(Level)) {
        if (Length > 0)
            ippsSet_32f(static_cast<float>(Level - FCenterLevel), Dest, Length);
        return;
    }
    TCustomMEnvelope::ProcessBuffer_32FM(Dest, Length, Step);
}

void TMMap::ProcessBuffer_64FM(double* Dest, int32_t Length, double Step) const
{
    float Level;
    if (IsFlat(Level)) {
        if (Length > 0)
            ippsSet_64f(Level - FCenterLevel, Dest, Length);
        return;
    }
    TCustomMEnvelope::ProcessBuffer_64FM(Dest, Length, Step);
}
