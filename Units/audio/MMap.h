#pragma once
// A multi-point curve used as a function from 0..1 to a level (velocity, volume and tool maps).
// Its first and last points stay at the ends; it can remember a default form and keeps a
// lookup cache of its values.
#include "Units/audio/CustomMEnvelope.h"

class TMMap : public TCustomMEnvelope {
public:
    TMMap();

    // Values minus the centre level. A reader looks a time up at index time x CacheTimeMul,
    // shifted by CacheFirst and bounded by CacheLast.
    std::vector<float> CacheBuffer;
    int32_t CacheFirst = 0, CacheLast = -1;
    float CacheTimeMul = 0;
    float FDefaultLevel = 0;
    TMEnvPoints DefaultPoints; // the remembered default form; empty when none
    // Entries wanted: below 0 no cache, 0 a cache only for flat maps and straight lines.
    int32_t CacheLength = 0;

    void SetCenterLevel(double Value) override;
    void SaveRestoreState(TStream& Stream, bool Save) override;
    std::unique_ptr<TCustomMEnvelope> Clone() const override;
    void Default() override;
    bool Point_CanMove(int32_t Index) const override;
    bool Point_CanDelete(int32_t Index) const override;
    float GetDefaultLevel() const override;
    void Update() override;
    void Params_JumpTo(TMEnvParams& P, double Time) const override;
    void ProcessBuffer_32FM(float* Dest, int32_t Length, double Step) const override;
    void ProcessBuffer_64FM(double* Dest, int32_t Length, double Step) const override;
    virtual bool IsDefault() const;

    void SaveAsDefault();
    bool IsFlat(float& Level) const;
    bool IsSimpleLine() const;

protected:
    std::unique_ptr<TCustomMEnvelope> NewInstance() const override;

private:
    void RebuildCache();
};
