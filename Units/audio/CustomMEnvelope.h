#pragma once
// A multi-point curve: points joined by one of thirteen segment shapes, with optional decay,
// sustain and sustain-loop points and arpeggio breaks. Evaluated as a running note envelope or
// as a plain function of time, rendered into buffers, saved and loaded as a versioned state.
// The curve has no lock: evaluation only writes the caller's running state, so many notes may
// evaluate one curve at once, while edits must be kept apart from evaluation by the owner.
// Defined in CustomMEnvelope.cpp unless a group names its own file.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TStream;
class TWAVSample;

struct TMEnvPoint {
    float Delta = 0;   // time from the previous point (the first: from 0), envelope time units
    float Level = 0;   // 0..1
    float Tension = 0; // -1..1, of the segment that ends here
    uint8_t Mode = 0;  // segment shape; MEnvDeletedMode marks a point for deletion
    uint8_t ArpBreak = 0; // 0 none, 1 previous, 2 same, 3 next
    uint8_t Flags = 0;    // carried along, no meaning here
    // Derived by Update: sign of the tension, or MEnvStraightLine.
    int8_t TensionSign = 0;
    // Derived by Update: shape coefficients; a tension record for the shapes 0 and 1.
    float Coef1 = 0, Coef2 = 0, Coef3 = 0;
    float SusLevelMul = 0; // derived: weight of the running level offset at this point
};
using TMEnvPoints = std::vector<TMEnvPoint>;

constexpr uint8_t MEnvDeletedMode = 255;
constexpr int8_t MEnvStraightLine = 2;

// Segment shapes.
enum : uint8_t {
    msSingleCurve, msDoubleCurve, msHold, msStairs, msSmoothStairs, msPulse, msWave,
    msSingleCurve2, msDoubleCurve2, msHalfSine, msSmooth, msSingleCurve3, msDoubleCurve3
};
// The shapes bent by their tension; with tension 0 they are straight lines (MEnvelopeShapes.cpp,
// as are MEnvSegmentShape and the segment updates).
constexpr uint32_t MEnvTensionShapes = 0x1B83;
bool IsTensionShape(uint8_t Mode);

struct TMEnvPointNums {
    int32_t Dec = -1;     // where the attack part ends and the decay part begins
    int32_t SusLoop = -1; // the sustain loop replays the segments after this point
    int32_t Sus = -1;     // a running envelope stops (or loops) here until released
    int32_t& Num(int I) { return I == 0 ? Dec : (I == 1 ? SusLoop : Sus); }
};

using TME_Flags = uint8_t;
constexpr TME_Flags ME_TempoBased = 1 << 0;
constexpr TME_Flags ME_Global = 1 << 1;
constexpr TME_Flags ME_UnipolarTension = 1 << 2;
constexpr TME_Flags ME_Frozen = 1 << 3;

using TME_Caps = uint8_t;
constexpr TME_Caps MEC_TempoBased = 0x01;
constexpr TME_Caps MEC_Global = 0x02;
constexpr TME_Caps MEC_SpecialPoints = 0x04;
constexpr TME_Caps MEC_Decay = 0x08;
constexpr TME_Caps MEC_Arp = 0x10;
constexpr TME_Caps MEC_Zoom = 0x20;
constexpr TME_Caps MEC_LevelZoom = 0x40;
constexpr TME_Caps MEC_SustainOfs = 0x80;

// Modes of a running evaluation.
enum : int32_t { mmAttack = 1, mmDecay = 3, mmLoop = 4, mmReleaseAtArp = 5, mmRelease = 6, mmFinished = 9 };

// One per note or use, owned by the caller.
struct TMEnvParams {
    int32_t Mode = mmFinished;
    int32_t PointNum = 0;  // the point the current segment ends at
    int32_t PointMode = mmFinished; // like Mode, plus mmLoop inside the sustain loop
    double Pos = 0;        // 0..1 within the current segment
    double Step = 0;       // position change per caller time unit; 0 while held
    float BaseLevel = 0, DeltaLevel = 0, LevelOfs = 0, OutLevel = 0, LFOOutLevel = 0;
    float SusLevelOfs = 0; // offset that applies from the decay point on
    bool ZeroLoop = false;
    bool ArpOff = false;   // this note is silent in the arpeggio
    int32_t ArpPos = -1, ArpIndex = -1, ArpCount = -1;
    float ArpLevel = 0;    // level held while ArpOff
    uint32_t LFOPos = 0;
    float ADSRMul[4] = {1, 1, 0, 1}; // duration multipliers: attack, decay, (sustain level), release
};

// Kinds of curve; a state only loads into a curve of the same kind.
enum : int32_t {
    meidEnvelope = 1, meidLFO = 2, meidMap = 3, meidClipEnvelope = 4, meidClipLFO = 5,
    meidVolMap = 6, meidEQMap = 7
};

constexpr double MEnvNoMaxTime = 2147483647.0;

class TCustomMEnvelope {
public:
    // Sets the field defaults only: a virtual call here would not reach the subclass, so each
    // concrete class calls Default at the end of its own constructor.
    TCustomMEnvelope();
    virtual ~TCustomMEnvelope() = default;
    TCustomMEnvelope(const TCustomMEnvelope&) = delete;
    TCustomMEnvelope& operator=(const TCustomMEnvelope&) = delete;

    double TimeScaleMul = 1; // last time-scale change, new / old
    double FTimeScale = 1;   // caller time -> envelope time
    double FCenterLevel = 0; // subtracted from every output: 0 unipolar, 0.5 bipolar
    TME_Caps FCaps = 0x3F;
    bool FClipOutput = true; // clamp offset levels to MinLevel..MaxLevel
    TMEnvPoints Points;
    TME_Flags Flags = 0;
    uint8_t Dummy[3] = {0, 0, 0}; // saved with the flags
    bool Enabled = true;
    TMEnvPointNums PointNums;
    int32_t ID = 0;
    double MinTime = 0, MaxTime = MEnvNoMaxTime;
    double MinLevel = 0, MaxLevel = 1;
    double TimeUnit = 2.0; // time base of the smoothing tool
    int32_t RealSusNum = -1; // derived: Sus, or the last point when only a loop start is set
    bool ZeroLoop = false;   // derived: the sustain loop has no length
    bool HasArp = false;     // derived

    int32_t NumPoints() const { return static_cast<int32_t>(Points.size()); }
    TME_Caps Caps() const { return FCaps; }
    bool Bipolar() const { return FCenterLevel == 0.5; }
    void SetBipolar(bool Value) { SetCenterLevel(Value ? 0.5 : 0); }
    double CenterLevel() const { return FCenterLevel; }
    bool ClipOutput() const { return FClipOutput; }
    void SetClipOutput(bool Value) { FClipOutput = Value; }
    double TimeScale() const { return FTimeScale; }

    virtual void SetCenterLevel(double Value);
    // States (MEnvelopeState.cpp, with the class parts below).
    // Save true writes the state, false reads it. A truncated or damaged state raises EReadError
    // and leaves the curve unchanged; a state of another kind or a newer version is not loaded.
    virtual void SaveRestoreState(TStream& Stream, bool Save);
    // Reads or writes a ".bnv" file; failures are swallowed (false) and leave the curve unchanged.
    bool SaveRestoreState_File(const std::u16string& FileName, bool Save);
    virtual std::unique_ptr<TCustomMEnvelope> Clone() const;
    void Assign(const TCustomMEnvelope& Source);
    virtual void Default();
    virtual bool Point_CanMove(int32_t Index) const;
    virtual bool Point_CanDelete(int32_t Index) const;
    virtual float GetDefaultLevel() const;
    virtual void Update();

    // Running evaluation (MEnvelopeEval.cpp; audio thread: no allocation).
    virtual void Params_Init(TMEnvParams& P) const;
    virtual void Params_MapInit(TMEnvParams& P) const;
    virtual void Params_Process(TMEnvParams& P, double Time) const;
    void Params_Release(TMEnvParams& P) const;
    virtual void Params_JumpTo(TMEnvParams& P, double Time) const;
    void Params_MapProcess(TMEnvParams& P, double Time) const;
    float GetLevelAtTime(double Time) const;
    // Map evaluation into buffers, one value per step (<= 0: MaxTime / (Length - 1)).
    virtual void ProcessBuffer_32FM(float* Dest, int32_t Length, double Step) const;
    virtual void ProcessBuffer_64FM(double* Dest, int32_t Length, double Step) const;
    // The whole curve (0..MaxTime) stretched over Span frames starting at frame Start.
    void ProcessBufferAt_32FM(float* Dest, int32_t Length, double Start, double Span) const;
    double WrapTime(double Time) const;
    virtual void SetTimeScale(double Scale, double TempoScale);

    // Points.
    int32_t Point_Add(double Time, float Level, float Tension);
    void Point_Append(float Delta, float Level, float Tension);   // no Update
    void Point_AddAfter(double Time, float Level, float Tension); // no Update
    int32_t Point_AutoAdd(double Time);
    void Point_Set(int32_t Index, double Delta, float Level, bool Slide);
    void Point_Delete(int32_t Index);
    bool Point_IsSpecial(int32_t Index) const;
    double Point_GetTime(int32_t Index) const;
    double GetLength() const;
    int32_t GetNumPoints() const { return NumPoints(); }
    int32_t GetPointAtTime(double Time) const;
    double Point_GetLevel(int32_t Index, float LevelOfs) const;
    int32_t Point_GetTensionSteps(int32_t Index) const;
    std::u16string Point_GetTensionHint(int32_t Index) const;
    void ScaleDeltas(double Factor);   // no Update
    void Format_DeltaToTime();         // no Update
    void Format_TimeToDelta();         // no Update
    void ClearPoints();                // no Update

    // Special points.
    void SetSustain(int32_t LoopStart, int32_t Sustain);
    int32_t GetSusLoopEnd() const;
    void ClearSpecialPoints();         // no Update
    void AdjustPoints(int32_t Index, int32_t Offset);
    void MakeAllLoop();

    // Clean-up.
    void Clean();
    void CleanDeleted();
    void CleanAfterMaxTime();
    void ScaleForMaxTime();

    // Whole-curve tools (MEnvelopeTools.cpp); each ends with Update and reports progress to the calling thread.
    // Removes points within Threshold of the line through the points kept around them, within
    // X1..X2 (X1 < 0: the whole curve).
    void Decimate(double Threshold, double X1, double X2);
    // Renders the curve at TimeUnit / 1000, smooths the rendering and makes it the new points,
    // thinned by DecimateThres. Mode 0: attack/decay smoothing (times in frames, slopes 0..1
    // share them between the forward and the backward pass); other modes: convolution with
    // ImpulseBuffer, whose length then sets both lead times. Ofs shifts the result by frames.
    // Arpeggio breaks and special points stay at their times.
    void SmoothUp(int32_t Mode, double AttTime, double AttSlope, double DecTime, double DecSlope, double Ofs,
                  TWAVSample* ImpulseBuffer, float DecimateThres);
    // Replaces the curve by the amplitude contour of the sample (times in milliseconds). Flags:
    // 1 only scales down, 2 follows (value + 1) / 2 instead of the magnitude, 4 smooth segments.
    void AnalyzeWAVSample(TWAVSample& Sample, double SmoothAtt, double SmoothDec, int32_t Flags);
    void SmoothUpAbrupt(); // softens jumps over very short segments
    void Normalize(double MinLevel, double MaxLevel);
    void YFlip();

protected:
    // A new object of the same class, for Clone.
    virtual std::unique_ptr<TCustomMEnvelope> NewInstance() const;
    // The class part of the state that follows the common part. Reading happens before anything
    // is committed: ReadStatePart keeps what it read aside, CommitStatePart takes it over.
    virtual void WriteStatePart(TStream& Stream) const;
    virtual void ReadStatePart(TStream& Stream, int32_t Version);
    virtual void CommitStatePart();

private:
    void DecimatePass(double Threshold, double SlopeWeight, double X1, double X2);
    void UpdateSegment(int32_t Index);
    void UpdateSmoothSegment(int32_t Index, int32_t LoopStart, int32_t LoopEnd);
    void UpdateSusLevelMuls(int32_t DecayPoint, int32_t SusEnd, int32_t LoopStart, double Td, double Ts, double Tr);
    void RecheckLoop(int32_t Index);
    void LoadState(TStream& Stream);
    void WriteState(TStream& Stream) const;
    double SegmentOutput(const TMEnvParams& P) const;
};

// The shape e(p), 0..1, of the segment that ends at the point, at the position p in 0..1.
double MEnvSegmentShape(const TMEnvPoint& Point, double P);
