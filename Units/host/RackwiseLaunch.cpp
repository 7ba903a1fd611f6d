/*
 * Builds the argument list of the plugin manager program and either renders it as text or starts
 * the program with it. RackwiseArguments serves both uses, so order and switches are decided in
 * one place. LaunchRackwise hands over the list itself, which is why quotation marks appear only
 * in the text. A detached thread then waits for the child.
 */
#include "Units/host/RackwiseLaunch.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "platform/win/CodePage.h"

extern char** environ;

namespace {

bool IsRackwiseFolderArgument(const std::u16string& Previous) { return Previous == u"-vnpath" || Previous == u"-vstpath"; }

} // namespace

std::u16string RackwiseProgramFile(const std::u16string& ProgramFolder)
{
    return ProgramFolder + u"System/Tools/Rackwise/Rackwise";
}

std::vector<std::u16string> RackwiseArguments(const std::u16string& ProgramFolder, bool Deep,
                                              const std::u16string& VSTFolder)
{
    std::vector<std::u16string> Args = {u"-vnpath", ProgramFolder};
    if (Deep)
        Args.push_back(u"-deepscan");
    if (!VSTFolder.empty() && DirExists(VSTFolder)) {
        Args.push_back(u"-vstpath");
        Args.push_back(VSTFolder);
    }
    return Args;
}

std::u16string BuildRackwiseCommandLine(const std::u16string& ProgramFolder, bool Deep,
                                        const std::u16string& VSTFolder)
{
    std::u16string Text, Previous;
    for (const std::u16string& Arg : RackwiseArguments(ProgramFolder, Deep, VSTFolder)) {
        // Previous is still empty for the first argument, so -vnpath stays bare and the folder
        // after it is quoted: /opt/q/ with Deep gives -vnpath "/opt/q/" -deepscan after the
        // leading blank.
        Text += IsRackwiseFolderArgument(Previous) ? u" \"" + Arg + u"\"" : u" " + Arg;
        Previous = Arg;
    }
    return Text;
}

void LaunchRackwise(const std::u16string& ProgramFolder)
{
    const std::string Program = Utf16ToUtf8(RackwiseProgramFile(ProgramFolder));
    if (!SafeFileExists(RackwiseProgramFile(ProgramFolder)))
        return;
    std::vector<std::string> Args = {Program};
    for (const std::u16string& Arg : RackwiseArguments(ProgramFolder, true, u""))
        Args.push_back(Utf16ToUtf8(Arg));
    // Pointers are taken only once Args is complete: a later push_back could move the strings and
    // leave them dangling.
    std::vector<char*> Argv;
    for (std::string& A : Args)
        Argv.push_back(A.data());
    Argv.push_back(nullptr);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    // The actions run in the order added: descriptor 1 must be on /dev/null before it is copied to
    // 2.
    posix_spawn_file_actions_addopen(&Actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&Actions, 1, 2);
    posix_spawn_file_actions_addclosefrom_np(&Actions, 3);
    pid_t Pid = -1;
    const bool Started = posix_spawn(&Pid, Program.c_str(), &Actions, nullptr, Argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&Actions);
    if (!Started)
        return;
    // Nobody waits for the program, but it must not stay behind as a zombie when it ends.
    std::thread([Pid] {
        int Status = 0;
        while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}
