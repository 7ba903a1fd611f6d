#pragma once
// The program's command line, read through one table by everyone who reads it. A parameter is
// a switch only when it equals a switch word ("/Setup") or its long form ("--setup"), ignoring
// case; everything else is a file, paths that begin with "/" included. After "--" every
// parameter is a file. An unknown "--" word is a usage error.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TCommandSwitch : uint8_t {
    Setup,
    FullSetup,
    IconSetup,
    PluginSetup,
    RemoveDXi,
    RemoveReWire,
    Reset,
    NoSplash,
    BMP,
    Render, // long form only, followed by the file to render
};

struct TCommandLine {
    uint32_t Switches = 0; // bit per TCommandSwitch
    std::vector<std::u16string> Files;
    std::u16string RenderFile;
    std::u16string Error; // a usage error, empty when the line is good

    bool Has(TCommandSwitch S) const { return Switches & (1u << uint32_t(S)); }
};

// Params without the program's own name.
TCommandLine ParseCommandLine(const std::vector<std::u16string>& Params);
// The process's command line (ParamStr 1..ParamCount), parsed once.
const TCommandLine& ProgramCommandLine();
// Tests: ProgramCommandLine answers Line from now on; nullopt goes back to the process's own.
void ReplaceProgramCommandLine(std::optional<TCommandLine> Line);
// The switch a word names ("/NoSplash", "--no-splash"), false when it names none.
bool FindCommandSwitch(std::u16string_view Word, TCommandSwitch& S);
// The usage lines the host prints with a usage error.
std::string CommandLineUsage();
