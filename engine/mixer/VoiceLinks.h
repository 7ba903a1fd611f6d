#pragma once
// What note voices call of parts built elsewhere: the controller links automation clips drive,
// the pattern and playlist activity, and the rendered file's note markers. The engine installs
// its own; the recording default keeps what was asked. Called on the audio thread (or under
// the mixer lock): nothing here may block or allocate.
#include <cstdint>
#include <functional>

class TChannel;

class TVoiceLinks {
public:
    virtual ~TVoiceLinks() = default;
    // Every controller link of ControlID gets Value (0..65536).
    virtual void ApplyValueToLinks(int32_t ControlID, int32_t Value) = 0;
    // Activity of the pattern or playlist item that played a voice; negative IDs mean none.
    virtual void RefPatternActivity(int32_t ItemID, int32_t Delta) = 0;
    virtual void PostItemActivity(int32_t ItemID) = 0;
    // While rendering with note markers: a sounding note of Channel starts now.
    virtual void AddNoteMarker(TChannel& Channel) = 0;
};

class TRecordingVoiceLinks : public TVoiceLinks {
public:
    struct TCall {
        int32_t Kind;  // one of the enum below
        int32_t ID, Value;
    };
    enum : int32_t { LinkValue, PatternRef, ItemPost, NoteMarker };
    static constexpr int32_t MaxCalls = 4096;

    void ApplyValueToLinks(int32_t ControlID, int32_t Value) override { Keep({LinkValue, ControlID, Value}); }
    void RefPatternActivity(int32_t ItemID, int32_t Delta) override { Keep({PatternRef, ItemID, Delta}); }
    void PostItemActivity(int32_t ItemID) override { Keep({ItemPost, ItemID, 0}); }
    void AddNoteMarker(TChannel& Channel) override
    {
        Keep({NoteMarker, 0, 0});
        if (OnNoteMarker)
            OnNoteMarker(Channel);
    }

    int32_t CallCount() const { return FCount < MaxCalls ? FCount : MaxCalls; }
    const TCall& Call(int32_t I) const { return FCalls[I]; }
    void Clear() { FCount = 0; }
    std::function<void(TChannel&)> OnNoteMarker;  // a render's marker list, when a test has one

private:
    void Keep(TCall C)
    {
        if (FCount < MaxCalls)
            FCalls[FCount] = C;
        ++FCount;
    }
    TCall FCalls[MaxCalls] = {};
    int32_t FCount = 0;
};
