#pragma once
// The calls of the VST3 fake's sides, recorded for a test; and the fake's sides made in this
// process, for code that is handed a component and a controller.
#include <string>
#include <vector>

#include "Units/host/tests/plugins/VST3Fake.h"

using TFakeCallList = std::vector<std::string>;

inline TFakeCallList& FakeCalls()
{
    static std::vector<std::string> Calls;
    return Calls;
}
inline void RecordFakeCall(const char* Call) { FakeCalls().push_back(Call); }

struct TInProcessFake {
    TInProcessFake() { FakeCalls().clear(); }
    ~TInProcessFake()
    {
        static_cast<IComponent*>(Component)->release();
        static_cast<IEditController*>(Controller)->release();
    }
    TInProcessFake(const TInProcessFake&) = delete;
    TInProcessFake& operator=(const TInProcessFake&) = delete;

    TFakeConfig Config;
    TFakeSide* Component = new TFakeSide(TFakeRole::Component, Config, RecordFakeCall);
    TFakeSide* Controller = new TFakeSide(TFakeRole::Controller, Config, RecordFakeCall);
};
