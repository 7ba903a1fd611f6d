/*
 * Keeps the project's changed flag, work time, file names and recent files, and posts a refresh
 * when the flag or the list changes. Idle time is taken out by moving the start of work forward
 * after a long pause.
 */
#include "engine/app/ProjectState.h"

#include <algorithm>

#include "Units/base/AllTools_Text.h"
#include "Units/base/ProgramPaths.h"
#include "engine/files/StateMainWindowLinks.h"
#include "engine/mixer/EngineGUIPosts.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Messages.h"

namespace {
constexpr double MSPerDay = 86400000;
constexpr int32_t RefreshMRU = 4, RefreshProjectChanged = 7;
} // namespace

// TickCount must be declared ahead of FLastEditTick in the class, since the latter's first value
// comes from calling it.
TProjectState::TProjectState(TStateMainWindowLinks& SetTimes, TEngineGUIPosts& SetPosts)
    : TickCount([] { return uint32_t(GetTickCount()); }), Times(SetTimes), Posts(SetPosts), FLastEditTick(TickCount())
{
}

void TProjectState::SetProjectChanged(int32_t Value)
{
    // The exchange sets the value and fetches the old one in a single step, so a refresh is posted
    // only on a real change.
    if (FProjectChanged.exchange(Value) != Value)
        Posts.PostVisualUpdate(RefreshProjectChanged);
    UpdateProjectWorkTime();
}

uint32_t TProjectState::UpdateProjectWorkTime()
{
    const uint32_t Now = TickCount();
    // Unsigned subtraction survives the counter's wrap: from 0xFFFFFF00 to 0x00000100 gives 512
    // ms.
    const uint32_t Pause = Now - FLastEditTick;
    // Shorter pauses count as work. A pause of 864000 ms, if it reaches WorkPauseMS, adds 0.01
    // day.
    if (Pause >= WorkPauseMS)
        Times.WorkStart += Pause / MSPerDay;
    FLastEditTick = Now;
    return Now;
}

double TProjectState::GetProjectWorkTime() { return Times.GetProjectWorkTime(); }

void TProjectState::ResetProjectWorkTime()
{
    Times.ProjectCreated = Times.WorkStart = Times.Now();
    FLastEditTick = TickCount();
}

bool TProjectState::SetCurrentFileName(const std::u16string& FileName, const std::u16string& ZipName)
{
    ProjectFileName = FileName;
    ProjectZipName = ZipName;
    if (!RecentFilesFollow)
        return false;
    // An entry among the first nine moves up; otherwise the tenth is the one that falls off.
    const auto Moved = std::find(RecentFiles.begin(), RecentFiles.end() - 1, ZipName);
    // With ZipName third, A B C D becomes C A B D.
    std::rotate(RecentFiles.begin(), Moved, Moved + 1);
    RecentFiles[0] = ZipName;
    Posts.PostVisualUpdate(RefreshMRU);
    return true;
}

std::u16string TProjectState::UntitledFileName() { return ProgramFolder + u"Data/Projects/untitled.vnp"; }

void TProjectState::SetUntitledFileName() { ProjectFileName = ProjectZipName = UntitledFileName(); }

// Only the name counts, in either case of letters and in whatever folder.
bool TProjectState::IsUntitled() const { return SameText(ExtractFileName(ProjectZipName), u"untitled.vnp"); }
