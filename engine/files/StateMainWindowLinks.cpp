/*
 * Supplies the default clock, filter group names and project reset, working on plain fields for
 * use without real windows.
 */
#include "engine/files/StateMainWindowLinks.h"

#include <chrono>

double NowAsDays()
{
    constexpr double UnixEpochAsDays = 25569; // 1970-01-01 counted from 1899-12-30
    const auto Since = std::chrono::system_clock::now().time_since_epoch();
    // A day has 86400 seconds: noon UTC on 1970-01-02 gives 25569 + 1.5 = 25570.5.
    return UnixEpochAsDays + std::chrono::duration<double>(Since).count() / 86400;
}

void TStateMainWindowLinks::SetChanFilterName(int32_t Index, const std::u16string& Name)
{
    if (Index < 0)
        return;
    // Groups may arrive in any order; indexes skipped on the way become empty names.
    if (size_t(Index) >= FFilterGroupNames.size())
        FFilterGroupNames.resize(size_t(Index) + 1);
    FFilterGroupNames[size_t(Index)] = Name;
}

std::u16string TStateMainWindowLinks::BuiltInFilterGroupName(int32_t Index)
{
    return Index == 0 ? u"Audio clips" : u"Automation clips";
}

void TStateMainWindowLinks::ResetProject()
{
    ProjectCreated = WorkStart = Now();
    FFilterGroupNames.clear();
    FAutoPDC = true;
    FLiveMode = false;
}
