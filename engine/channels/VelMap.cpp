/*
 * Samples the velocity curve into a table, so that a lookup costs one clamped array read. After a
 * change to the points, Update must run before Lookup shows it.
 */
#include "engine/channels/VelMap.h"

#include <algorithm>

TVelMap::TVelMap()
{
    Default();
    Update();
}

void TVelMap::Default()
{
    TMMap::Default();
    Points[0].Level = 0;
    Points[1].Level = 1.0f;
}

void TVelMap::Update()
{
    TMMap::Update();
    TMEnvParams P;
    Params_MapInit(P);
    // Entry 0 is the level before any advance; entry 64 follows 64 advances of 1/128, at velocity
    // 0.5.
    for (int32_t I = 0; I <= VelMapSteps; ++I) {
        if (I > 0)
            Params_MapProcess(P, 1.0 / VelMapSteps);
        MapT[size_t(I)] = P.OutLevel;
    }
}

bool TVelMap::IsDefault() const
{
    if (NumPoints() != 2)
        return false;
    const TMEnvPoint& Last = Points[1];
    return Points[0].Level == 0 && Last.Level == 1.0f && Last.Tension == 0 &&
           (Last.Mode == msSingleCurve || Last.Mode == msDoubleCurve);
}

float TVelMap::Lookup(int32_t Value) const { return MapT[size_t(std::clamp(Value, 0, VelMapSteps))]; }
