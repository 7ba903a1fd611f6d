/*
 * Holds a channel's stored settings as plain fields whose initialisers are the defaults. Event
 * items reach many of them by address, and the level and time methods of ChannelLevels.cpp turn
 * some into floats and ticks. A direct change to such a field therefore needs the matching update
 * call before it takes effect.
 */
#pragma once
// The settings of a channel that SetDefaults restores, with their defaults.
#include "Units/audio/SmpLoader_Render.h"  // TDSParams
#include "engine/channels/ChannelLevels.h"

#include <cstdint>

struct TChannelParams {
    int32_t GenType = 0;
    TIntLevels IntLevels = DefaultChannelLevels;
    int32_t FType = 0;
    TIntLevels OfsLevels = DefaultOffsetLevels;
    // Zero amounts leave tracking off. The zero MiddleOffset is a placeholder:
    // UpdateLevels_TrackMiddle works it out from Middle.
    TTrackRow TrackLevels[2] = {{DefaultVelocityMiddle, {}, 0, {}}, {DefaultKeyMiddle, {}, 0, {}}};
    int32_t PortaTime = 500;
    uint8_t Monophonic = 0;
    int32_t DelayFeed = 0, DelayPan = 12800, DelayPitch = 0, DelayNum = 4, DelayTime = 144;
    int32_t DelayFRes = 128, DelayFCut = 128;  // mod Y, mod X
    int32_t ShiftTime = 0;
    int32_t SwingMix = 128;  // 0..128
    int32_t FXValue = 128, FXSineVolValue = 0, FXSineValue = 128, FXCutValue = 1024, FXResValue = 0;
    int32_t FXPreampValue = 0, FXDecayValue = 0, FXAttackValue = 0, FXStDelValue = 2048, FX3Value = 256;
    int32_t FXRevValue = 0, FXRevType = 1;
    bool FXReverseStereo = false, FXFade = false, FXReverseSample = false;
    int32_t SSTempo = -1;  // 30..240 when set
    uint8_t ScopeVisMode = 0;
    bool ScopeMultiChannel = false;
    uint8_t Dummy0 = 0, Dummy1 = 0;
    bool SSUseRiff = true;
    bool FXCenterDC = false;
    uint8_t DelayFlags = 0;
    bool Pitchable = true;
    int32_t SSNote = -1;
    TDSParams DSParams;
    // ArpChord is stored with the shift that ResolveChannelTarget applies, so negative numbers are
    // valid. UpdateTimes caps ArpTime at MaxArpTimeKnob, 1446.
    int32_t ArpDir = 0, ArpRange = 1, ArpChord = -1, ArpTime = 1024, ArpGate = 48;
    bool ArpSlide = false;
    uint8_t Dummy2 = 0;
    bool PortaNoGate = true;
    bool AddPitchToKey = false;
    int32_t GateTime = 1447;
    // With crossfade on and several layers, a fade level of 0 plays the first at full and silences
    // the rest.
    int32_t LayerMinKey = 0, LayerMaxKey = 256, LayerFadeLevel = 0;
    bool FXNormalize = false, FXFlipY = false;
    uint8_t Dummy3 = 0;
    uint8_t DeclickMode = 0;
    int32_t FXSmoothLoopValue = 0, FXTrimValue = 0;
    int32_t ArpRepeat = 1;
    int32_t StretchTime = 0, PitchShift = 0, StretchMul = 0, StretchMode = 0, PitchRange = 2;
    bool Zipped = false;
    bool ChanEnabled = true;
    int32_t Tag = 0, Tag2 = 0;
    int32_t FileType = -1;  // 2: rendered from a riff or pattern
    int32_t SSnBars = 0, SSBaseNote = 0;
    int32_t PatEventsCount = 0, PatMinNote = 0, PatMaxNote = 0;
    bool NoMoreNotes = false, NoMoreKV720 = false;
    bool FreeType = false;
    bool OldIsStretched = false;
    bool IsSyncedPreview = false;
    float StretchMulFactor = 1;
};
