#pragma once
// The user's special folders, found the freedesktop way (XDG variables and user-dirs.dirs),
// the progress shown on the program's task-bar entry, and the process's environment.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/win/WinTypes.h"

// Shell folder numbers.
constexpr int32_t CSIDL_DESKTOP = 0x0000;
constexpr int32_t CSIDL_PROGRAMS = 0x0002;
constexpr int32_t CSIDL_PERSONAL = 0x0005; // documents
constexpr int32_t CSIDL_STARTMENU = 0x000B;
constexpr int32_t CSIDL_MYMUSIC = 0x000D;
constexpr int32_t CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int32_t CSIDL_FONTS = 0x0014; // the user's own font folder
constexpr int32_t CSIDL_TEMPLATES = 0x0015;
constexpr int32_t CSIDL_APPDATA = 0x001A;
constexpr int32_t CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int32_t CSIDL_COMMON_APPDATA = 0x0023;
constexpr int32_t CSIDL_PROGRAM_FILES = 0x0026;
constexpr int32_t CSIDL_PROGRAM_FILESX86 = 0x002A;
constexpr int32_t CSIDL_PROGRAM_FILES_COMMON = 0x002B;
constexpr int32_t CSIDL_PROGRAM_FILES_COMMONX86 = 0x002C;
constexpr int32_t CSIDL_COMMON_DOCUMENTS = 0x002E;

// The folder with a trailing "/", or empty for a number that has none here.
std::u16string GetSpecialFolderPath(int32_t CSIDL);
std::u16string GetMyDocumentsFolder();
std::u16string GetAppDataFolder();
std::u16string GetCommonAppDataFolder();

// Progress on the task-bar entry, shown by the desktop backend that installs a maker of these.
constexpr uint32_t TBPF_NOPROGRESS = 0x0;
constexpr uint32_t TBPF_INDETERMINATE = 0x1;
constexpr uint32_t TBPF_NORMAL = 0x2;
constexpr uint32_t TBPF_ERROR = 0x4;
constexpr uint32_t TBPF_PAUSED = 0x8;

class TTaskbarList {
public:
    virtual ~TTaskbarList() = default;
    virtual bool Init() = 0;
    // False when the desktop cannot show progress (the Windows third version is missing).
    virtual bool HasProgress() = 0;
    virtual void SetProgressState(HWND Window, uint32_t Flags) = 0;
    virtual void SetProgressValue(HWND Window, uint64_t Completed, uint64_t Total) = 0;
};
// nullptr (the default): there is no task-bar list.
void SetTaskbarListMaker(std::function<std::unique_ptr<TTaskbarList>()> Maker);

// Made once; a failed try is not repeated until DoneTaskbarList.
bool InitTaskbarList();
void DoneTaskbarList();
void SetTaskbarProgressState(HWND Window, uint32_t Flags);
// Only pairs with 0 <= Completed <= Total.
void SetTaskbarProgressValue(HWND Window, int64_t Completed, int64_t Total);

// Both trimmed; false for an empty name or one the environment refuses.
bool SetEnvVar(const std::u16string& Name, const std::u16string& Value);
