// A VST2 effect: three parameters, the first a gain on both channels, kept as a chunk (the
// parameters' floats in order), and the test vendor calls of VST2Vendor.h. Variants by define: PLUG_WRONG_MAGIC answers a record with the
// magic's bytes reversed, PLUG_THROW_ON_OPEN throws from effOpen, PLUG_CHANGE_FLOAT_STATE
// leaves truncating x87 and SSE rounding (with flush-to-zero) from its entry point and effOpen,
// PLUG_EDITOR has an editor (EditorView.h).
#include <algorithm>
#include <stdexcept>

#include "VST2TestPlug.h"
#include "VST2Vendor.h"
#ifdef PLUG_EDITOR
#include "EditorView.h"
#endif

namespace {

constexpr int32_t NumParams = 3;

#ifdef PLUG_CHANGE_FLOAT_STATE
void ChangeFloatState()
{
    const uint16_t Control = 0x0C7F; // round toward zero, all exceptions masked
    asm volatile("fldcw %0" : : "m"(Control));
    const uint32_t Mxcsr = 0x7F80 | 0x8000; // round toward zero, flush to zero
    asm volatile("ldmxcsr %0" : : "m"(Mxcsr));
}
#endif

class TEffect : public TVST2TestPlug {
public:
    explicit TEffect(audioMasterCallback SetHost)
        : TVST2TestPlug(SetHost, effFlagsProgramChunks, NumParams, 2, 0x54457831), Chunk(sizeof(float) * NumParams)
    {
#ifdef PLUG_EDITOR
        Effect.flags |= effFlagsHasEditor;
#endif
        Params[0] = 1.0f;
        Effect.numPrograms = 1;
#ifdef PLUG_WRONG_MAGIC
        Effect.magic = 0x50747356;
#endif
#ifdef PLUG_CHANGE_FLOAT_STATE
        ChangeFloatState();
#endif
    }

protected:
    intptr_t Dispatch(int32_t Opcode, int32_t Index, intptr_t Value, void* Ptr, float Opt) override
    {
        switch (Opcode) {
        case effOpen:
#ifdef PLUG_THROW_ON_OPEN
            throw std::runtime_error("refuses to open");
#endif
#ifdef PLUG_CHANGE_FLOAT_STATE
            ChangeFloatState();
#endif
            return 0;
        case effGetChunk:
            std::memcpy(Chunk.data(), Params.data(), Chunk.size());
            *static_cast<void**>(Ptr) = Chunk.data();
            return intptr_t(Chunk.size());
        case effSetChunk:
            if (size_t(Value) != Chunk.size() || !Ptr)
                return 0;
            std::memcpy(Params.data(), Ptr, Chunk.size());
            return 1;
        case effVendorSpecific: return Vendor(Index, Value, Ptr);
#ifdef PLUG_EDITOR
        case effEditGetRect: *static_cast<ERect**>(Ptr) = Editor.Rect(); return 1;
        case effEditOpen: return Editor.Open(reinterpret_cast<uintptr_t>(Ptr)) ? 1 : 0;
        case effEditClose: Editor.Close(); return 1;
#endif
        default: return TVST2TestPlug::Dispatch(Opcode, Index, Value, Ptr, Opt);
        }
    }
    intptr_t Vendor(int32_t Index, intptr_t Value, void* Ptr)
    {
        switch (Index) {
        case TestVendorKeepValues:
            Kept.assign(static_cast<const uint32_t*>(Ptr), static_cast<const uint32_t*>(Ptr) + Value);
            return intptr_t(Kept.size());
        case TestVendorGiveValues:
            std::memcpy(Ptr, Kept.data(), std::min(Kept.size(), size_t(Value)) * sizeof(uint32_t));
            return intptr_t(Kept.size());
#ifdef PLUG_EDITOR
        case TestVendorResizeEditor:
            Editor.Resize(int32_t(Value >> 16), int32_t(Value & 0xFFFF));
            return Host(&Effect, audioMasterSizeWindow, int32_t(Value >> 16), Value & 0xFFFF, nullptr, 0);
#endif
        case TestVendorMoveParam:
            Params[1] = 0.5f;
            Host(&Effect, audioMasterAutomate, 1, 0, nullptr, 0.5f);
            Host(&Effect, audioMasterUpdateDisplay, 0, 0, nullptr, 0);
            return 1;
        default: return 0;
        }
    }
    void Render(float** Inputs, float** Outputs, int32_t Frames) override
    {
        for (int32_t C = 0; C < 2; ++C)
            for (int32_t I = 0; I < Frames; ++I)
                Outputs[C][I] = Inputs[C][I] * Params[0];
    }

private:
    std::vector<char> Chunk;
    std::vector<uint32_t> Kept;
#ifdef PLUG_EDITOR
    TEditorView Editor;
#endif
};

} // namespace

VN_EXPORT_VST2_PLUG(TEffect)
