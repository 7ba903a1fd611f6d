#include "testing/OutsideTools.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace vntest {

bool ToolInstalled(const char* Tool)
{
    const char* Path = std::getenv("PATH");
    std::string_view Rest = Path ? Path : "";
    while (!Rest.empty()) {
        const size_t Colon = Rest.find(':');
        const std::filesystem::path Candidate = std::filesystem::path(Rest.substr(0, Colon)) / Tool;
        if (access(Candidate.c_str(), X_OK) == 0 && !std::filesystem::is_directory(Candidate))
            return true;
        Rest = Colon == std::string_view::npos ? std::string_view() : Rest.substr(Colon + 1);
    }
    return false;
}

TToolCheck CheckTools(std::initializer_list<const char*> Tools)
{
    TToolCheck Check;
    for (const char* Tool : Tools)
        if (!ToolInstalled(Tool))
            Check.Missing += (Check.Missing.empty() ? "" : " ") + std::string(Tool);
    const char* Ci = std::getenv("CI");
    Check.Fails = Ci && (std::string_view(Ci) == "true" || std::string_view(Ci) == "1");
    return Check;
}

} // namespace vntest
