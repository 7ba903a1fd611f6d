#pragma once
// The tension curve F that bends a 0..1 ramp: shared by the envelopes, the multi-point curves,
// the LFO shapes and the voice declicker.

struct TTensionParams {
    float Scale;    // signed steepness S; 0 is a straight line
    float InvScale; // 1 / |S|
    float Ln_Vol;   // ln(|S| + 1)
};

// For S = 0 the other two fields keep their values (F never reads them then).
void InitTensionCurve(TTensionParams& Params, float S);
// A knob tension -128..128; |128| gives a steepness of 634.6.
void SetEnvelopeTension(TTensionParams& Params, int T);

// F(X): S < 0 starts slow and ends fast, S > 0 starts fast and ends slow.
double TensionValue(const TTensionParams& Params, double X);
// The X at which F reaches Y, to continue a curve from a given level.
double TensionInverse(const TTensionParams& Params, double Y);
