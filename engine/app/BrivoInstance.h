#pragma once
// The instance a host drives: the 8-bit face it holds, which hands every call to the UTF-16 face
// that does the work. One of each per process; destroying either ends the whole instance and
// shuts the engine down. Until the engine's commands are built, the calls that need them answer
// as when the program is not ready.
#include "engine/app/BrivoIntf.h"

class TBrivoInstanceW final : public TBrivoComInstanceW {
public:
    TBrivoInstanceW();
    void DestroyObject() override;
    int32_t Dispatcher(int32_t ID, int32_t Index, int32_t Value) override;
    void Idle() override;
    int32_t ShowMainWindow(int32_t Value) override;
    int32_t OpenProject(const char16_t* FileName, int32_t Flags) override;
    void SaveRestoreState(IStream*& Stream, int32_t Save) override;
    int32_t RenderAs(const char16_t* FileName, int32_t Flags) override;
    int32_t RemoteControl(int32_t ControlID, int32_t ControlValue, int32_t Flags) override;
    void GetName(int32_t Section, int32_t Index, int32_t Value, char16_t* Name) override;
    void MIDIOut(int32_t Msg) override;
    void SetPlaying(int32_t Playing) override;
    void SetSongMixingTime_A(double Time, int32_t Playing, int32_t Flags) override;
    void SetTempo(float Value) override;
    void VSTi_Render(int32_t Length) override;
    void VSTi_Render_Start(void* DestBuffers, double SysTime, int32_t Length, int32_t Flags) override;
    void VSTi_Render_End() override;
    void LockMix() override;
    void UnlockMix() override;
    int32_t SaveProject(const char16_t* FileName, int32_t Flags) override;
};

class TBrivoInstanceA final : public TBrivoComInstance {
public:
    TBrivoInstanceA();
    void DestroyObject() override;
    int32_t Dispatcher(int32_t ID, int32_t Index, int32_t Value) override;
    void Idle() override;
    bool ShowMainWindow(int32_t Value) override;
    bool OpenProject(const char* FileName, int32_t Flags) override;
    void SaveRestoreState(IStream*& Stream, int32_t Save) override;
    bool RenderAs(const char* FileName, int32_t Flags) override;
    int32_t RemoteControl(int32_t ControlID, int32_t ControlValue, int32_t Flags) override;
    void GetName(int32_t Section, int32_t Index, int32_t Value, char* Name) override;
    void MIDIOut(int32_t Msg) override;
    void SetPlaying(int32_t Playing) override;
    void SetSongMixingTime_A(double Time, int32_t Playing, int32_t Flags) override;
    void SetTempo(float Value) override;
    void VSTi_Render(int32_t Length) override;
    void VSTi_Render_Start(void* DestBuffers, double SysTime, int32_t Length, int32_t Flags) override;
    void VSTi_Render_End() override;
    void LockMix() override;
    void UnlockMix() override;
    bool SaveProject(const char* FileName, int32_t Flags) override;
};

extern TBrivoInstanceW* BrivoInstanceW;
extern TBrivoInstanceA* BrivoInstanceA;

// The W object first, then the A object.
void CreateBrivoInstances();
