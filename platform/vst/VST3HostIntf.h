/*
 * Declares what a plugin may call on its host. The plugin gets the application object as the
 * context of initialize and the component handler through setComponentHandler; with them it
 * reports edits, asks for a restart and creates messages to send over IConnectionPoint. The IID
 * constants at the end are the keys under which it queries these interfaces.
 */
#pragma once
// The host side of VST3 that a plugin calls: the host application, the component handler and
// its restart flags, the unit handler, messages and their attribute lists. Methods are virtual
// in the order below (the vtable slots plugins are built against).
#include <cstdint>

#include "platform/vst/VST3ComponentIntf.h"

using AttrID = const char*;

// Bits that one restartComponent call may combine: changed latency and titles are 8 + 16 = 24.
enum RestartFlags : int32_t {
    kReloadComponent = 1,
    kIoChanged = 2,
    kParamValuesChanged = 4,
    kLatencyChanged = 8,
    kParamTitlesChanged = 16,
};

class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;
    // The cid names the class and iid the interface wanted; the new object comes back in obj with
    // a reference the caller must release.
    virtual tresult createInstance(TUID cid, TUID iid, void** obj) = 0;

protected:
    ~IHostApplication() = default;
};

class IComponentHandler : public FUnknown {
public:
    // An edit is bracketed: beginEdit, performEdit for each change, then endEdit, so the host can
    // record one gesture.
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32_t flags) = 0;

protected:
    ~IComponentHandler() = default;
};

class IUnitHandler : public FUnknown {
public:
    virtual tresult notifyUnitSelection(UnitID unitId) = 0;
    virtual tresult notifyProgramListChange(ProgramListID listId, int32_t programIndex) = 0;

protected:
    ~IUnitHandler() = default;
};

class IAttributeList : public FUnknown {
public:
    virtual tresult setInt(AttrID id, int64_t value) = 0;
    virtual tresult getInt(AttrID id, int64_t& value) = 0;
    virtual tresult setFloat(AttrID id, double value) = 0;
    virtual tresult getFloat(AttrID id, double& value) = 0;
    virtual tresult setString(AttrID id, const TChar* string) = 0;
    // The size counts bytes, not characters: a String128 buffer is 256.
    virtual tresult getString(AttrID id, TChar* string, uint32_t sizeInBytes) = 0;
    virtual tresult setBinary(AttrID id, const void* data, uint32_t sizeInBytes) = 0;
    // Gives out a pointer instead of filling a buffer, so the bytes stay with the list.
    virtual tresult getBinary(AttrID id, const void*& data, uint32_t& sizeInBytes) = 0;

protected:
    ~IAttributeList() = default;
};

class IMessage : public FUnknown {
public:
    virtual FIDString getMessageID() = 0;
    virtual void setMessageID(FIDString id) = 0;
    virtual IAttributeList* getAttributes() = 0;

protected:
    ~IMessage() = default;
};

inline constexpr TGUID IID_IHostApplication = {0x58E595CC, 0xDB2D, 0x4969, {0x8B, 0x6A, 0xAF, 0x8C, 0x36, 0xA6, 0x64, 0xE5}};
inline constexpr TGUID IID_IComponentHandler = {0x93A0BEA3, 0x0BD0, 0x45DB, {0x8E, 0x89, 0x0B, 0x0C, 0xC1, 0xE4, 0x6A, 0xC6}};
inline constexpr TGUID IID_IUnitHandler = {0x4B5147F8, 0x4654, 0x486B, {0x8D, 0xAB, 0x30, 0xBA, 0x16, 0x3A, 0x3C, 0x56}};
inline constexpr TGUID IID_IMessage = {0x936F033B, 0xC6C0, 0x47DB, {0xBB, 0x08, 0x82, 0xF8, 0x13, 0xC1, 0xE6, 0x13}};
inline constexpr TGUID IID_IAttributeList = {0x1E5F0AEB, 0xCC7F, 0x4533, {0xA2, 0x54, 0x40, 0x11, 0x38, 0xAD, 0x5E, 0xE4}};
