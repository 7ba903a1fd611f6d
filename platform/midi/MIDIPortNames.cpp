/*
 * Gives the backend's ports the names shown for them, in the manner of Windows device names.
 * Aliases are read from lines of the form "name = other name" and replace a client's name before
 * numbering. NameMIDIPorts then filters by direction, numbers equal devices and further ports, and
 * cuts each result to the length limit.
 */
#include "platform/midi/MIDIPortNames.h"

#include "platform/win/CodePage.h"

#include <fstream>
#include <sstream>
#include <utility>

namespace {

// The Windows capability record holds 32 wide characters with the terminator.
constexpr size_t NameUnits = 31;

std::string Trimmed(const std::string& S)
{
    const size_t First = S.find_first_not_of(" \t\r");
    if (First == std::string::npos)
        return {};
    return S.substr(First, S.find_last_not_of(" \t\r") - First + 1);
}

// Gives at most 31 units, or 30 when the 31st is the first half of a pair.
std::u16string Cut(std::u16string Name)
{
    if (Name.size() <= NameUnits)
        return Name;
    size_t End = NameUnits;
    // A surrogate pair stays whole.
    if (Name[End - 1] >= 0xD800 && Name[End - 1] <= 0xDBFF)
        --End;
    Name.resize(End);
    return Name;
}

} // namespace

TMIDIPortAliases ParseMIDIPortAliases(const std::string& Text)
{
    TMIDIPortAliases Aliases;
    std::istringstream Lines(Text);
    for (std::string Line; std::getline(Lines, Line);) {
        const std::string T = Trimmed(Line);
        // The first equals sign divides the line: "A=B=C" maps A to "B=C". For a name given twice,
        // the later line wins.
        const size_t Eq = T.find('=');
        if (T.empty() || T[0] == '#' || Eq == std::string::npos)
            continue;
        std::string From = Trimmed(T.substr(0, Eq)), To = Trimmed(T.substr(Eq + 1));
        if (!From.empty() && !To.empty())
            Aliases[std::move(From)] = std::move(To);
    }
    return Aliases;
}

TMIDIPortAliases ReadMIDIPortAliases(const std::string& Path)
{
    std::ifstream File(Path);
    std::ostringstream Text;
    // A file that cannot be opened adds no text, so the result is an empty alias list.
    Text << File.rdbuf();
    return ParseMIDIPortAliases(Text.str());
}

std::vector<TMIDINamedPort> NameMIDIPorts(const std::vector<TMIDIBackendPort>& Ports, bool Inputs,
                                          const TMIDIPortAliases& Aliases)
{
    // Devices in order of first appearance; the n-th of one name is numbered n.
    std::map<std::string, int32_t> SameName;
    std::map<int32_t, std::u16string> DeviceNames;
    std::map<int32_t, int32_t> PortsSeen;
    std::vector<TMIDINamedPort> Named;
    for (size_t I = 0; I < Ports.size(); ++I) {
        const TMIDIBackendPort& P = Ports[I];
        if (P.Own || !(Inputs ? P.Readable : P.Writable))
            continue;
        if (!DeviceNames.count(P.ClientId)) {
            const auto Alias = Aliases.find(P.Client);
            std::u16string Device = Utf8ToUtf16(Alias == Aliases.end() ? P.Client : Alias->second);
            // Counted after the alias is applied, so two devices given one alias are still told
            // apart.
            const int32_t N = ++SameName[Utf16ToUtf8(Device)];
            if (N > 1)
                Device = Utf8ToUtf16(std::to_string(N) + "- ") + Device;
            DeviceNames[P.ClientId] = Device;
        }
        const std::u16string& Device = DeviceNames[P.ClientId];
        // Counts just the ports that passed the filter. The second output of the second "Synth"
        // becomes "MIDIOUT2 (2- Synth)".
        const int32_t K = ++PortsSeen[P.ClientId];
        std::u16string Name = Device;
        if (K > 1)
            Name = Utf8ToUtf16((Inputs ? "MIDIIN" : "MIDIOUT") + std::to_string(K) + " (") + Device + u")";
        // The index refers to the full Ports list, skipped ports included, so the caller can find
        // the backend port again.
        Named.push_back({Cut(std::move(Name)), I});
    }
    return Named;
}
