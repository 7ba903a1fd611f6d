#pragma once
// Geometry of the envelope sheet's two pictures: where the drawn envelope's stages end, which
// wheel a click in a stage drags, and the LFO line's points.
#include <array>
#include <cstdint>
#include <vector>

#include "Units/audio/Envelope.h"

// The x positions where delay, attack, hold and decay end, from the left of a picture Width wide.
std::array<double, 4> EnvX(const TEnvelope& Env, double Width);
// The wheel tag a click at X drags: the time of its stage, or with ByTension its tension
// (stages without a tension drag their time).
int32_t EnvZoneTag(const std::array<double, 4>& Ends, double X, bool ByTension);

struct TPicturePoint {
    double X, Y;
};
// The envelope's line over a picture's inside, Width by Height, the level scaled by Scale:
// delay at 0, attack bent up to 1, hold, decay bent down to the sustain, release bent to 0.
// Ends are where delay, attack, hold, decay and release end.
struct TEnvelopeLine {
    std::vector<TPicturePoint> Points;
    std::array<TPicturePoint, 5> Ends;
};
TEnvelopeLine EnvelopeLine(const TEnvelope& Env, double Width, double Height, double Scale);
// The LFO line over a picture's inside: Width by Height, drawn LineWidth thick; Density scales
// the step counts to the display (1 at 96 pixels per inch).
std::vector<TPicturePoint> LFOPoints(const TEnvelope& Env, int32_t Target, double Width, double Height, double LineWidth,
                                 double Density);
