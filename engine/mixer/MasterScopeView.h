#pragma once
// What configuring the master monitor reads of and sets on the main window's scope control.
// The main window installs its own; the recording default answers from fields and keeps what
// it was told.
#include <cstdint>
#include <vector>

class TWAVSample;

class TMasterScopeView {
public:
    enum : int32_t { ModeSpectrum = 2 };
    virtual ~TMasterScopeView() = default;

    virtual bool IsAppClosing() = 0;
    // Places the scope in its panel, inset by the display's pixel size.
    virtual void PlaceInPanel() = 0;
    virtual bool IsWanted() = 0;
    virtual int32_t Mode() = 0;
    virtual int32_t TimeWindowSamples() = 0;
    virtual int32_t Width() = 0;
    virtual int32_t Height() = 0;
    virtual double Zoom() = 0;
    virtual int32_t GetMinProcessLength() = 0;

    // Binds the sample the scope shows, with no background picture.
    virtual void BindSample(TWAVSample* Sample) = 0;
    virtual void SetSpecNumBands(int32_t Bands) = 0;
    // The frequency scale built at start-up, for Length points.
    virtual void AssignFreqScale(int32_t Length) = 0;
    virtual void SetScaleFactor(double Factor) = 0;
    virtual void SetTiming(double BlockTimeBase, int32_t RefreshDuration, int32_t RefreshSteps) = 0;
    virtual void Refresh() = 0;
};

class TRecordingScopeView : public TMasterScopeView {
public:
    bool IsAppClosing() override { return Closing; }
    void PlaceInPanel() override { ++Placed; }
    bool IsWanted() override { return Wanted; }
    int32_t Mode() override { return ScopeMode; }
    int32_t TimeWindowSamples() override { return TimeWindow; }
    int32_t Width() override { return ScopeWidth; }
    int32_t Height() override { return ScopeHeight; }
    double Zoom() override { return ScopeZoom; }
    int32_t GetMinProcessLength() override { return MinProcessLength; }
    void BindSample(TWAVSample* Sample) override { Bound = Sample; }
    void SetSpecNumBands(int32_t Bands) override { SpecNumBands = Bands; }
    void AssignFreqScale(int32_t Length) override { FreqScaleLength = Length; }
    void SetScaleFactor(double Factor) override { ScaleFactor = Factor; }
    void SetTiming(double BlockTimeBase, int32_t RefreshDuration, int32_t RefreshSteps) override
    {
        TimeBase = BlockTimeBase;
        Duration = RefreshDuration;
        Steps = RefreshSteps;
    }
    void Refresh() override { ++Refreshed; }

    bool Closing = false, Wanted = false;
    int32_t ScopeMode = 0, TimeWindow = 0, ScopeWidth = 200, ScopeHeight = 50, MinProcessLength = 0;
    double ScopeZoom = 0;

    int32_t Placed = 0, Refreshed = 0, SpecNumBands = 0, FreqScaleLength = 0, Duration = 0, Steps = 0;
    TWAVSample* Bound = nullptr;
    double ScaleFactor = 0, TimeBase = 0;
};
