#pragma once
// Voice declicking: one attack shape and one decay shape precomputed for the mixing rate and
// shared by many voices; each voice keeps its own progress in a TDeclickerMem.
#include <cstdint>
#include <vector>

class TAudioRenderer;

enum TDeclickMode : uint8_t { DM_None = 0, DM_Filter = 1, DM_Offset = 2, DM_Fade = 3 };

struct TDeclickerMem {
    static constexpr int32_t NoAttack = 0x7FFFFFFF;
    int32_t AttPos = NoAttack;  // attack samples done
    int32_t DecPos = -1;        // decay samples done; -1 before the decay starts
    int32_t DecDelay = 0;       // samples to wait before the decay starts
    float Mem[4] = {};          // attack offset L/R, then the decay's held value or filter memory L/R
};

class TDeclicker {
public:
    struct TSide {
        TDeclickMode Mode = DM_None;
        int32_t Length = 0;
        std::vector<float> Gain;
        std::vector<float> Coef;  // DM_Filter only
    };
    enum : int32_t { Attack = 0, Decay = 1 };

    // Times in milliseconds, tensions as curve-shape values. A DM_Filter attack is built as
    // DM_Offset.
    void Init(TDeclickMode SetAttMode, double AttTime, double AttTns, TDeclickMode SetDecMode, double DecTime,
              double DecTns, const TAudioRenderer& AudioRenderer);
    void Reset(TDeclickerMem& DeclickerMem, bool SetEnableAttack) const;
    // Applies the attack and the decay to stereo float frames in place.
    void Process_32FS(TDeclickerMem& DeclickerMem, float* Buffer, int32_t Length) const;
    // Moves a running attack on by Length samples, not beyond its end.
    void Advance(TDeclickerMem& DeclickerMem, int32_t Length) const;
    // A fade side's curve at Time 0..1; -1 for the other modes.
    float GetLevel(int32_t AttDec, double Time) const;

    TSide ADParams[2];

private:
    void ProcessAttack(TDeclickerMem& M, float* Buffer, int32_t Length) const;
    void ProcessDecay(TDeclickerMem& M, float* Buffer, int32_t Length) const;
};
