/*
 * Finds out whether the programs and files a test needs are there, gathering the missing names and
 * whether their absence should fail the test or skip it. Also runs shell commands under a time
 * limit and returns what they print.
 */
#include "testing/OutsideTools.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace vntest {

bool ToolInstalled(const char* Tool)
{
    // A Python module is named by its Debian package, "python3-NAME"; the system Python must import it.
    const std::string_view Name = Tool;
    // The prefix is 8 characters long, so "python3-numpy" tries to import numpy.
    if (Name.starts_with("python3-"))
        return std::system(("/usr/bin/python3 -c 'import " + std::string(Name.substr(8)) + "' >/dev/null 2>&1").c_str()) == 0;
    const char* Path = std::getenv("PATH");
    std::string_view Rest = Path ? Path : "";
    while (!Rest.empty()) {
        // "/usr/bin:/bin" gives "/usr/bin", then "/bin"; with no colon left, Rest becomes empty
        // and the loop ends.
        const size_t Colon = Rest.find(':');
        const std::filesystem::path Candidate = std::filesystem::path(Rest.substr(0, Colon)) / Tool;
        // Folders usually carry the execute bit too, so access alone would accept one.
        if (access(Candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(Candidate))
            return true;
        Rest = Colon == std::string_view::npos ? std::string_view() : Rest.substr(Colon + 1);
    }
    return false;
}

namespace {

bool UnderCI()
{
    const char* Ci = std::getenv("CI");
    return Ci && (std::string_view(Ci) == "true" || std::string_view(Ci) == "1");
}

} // namespace

TToolCheck CheckTools(std::initializer_list<const char*> Tools)
{
    TToolCheck Check;
    for (const char* Tool : Tools)
        if (!ToolInstalled(Tool))
            Check.Missing += (Check.Missing.empty() ? "" : " ") + std::string(Tool);
    Check.Fails = UnderCI();
    return Check;
}

TToolCheck CheckFiles(std::initializer_list<std::string> Paths)
{
    TToolCheck Check;
    // With the error code, a path that cannot be examined counts as missing instead of throwing.
    for (const std::string& Path : Paths)
        if (std::error_code Error; !std::filesystem::exists(Path, Error))
            Check.Missing += (Check.Missing.empty() ? "" : " ") + Path;
    Check.Fails = UnderCI();
    return Check;
}

std::string ToolOutput(const std::string& Command, bool WithErrors)
{
    // Quoted as one word, so that the time limit covers a whole pipeline; it's becomes 'it'\''s'.
    std::string Quoted = "'";
    for (char C : Command)
        Quoted += C == '\'' ? std::string("'\\''") : std::string(1, C);
    Quoted += "'";
    const std::string Limited = "timeout -k 5 " + std::to_string(ToolTimeLimitSeconds) + " sh -c " + Quoted;
    std::string Text;
    FILE* Pipe = popen((Limited + (WithErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!Pipe)
        return Text;
    char Buffer[4096];
    while (size_t N = std::fread(Buffer, 1, sizeof(Buffer), Pipe))
        Text.append(Buffer, N);
    // A timeout also exits with a nonzero status, so partial output is dropped.
    return pclose(Pipe) == 0 ? Text : std::string();
}

} // namespace vntest
