#pragma once
// What the instance object asks of the main window's project commands: open a file by its
// kind, save under a name, the render dialog, and the current file name. The main window
// installs them; without it each does nothing and answers false. GUI thread only.
#include <cstdint>
#include <functional>
#include <string>

struct THostProjectCommands {
    std::function<void(const std::u16string& FileName)> OpenProject;
    std::function<bool(const std::u16string& FileName)> SaveProject;
    // Flags bit 0: render at once.
    std::function<bool(const std::u16string& FileName, int32_t Flags)> RenderProjectAs;
    std::function<void(const std::u16string& FileName, const std::u16string& ZipName)> SetCurrentFileName;
};

// Empty members: nothing again.
void SetHostProjectCommands(THostProjectCommands Commands);
const THostProjectCommands& HostProjectCommands();
