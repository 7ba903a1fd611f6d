#pragma once
// A note voice: one sounding (or silently managing) note of a channel. The mix routine steps
// its arpeggio, slide and levels at every tick and renders it in every slice; automation-clip
// voices send a control value instead of audio. Voices live in the engine's pool and are
// reused, so nothing here allocates.
#include "Units/audio/Articulator.h"
#include "Units/audio/DSP_Resample.h"
#include "Units/audio/Envelope.h"
#include "Units/audio/IIRParams.h"
#include "Units/audio/WAVTypes.h"
#include "engine/channels/ArpTable.h"
#include "engine/mixer/Declicker.h"

#include <cstdint>

class TChannel;
class TChanWAVSample;
class TLocalRenderer;
class TVoiceEngine;
struct TColorParams;

// Mix states.
enum : int32_t { MS_Playing = 0, MS_Released = 1, MS_QuickRelease = 2, MS_Killed = 4 };
// Short-process marks: >= 0 processed (1: the host renders nothing), negative silent.
enum : int32_t {
    SP_Render = 0,
    SP_NotRendered = 1,
    SP_AutomationClip = -1,
    SP_MonoMember = -10,
    SP_ArpMember = -20,
    SP_ArpMaster = -21,
};
// Arpeggio roles and modes.
enum : int32_t { Arp_None = 0, Arp_Master = 1, Arp_Member = 2, Arp_Chord = -1 };
enum : int32_t { ArpMode_None = 0, ArpMode_Spawn = 1, ArpMode_Slide = 2, ArpMode_Hold = 3 };

inline constexpr int32_t NoVisualKey = 0x7FFFFFFF;
inline constexpr int32_t VisualWithoutKey = 0x7FFFFFFE;
inline constexpr float NoArpPitch = 2147483648.0f;  // 2^31

// The envelope and LFO modulation of the last tick.
struct TVoiceModulation {
    float Pan = 0, VolGain = 1, FCut = 0, FRes = 0, Pitch = 0;  // pitch in cents
};

class TMixVoice : public TArpVoice {
public:
    TMixVoice();

    // TArpVoice.
    const TLevelParams& InitLevels() const override { return Levels.InitLevels; }
    const TLevelParams& OrgLevels() const override { return OrigLevels; }
    void Reactivate() override { MixState = MS_Playing; }
    void SlideTo(const TLevelParams& Goal, int32_t Ticks) override { SlideTo(Goal, Ticks, Goal.Pitch); }

    // The note logically off; true when the voice may release.
    bool Off();
    void Release();
    void QuickRelease();
    void QuickKill();
    void Kill();
    // The plugin ended the voice itself; unless KillHandle the voice forgets the handle.
    void HostKillVoice(bool KillHandle);
    // Moves the voice on without rendering.
    void Advance(int32_t Ticks, bool IsRefreshing);
    bool GetVoiceHandle();

    void SlideTo(const TLevelParams& Goal, int32_t SetLength, float GoalPitch);
    void SlideLevels();
    TLevelParams GetSlideGoalLevels() const;
    float GetBestPitch() const;
    void ComputeLevels();
    void ComputeStretch();
    // The mix routine's per-tick step of a rendered voice: arpeggio, slide, levels.
    void StepTick();

    void Visual_On();
    void Visual_Off();

    // Arpeggio (VoiceArpeggio.cpp).
    void ComputeArpNextPos();
    void ComputeArpPitch();
    void ComputeArpSlide();
    void ProcessArpStep();

    // Renders one slice of the engine's SliceLength into the target track (VoiceRender.cpp).
    void Process(TLocalRenderer& Renderer);

    TColorParams& ColorGroup() const;
    bool IsRendered() const { return ShortProcess >= 0; }

    TVoiceEngine* Engine = nullptr;
    int32_t SourceID = -1;
    TChannel* ParentChannel = nullptr;
    TChanWAVSample* WAVSample = nullptr;
    intptr_t VoiceHandle = -1;
    int32_t TargetFXTrack = 0;
    int32_t CutByNum = 0;
    int32_t Color = 0;
    int32_t ChanColorID = 0, LayerColorID = 0;
    int32_t StartPos = 0, EndPos = 0;
    TVoiceParams Levels{};
    float LastLVol = 0, LastRVol = 0;
    int32_t PitchOfs = 0;
    TLevelParams OrigLevels{}, SlideToLevels{};
    TVoiceParams_Old Levels_Old{};
    float RelVelocity = 0.5f;
    int32_t SlideStep = 0;
    TLevelParams SlideSpeed{};
    int32_t IsMono = 0;  // 1 monophonic member, -1 after it was turned off
    TEnvelopeParams EnvParams[etTargetCount] = {};
    TVoiceModulation Mods;
    TIIRParams RFParams;
    const TDeclicker* Declicker = nullptr;
    TDeclickerMem DeclickerMem;
    float LastOut[2] = {0, 0};
    TResampler Resampler;
    int32_t State = 0;  // 0 sample voice, -1 plugin-rendered voice
    int32_t IsArp = Arp_None;
    int32_t ArpMode = ArpMode_None;
    int32_t ArpStep = -1, ArpEndPos = 0, ArpNextPos = 0, ArpSlidePos = 0;
    float ArpPitch = 0, ArpPitch_S = 0, ArpPitchSpeed = 0;
    TLevelParams ArpLevelParams{};
    float NewArpPitch = NoArpPitch, NextArpPitch = NoArpPitch;
    TMixVoice* ChildVoice = nullptr;
    bool InvalidArpStep = false;
    TChannel* LayerChannel = nullptr;
    int32_t LayerIndex = -1;
    TArtParams ACArtParams;
    int32_t ACLastOutLevel = 0x7FFFFFFF;
    double ACPos = 0, ACMaxPos = 0;
    int32_t VisualKeyNum = NoVisualKey;
    uint32_t Flags = 0;
    int32_t LoopState = 0;
    int32_t MixState = MS_Playing;
    int32_t ShortProcess = SP_Render;
    int32_t FirstTime = 0;
    bool Filtered = false, RFDouble = false, IsOff = false, FillLevels_Old = false, LinkVelocity = true;
    bool VolumeEnvelopeOn = false;  // off for a sample that does not loop

private:
    void LeaveHeldList(TColorParams& Group);
    void ClearChildReferences();
    void FillOldLevels();
};
