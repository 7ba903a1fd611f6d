/*
 * Rebuilds a curve point by point, either from deltas or from absolute times that are turned into
 * deltas.
 */
#include "Units/audio/tests/MEnvelopeTestCurves.h"

void SetPoints(TCustomMEnvelope& Env, std::initializer_list<TPointDef> Defs)
{
    Env.ClearPoints();
    for (const TPointDef& S : Defs) {
        Env.Point_Append(S.Delta, S.Level, S.Tension);
        Env.Points.back().Mode = S.Mode;
        Env.Points.back().ArpBreak = S.ArpBreak;
    }
}

void SetTimedPoints(TCustomMEnvelope& Env, std::initializer_list<std::pair<double, float>> Pts)
{
    Env.ClearPoints();
    double Last = 0;
    for (const auto& [Time, Level] : Pts) {
        // Times must ascend: 1 followed by 1.01 is stored as 0.01.
        Env.Point_Append(static_cast<float>(Time - Last), Level, 0);
        Last = Time;
    }
    Env.Update();
}
