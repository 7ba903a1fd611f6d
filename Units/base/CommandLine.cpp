/*
 * Sorts the program's parameters into switch bits, files, a render file and an error text. One
 * table serves both the matching of words and the usage text, so the two cannot drift apart.
 * ParseCommandLine works on the list it is given; ProgramCommandLine feeds it the process's
 * parameters once, keeps the result and steps aside while a replacement is set.
 */
#include "Units/base/CommandLine.h"

#include <algorithm>
#include <iterator>

#include "platform/vcl/SysUtils.h"
#include "platform/vcl/System.h"

namespace {

struct TSwitchWord {
    TCommandSwitch Switch;
    std::u16string_view Word; // empty: long form only
    std::u16string_view Long;
    const char* Help;
};

// Row order is the order of the usage lines; the bit comes from the enum value. A switch without a
// row here is not recognised.
constexpr TSwitchWord SwitchWords[] = {
    {TCommandSwitch::Setup, u"/Setup", u"--setup", "register file types and folders"},
    {TCommandSwitch::FullSetup, u"/FullSetup", u"--full-setup", "the set-up, and the shared folders reset"},
    {TCommandSwitch::IconSetup, u"/IconSetup", u"--icon-setup", "make the desktop shortcut"},
    {TCommandSwitch::PluginSetup, u"/PluginSetup", u"--plugin-setup", "install the plugin version"},
    {TCommandSwitch::RemoveDXi, u"/RemoveDXi", u"--remove-dxi", "remove the DXi registration"},
    {TCommandSwitch::RemoveReWire, u"/RemoveReWire", u"--remove-rewire", "remove the ReWire registration"},
    {TCommandSwitch::Reset, u"/Reset", u"--reset", "reset the settings"},
    {TCommandSwitch::NoSplash, u"/NoSplash", u"--no-splash", "start without the splash window"},
    {TCommandSwitch::BMP, u"/BMP", u"--bmp", "show the screenshot menu item"},
    {TCommandSwitch::Render, u"", u"--render", "FILE: render FILE and quit"},
};

// The enum value is the bit number, so Reset, value 6, sets 0x40; 32 bits leave room for values up
// to 31.
void Set(TCommandLine& Line, TCommandSwitch S) { Line.Switches |= 1u << uint32_t(S); }

} // namespace

bool FindCommandSwitch(std::u16string_view Word, TCommandSwitch& S)
{
    // Without the test for an empty Word, an empty parameter would match the row that has a long
    // form only.
    for (const TSwitchWord& W : SwitchWords)
        if ((!W.Word.empty() && SameText(Word, W.Word)) || SameText(Word, W.Long)) {
            S = W.Switch;
            return true;
        }
    return false;
}

TCommandLine ParseCommandLine(const std::vector<std::u16string>& Params)
{
    TCommandLine Line;
    bool OnlyFiles = false;
    for (auto P = Params.begin(); P != Params.end(); ++P) {
        TCommandSwitch S;
        // Tested first, so after one "--" even a second "--" is a file.
        if (OnlyFiles)
            Line.Files.push_back(*P);
        else if (*P == u"--")
            OnlyFiles = true;
        else if (!FindCommandSwitch(*P, S)) {
            if (P->starts_with(u"--") && Line.Error.empty())
                Line.Error = u"unknown option " + *P;
            else
                Line.Files.push_back(*P);
        } else if (S == TCommandSwitch::Render) {
            // Stops the ++P below from stepping past the last parameter.
            if (std::next(P) == Params.end()) {
                if (Line.Error.empty())
                    Line.Error = *P + u" needs a file";
            } else {
                Set(Line, S);
                // Takes the next parameter whatever it looks like, "--setup" included, and moves P
                // on so that the loop does not read it again. A later --render replaces the file.
                Line.RenderFile = *++P;
            }
        } else
            Set(Line, S);
    }
    return Line;
}

namespace {

// A local static is built on first use, so a call made during static initialisation finds it
// ready.
std::optional<TCommandLine>& Replaced()
{
    static std::optional<TCommandLine> Line;
    return Line;
}

} // namespace

const TCommandLine& ProgramCommandLine()
{
    static const TCommandLine Line = [] {
        std::vector<std::u16string> Params;
        for (int32_t I = 1; I <= ParamCount(); ++I)
            Params.push_back(ParamStr(I));
        return ParseCommandLine(Params);
    }();
    // Do not keep the reference across ReplaceProgramCommandLine, which overwrites or destroys the
    // replacement it may point to.
    return Replaced() ? *Replaced() : Line;
}

void ReplaceProgramCommandLine(std::optional<TCommandLine> Line) { Replaced() = std::move(Line); }

std::string CommandLineUsage()
{
    std::string Usage = "usage: velvona [options] [--] [project file]\n";
    for (const TSwitchWord& W : SwitchWords) {
        std::string Line = "  ";
        for (char16_t C : W.Long)
            Line += char(C);
        if (!W.Word.empty()) {
            Line += ", ";
            for (char16_t C : W.Word)
                Line += char(C);
        }
        // Help starts at column 30, or one blank after a longer entry: the /RemoveReWire entry has
        // 32 characters and is padded to 33.
        Line.resize(std::max<size_t>(Line.size() + 1, 30), ' ');
        Usage += Line + W.Help + "\n";
    }
    return Usage;
}
