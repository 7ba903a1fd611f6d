/*
 * Looks for a main window by its class when the command line names a file, brings it to the front
 * and sends it the path in a copy-data message.
 */
#include "engine/app/RunningInstance.h"

#include <filesystem>

#include "Units/base/CommandLine.h"
#include "platform/vcl/Application.h"
#include "platform/win/CodePage.h"
#include "platform/win/Focus.h"
#include "platform/win/Messages.h"
#include "platform/win/WindowTree.h"

bool FindRunningInstance()
{
    const TCommandLine& Line = ProgramCommandLine();
    if (Line.Files.empty())
        return false;
    const HWND Running = FindWindow(MainWindowClass);
    if (!Running)
        return false;
    if (const HWND Parent = GetParent(Running))
        ShowWindow(Parent, SW_RESTORE);
    SetForegroundWindow(Running);

    std::error_code E;
    const std::filesystem::path Absolute = std::filesystem::absolute(Utf16ToUtf8(Line.Files[0]), E);
    std::u16string File = E ? Line.Files[0] : Utf8ToUtf16(Absolute.lexically_normal().string());
    COPYDATASTRUCT Data;
    Data.dwData = CopyDataOpenFile;
    // Counted in bytes with the terminator: a name of two units gives 6.
    Data.cbData = DWORD((File.size() + 1) * sizeof(char16_t));
    Data.lpData = File.data();
    // SendMessage returns after the window has handled the message, so the local File and Data
    // live long enough.
    SendMessage(Running, WM_COPYDATA, WPARAM(Application ? Application->Handle() : nullptr), LPARAM(&Data));
    return true;
}
