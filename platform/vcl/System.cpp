/*
 * Reads the process's command line from /proc on first use and answers the count and the single
 * parameters from that one kept list.
 */
#include "platform/vcl/System.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win/CodePage.h"

namespace {

// Read once: the command line of the process, whichever library asks.
const std::vector<std::u16string>& CommandLine()
{
    // A local static is filled once, even when several threads ask first at the same time.
    static const std::vector<std::u16string> Params = [] {
        std::vector<std::u16string> R;
        std::ifstream In("/proc/self/cmdline", std::ios::binary);
        const std::string All((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
        size_t Start = 0;
        while (Start < All.size()) {
            // Each argument ends with a NUL, so an empty one between two NULs keeps its place.
            size_t End = All.find('\0', Start);
            if (End == std::string::npos)
                End = All.size();
            R.push_back(AnsiToUnicode(std::string_view(All).substr(Start, End - Start)));
            Start = End + 1;
        }
        return R;
    }();
    return Params;
}

} // namespace

int32_t ParamCount()
{
    const auto& Params = CommandLine();
    // The program's own entry is not counted; an empty list gives 0 instead of -1.
    return Params.empty() ? 0 : int32_t(Params.size()) - 1;
}

std::u16string ParamStr(int32_t Index)
{
    const auto& Params = CommandLine();
    return Index >= 0 && size_t(Index) < Params.size() ? Params[size_t(Index)] : std::u16string();
}
