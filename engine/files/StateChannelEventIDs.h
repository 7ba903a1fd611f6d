/*
 * Numbers the events that carry channel, step and mixer track state in a stream. The writer picks
 * its call by group (StoreByte, StoreWord, StoreInt, or StoreBuffer and StoreString), so an id has
 * to stay in the range of its payload width: the ones here start at 0 for bytes, 68 for words, 128
 * for dwords and 192 for data. The reader switches on the same constants, and saved files hold the
 * raw numbers, so changing one makes existing files read wrongly.
 */
#pragma once
// Event ids of channels, their step data, mixer tracks and plugins; the plugin ids the scanner's
// files share are in ProjectFormat.h.
#include <cstdint>

#include "engine/files/frame/ProjectFormat.h"

// The colour a channel whose sample was not found takes, unless a later ID_Color sets one.
constexpr int32_t MissingSampleColor = 0x4040B0;

// byte events
constexpr uint8_t ID_ChanEnabled = 0;
constexpr uint8_t ID_ChanVolOld = 2;
constexpr uint8_t ID_ChanPanOld = 3;
constexpr uint8_t ID_ChanStretchOld = 13;
constexpr uint8_t ID_ChanPitchableOld = 14;
// The event's presence sets the state; its value is not looked at.
constexpr uint8_t ID_ChanZipped = 15;
constexpr uint8_t ID_ChanDelayFlags = 16;
constexpr uint8_t ID_SampleLoopedOld = 19;
constexpr uint8_t ID_SampleLoopType = 20;
constexpr uint8_t ID_ChanType = 21;
constexpr uint8_t ID_ChanFXTrack = 22;
constexpr uint8_t ID_FXTrackFlagsOld = 27;
// word events
constexpr uint8_t ID_StepsOld = 68;
constexpr uint8_t ID_ChanFXValue = 69;
constexpr uint8_t ID_ChanFXFlags = 70;
constexpr uint8_t ID_ChanFXCut = 71;
// Step events pack two bytes into the word: the step in the low one, the value in the high one.
// Value 100 on step 3 is 0x6403.
constexpr uint8_t ID_StepVelocity = 72;
constexpr uint8_t ID_StepPan = 73;
constexpr uint8_t ID_ChanFXPreamp = 74;
constexpr uint8_t ID_ChanFXDecay = 75;
constexpr uint8_t ID_ChanFXAttack = 76;
constexpr uint8_t ID_StepNote = 77;
constexpr uint8_t ID_StepFinePitch = 78;
constexpr uint8_t ID_ChanFXRes = 83;
constexpr uint8_t ID_ChanFXStDel = 85;
constexpr uint8_t ID_ChanFX3 = 86;
constexpr uint8_t ID_StepModY = 87;
constexpr uint8_t ID_StepModX = 88;
constexpr uint8_t ID_ChanShiftTime = 89;
constexpr uint8_t ID_StepOn = 91;
constexpr uint8_t ID_StepShift = 92;
// Holds the child's channel index, which is resolved later by ResolveLayerChildren.
constexpr uint8_t ID_ChanLayerChild = 94;
constexpr uint8_t ID_FXTrackIcon = 95;
constexpr uint8_t ID_StepRelease = 96;
constexpr uint8_t ID_ChanSwingMix = 97;
// dword events
constexpr uint8_t ID_Color = 128;
constexpr uint8_t ID_ChanDelayOld = 130;
constexpr uint8_t ID_ChanFXSine = 131;
constexpr uint8_t ID_ChanCut = 132;
constexpr uint8_t ID_SampleMiddleNote = 135;
constexpr uint8_t ID_ChanDelayFilter = 138;
constexpr uint8_t ID_ChanFXReverb = 139;
constexpr uint8_t ID_ChanStretchOldDW = 140;
constexpr uint8_t ID_ChanSSNoteOld = 141;
constexpr uint8_t ID_SampleFineTune = 142;
constexpr uint8_t ID_SampleFlags = 143;
constexpr uint8_t ID_ChanLayerFlags = 144;
constexpr uint8_t ID_ChanFilterGroup = 145;
constexpr uint8_t ID_FXTrackOutput = 147;
constexpr uint8_t ID_FXTrackColor = 149;
constexpr uint8_t ID_ChanAUSmpRate = 153;
constexpr uint8_t ID_FXTrackInput = 154;
constexpr uint8_t ID_IconIndex = 155;
// data and text events
constexpr uint8_t ID_NameOld = 192;
constexpr uint8_t ID_SampleFileName = 196;
constexpr uint8_t ID_FXTrackName = 204;
constexpr uint8_t ID_ChanDelay = 209;
constexpr uint8_t ID_ChanKV720 = 210;
constexpr uint8_t ID_ChanParams = 215;
// Sent once per envelope without an index, so the order in the stream tells which one it is.
constexpr uint8_t ID_ChanEnvelope = 218;
constexpr uint8_t ID_ChanLevels = 219;
constexpr uint8_t ID_ChanFilterOld = 220;
constexpr uint8_t ID_ChanPoly = 221;
constexpr uint8_t ID_ChanTrackLevels = 228;
constexpr uint8_t ID_ChanOfsLevels = 229;
constexpr uint8_t ID_ChanArticulator = 234;
constexpr uint8_t ID_FXRouting = 235;
constexpr uint8_t ID_FXTrackParams = 236;
