/*
 * Turns the C-style function pointers of a VST2 effect record into virtual calls on the object
 * that contains the record. The host holds only the address of Effect; the static functions find
 * the object again through vObject and pass calls on to Dispatch and Render, which plugins
 * override. Parameter calls go straight to Params unless a plugin replaces the pointer. The entry
 * point creates the object with new, and effClose deletes it, after which the record must not be
 * touched.
 */
#pragma once
// The base of the VST2 test plugins: an effect record whose calls reach one C++ object, which
// answers what every plugin answers alike. VN_PLUG_NAME, set by the build, is the effect name.
#include <cstring>
#include <string>
#include <vector>

#include "platform/vst/VST2Intf.h"

constexpr char TestVendor[] = "Testbench";

// A plugin that overrides Dispatch should pass on the opcodes it does not handle, or it loses the
// sample rate and the names answered here.
class TVST2TestPlug {
public:
    TVST2TestPlug(audioMasterCallback SetHost, int32_t Flags, int32_t NumParams, int32_t NumOutputs, int32_t UniqueID)
        : Host(SetHost), Params(size_t(NumParams), 0.0f)
    {
        Effect.magic = kEffectMagic;
        Effect.dispatcher = &Dispatcher;
        Effect.process = &Process;
        Effect.processReplacing = &Process;
        Effect.setParameter = &SetParameter;
        Effect.getParameter = &GetParameter;
        Effect.numParams = NumParams;
        // The synth flag alone decides this: an instrument has no inputs, any other plugin has
        // two.
        Effect.numInputs = Flags & effFlagsIsSynth ? 0 : 2;
        Effect.numOutputs = NumOutputs;
        Effect.flags = Flags | effFlagsCanReplacing;
        // Stored as a pointer to this base class, the type that Of casts it back to.
        Effect.vObject = this;
        Effect.uniqueID = UniqueID;
        Effect.version = 1;
    }
    virtual ~TVST2TestPlug() = default;
    // A copy's vObject would still point at the first object.
    TVST2TestPlug(const TVST2TestPlug&) = delete;
    TVST2TestPlug& operator=(const TVST2TestPlug&) = delete;

    AEffect Effect{};

protected:
    virtual intptr_t Dispatch(int32_t Opcode, int32_t Index, intptr_t Value, void* Ptr, float Opt)
    {
        (void)Value;
        switch (Opcode) {
        case effSetSampleRate: SampleRate = Opt; return 0;
        case effGetEffectName: return Copy(Ptr, VN_PLUG_NAME);
        case effGetVendorString: return Copy(Ptr, TestVendor);
        case effGetPlugCategory: return Effect.flags & effFlagsIsSynth ? kPlugCategSynth : kPlugCategEffect;
        case effGetVstVersion: return 2400;
        case effGetParamName:
            return Index >= 0 && Index < Effect.numParams ? Copy(Ptr, ("Param " + std::to_string(Index)).c_str()) : 0;
        default: return 0;
        }
    }
    // Replacing; the accumulating call is taken as the same.
    virtual void Render(float** Inputs, float** Outputs, int32_t Frames)
    {
        // Outputs without a matching input are filled with silence, so a plugin with no inputs
        // renders zeros.
        for (int32_t C = 0; C < Effect.numOutputs; ++C)
            for (int32_t I = 0; I < Frames; ++I)
                Outputs[C][I] = C < Effect.numInputs ? Inputs[C][I] : 0.0f;
    }

    static intptr_t Copy(void* Ptr, const char* Text)
    {
        // strncpy fills the rest with zeros and so writes the full length even for a short text:
        // Ptr must have room for kVstNameBufferSize bytes.
        std::strncpy(static_cast<char*>(Ptr), Text, kVstNameBufferSize - 1);
        static_cast<char*>(Ptr)[kVstNameBufferSize - 1] = 0;
        return 1;
    }

    audioMasterCallback Host;
    std::vector<float> Params;
    float SampleRate = 44100;

private:
    static TVST2TestPlug* Of(AEffect* E) { return static_cast<TVST2TestPlug*>(E->vObject); }
    static intptr_t Dispatcher(AEffect* E, int32_t Opcode, int32_t Index, intptr_t Value, void* Ptr, float Opt)
    {
        if (Opcode == effClose) {
            // The virtual destructor lets this delete the derived plugin; E is part of that object
            // and is gone too.
            delete Of(E);
            return 1;
        }
        return Of(E)->Dispatch(Opcode, Index, Value, Ptr, Opt);
    }
    static void Process(AEffect* E, float** Inputs, float** Outputs, int32_t Frames) { Of(E)->Render(Inputs, Outputs, Frames); }
    static void SetParameter(AEffect* E, int32_t Index, float Value)
    {
        // Writes outside the range are dropped, and GetParameter answers 0 for them.
        if (Index >= 0 && size_t(Index) < Of(E)->Params.size())
            Of(E)->Params[size_t(Index)] = Value;
    }
    static float GetParameter(AEffect* E, int32_t Index)
    {
        return Index >= 0 && size_t(Index) < Of(E)->Params.size() ? Of(E)->Params[size_t(Index)] : 0.0f;
    }
};

#define VN_VST_EXPORT extern "C" __attribute__((visibility("default")))

// The entry point of a plugin whose class takes the host callback.
#define VN_EXPORT_VST2_PLUG(Class) \
    VN_VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback Host) { return &(new Class(Host))->Effect; }
