#pragma once
// The reference counting every host-side VST3 object shares: plugins may add and release
// references from any thread, and the release that reaches 0 frees the object.
#include <atomic>
#include <cstdint>

#include "platform/vst/VST3Intf.h"

template <class Intf> class TVST3HostObject : public Intf {
public:
    uint32_t addRef() override { return ++InstanceCount; }
    uint32_t release() override
    {
        const uint32_t Left = --InstanceCount;
        if (Left == 0)
            delete this;
        return Left;
    }
    uint32_t References() const { return InstanceCount; }

protected:
    explicit TVST3HostObject(uint32_t InitialCount) : InstanceCount(InitialCount) {}
    virtual ~TVST3HostObject() = default;

    // The object itself, with a reference, for its own interface or FUnknown.
    tresult AnswerOwnInterface(const TUID iid, const TGUID& Own, void** obj)
    {
        const TGUID Asked = TUIDToGUID(iid);
        if (Asked == Own || Asked == IID_FUnknown) {
            addRef();
            *obj = static_cast<Intf*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kResultFalse;
    }

    std::atomic<uint32_t> InstanceCount;
};
