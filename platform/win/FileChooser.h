#pragma once
// The system's file chooser for opening and saving: run modally in a nested loop of the caller.
// The chooser keeps the session's mirror of its state (the folder shown, the name typed, the
// file type) and tells the caller of changes; the caller sets the name, moves to a folder and
// may put a row of its own under the chooser's controls. The chooser itself is installed: the
// desktop backend's shows GTK's chooser, tests script one.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TFileFilterEntry {
    std::u16string Description;
    std::u16string Mask; // one or more masks separated by ";"
};
// "Description|Mask|Description|Mask…" as the dialogs' Filter property holds it; a description
// without its mask is dropped.
std::vector<TFileFilterEntry> SplitFileFilter(const std::u16string& Filter);

// The caller's row under the chooser's own controls: a caption, a list and two buttons with
// tooltips. The caller keeps it; the chooser shows it and reports its clicks.
struct TFileChooserRow {
    std::u16string Caption, AddHint, RemoveHint;
    std::vector<std::u16string> Texts; // as shown
    int32_t ItemIndex = -1;
    bool AddEnabled = true;
    bool RemoveEnabled = false;
    std::function<void()> OnAdd, OnRemove;
    std::function<void(int32_t Index)> OnPick;
};

constexpr uint32_t fcOverwritePrompt = 1u << 0;
constexpr uint32_t fcMultiSelect = 1u << 1;
constexpr uint32_t fcFileMustExist = 1u << 2;

class TFileChooserSession {
public:
    // In.
    bool Save = false;
    std::u16string Title;
    std::vector<TFileFilterEntry> Filters;
    uint32_t Flags = 0;
    TFileChooserRow* Row = nullptr;

    // The chooser's state: the starting values in, the chooser keeps them current.
    std::u16string Folder; // without a trailing "/" but for the root
    std::u16string Name;   // the name box's text
    int32_t FilterIndex = 1;
    // Out on acceptance: the chosen files, whole paths.
    std::vector<std::u16string> Chosen;

    // The caller's calls while the chooser is up.
    void SetName(const std::u16string& Text);
    void GoToFolder(const std::u16string& Path);
    void RowChanged();
    // What the chooser does on them (it installs these); a move reports FolderChanged once
    // the chooser is there.
    std::function<void()> OnNameSet, OnFolderSet, OnRowChange;

    // The chooser's reports, on the caller's thread.
    void FolderChanged(const std::u16string& Path);
    void TypeChanged(int32_t Index);
    // The caller hears them; OnShow comes before the chooser is up (the row is made there).
    std::function<void()> OnShow, OnFolderChange, OnTypeChange;
};

// Runs the chooser until the user accepts (true, Chosen filled) or cancels.
using TFileChooser = std::function<bool(TFileChooserSession& Session)>;
// nullptr: the desktop's chooser where the desktop backend installed one, else every run is
// cancelled.
void SetFileChooser(TFileChooser Chooser);
void SetDesktopFileChooser(TFileChooser Chooser);
bool RunFileChooser(TFileChooserSession& Session);
