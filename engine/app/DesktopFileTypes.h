#pragma once
// The project, channel-state and score types made known to the desktop: a shared-mime-info
// package, the program's desktop entry that opens them, and the program as their default
// opener. The desktop's database tools run when they are installed.
#include <string>

// The desktop's name of the type the extension (".VNP", any case) stands for; empty for others.
std::string DesktopFileType(const std::u16string& Extension);

// Program is the host program's path. Failures are not reported: the registry's file types
// are written all the same.
void RegisterDesktopFileTypes(const std::u16string& Program);
