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
