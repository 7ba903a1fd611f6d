// Effect with parameters named "Param 1", ... and presets, which it announces to the host when
// it is created; passes its input through. Built as ManyParams (40,000 parameters, one preset
// "Default") and as Programs (one parameter, presets with repeated names).
#include <cstdio>
#include <vector>

#include "TestPlug.h"

#ifdef PLUG_MANY_PARAMS
constexpr int32_t ParamCount = 40000;
constexpr const char* ProgramNames[] = {"Default"};
#else
constexpr int32_t ParamCount = 1;
constexpr const char* ProgramNames[] = {"A", "B", "X", "X", "X"};
#endif

class TProgramsPlug : public TTestPlug {
public:
    static constexpr int32_t ProgramCount = int32_t(sizeof(ProgramNames) / sizeof(ProgramNames[0]));
    static constexpr intptr_t HostPresetsChanged = 9;

    TProgramsPlug(TBrivoPlugHost* H, intptr_t Tag) : TTestPlug(H, Tag, 0, ParamCount), FParams(ParamCount)
    {
        PlugHost->Dispatcher(HostTag, HostPresetsChanged, 0, ProgramCount);
    }
    void GetName(int32_t Section, int32_t Index, int32_t, char* Name) override
    {
        Name[0] = 0;
        if (Section == 0 && Index >= 0 && Index < ParamCount)
            std::snprintf(Name, 261, "Param %d", int(Index + 1));
        else if (Section == 6 && Index >= 0 && Index < ProgramCount)
            std::snprintf(Name, 261, "%s", ProgramNames[Index]);
    }
    int32_t ProcessParam(int32_t Index, int32_t Value, int32_t RECFlags) override
    {
        if (Index < 0 || Index >= ParamCount)
            return 0;
        return UpdateParam(FParams[size_t(Index)], Value, RECFlags);
    }
private:
    std::vector<int32_t> FParams;
};

VN_EXPORT_TEST_PLUG(TProgramsPlug)
