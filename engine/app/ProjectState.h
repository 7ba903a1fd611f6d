#pragma once
// The project's file names, the recent files, the changed mark with the working time it
// counts, and the flags that keep a second open out while one runs. GUI thread, but for the
// changed mark, which the engine's editing threads raise too.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

class TEngineGUIPosts;
class TStateMainWindowLinks;

constexpr int32_t RecentFileCount = 10;
// A pause between two edits this long or longer is no working time.
constexpr uint32_t WorkPauseMS = 600000;

class TProjectState {
public:
    // Times: the project's creation and work-start times, which the project file keeps.
    TProjectState(TStateMainWindowLinks& Times, TEngineGUIPosts& Posts);

    // The file loaded or saved last, and the name shown and saved to (the zip of a zipped
    // project, else the same).
    std::u16string ProjectFileName, ProjectZipName;
    // Newest first; empty entries allowed.
    std::array<std::u16string, RecentFileCount> RecentFiles;
    // What "New" opens; empty: the empty project.
    std::u16string CurrentTemplateFile;
    // Read on a host's threads too.
    std::atomic<bool> OpeningProject{false};
    std::atomic<bool> ClosingDown{false};
    // Off while "New" loads its template: the names change without a recent file.
    bool RecentFilesFollow = true;

    // 0 saved, 1 changed since, 2 changed but autosaved since.
    int32_t ProjectChanged() const { return FProjectChanged.load(); }
    // Posts refresh kind 7 when the value changes; every call counts as an edit.
    void SetProjectChanged(int32_t Value);

    // At every edit: a pause of WorkPauseMS or more moves the work start forward by it.
    uint32_t UpdateProjectWorkTime();
    double GetProjectWorkTime();  // days
    void ResetProjectWorkTime();

    // Both names stored; unless RecentFilesFollow is off, ZipName moves to the top of the
    // recent files (an entry among the first nine moves up, else the tenth falls off) and the
    // recent-files menu is rebuilt (kind 4). Answers whether the recent files followed.
    bool SetCurrentFileName(const std::u16string& FileName, const std::u16string& ZipName);
    // Both names become the program's "untitled.vnp", which is never saved over unasked.
    void SetUntitledFileName();
    bool IsUntitled() const;
    static std::u16string UntitledFileName();

    // The milliseconds clock of the edits (the system's tick count).
    std::function<uint32_t()> TickCount;

private:
    TStateMainWindowLinks& Times;
    TEngineGUIPosts& Posts;
    std::atomic<int32_t> FProjectChanged{0};
    std::atomic<uint32_t> FLastEditTick{0};
};
