#include "Units/audio/tests/MEnvelopeTestCurves.h"

void SetPoints(TCustomMEnvelope& Env, std::initializer_list<TPointSpec> Specs)
{
    Env.ClearPoints();
    for (const TPointSpec& S : Specs) {
        Env.Point_Append(S.Delta, S.Level, S.Tension);
        Env.Points.back().Mode = S.Mode;
        Env.Points.back().ArpBreak = S.ArpBreak;
    }
}
