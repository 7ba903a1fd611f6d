// The mapping folder's files: the built-in ones per controller type in "controller presets",
// the user ones per port in "local" as "Port <n>.vnmapping". They come from anywhere: every
// number is checked, and anything that is not a mapping of a used port is left as it is.
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "Units/base/AllTools_Text.h"
#include "Units/base/CaseInsensitivePath.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/XMLReader.h"
#include "engine/midi/GenericMidiMapping.h"
#include "engine/midi/LinkFormulas.h"
#include "engine/midi/MIDIControllerTypes.h"
#include "platform/vcl/StringList.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {
// The extension both loading and saving use; MappingFilesIn passes it in upper case to the folder
// listing.
const std::u16string MappingExt = u".vnmapping";
const std::u16string PresetsFolder = u"controller presets";
const std::u16string LocalFolder = u"local";
const std::u16string PortPrefix = u"Port ";
// Bounds the speed in both directions: a file's 5000 becomes 1024, and its -5000 becomes -1024.
constexpr int32_t MaxSmoothSpeed = 1024;
// A link id keeps the control in its low 16 bits, so 65536 would read back as control 0 of the
// next channel.
constexpr int32_t MaxControl = 0xFFFF;

// A decimal number in 32 bits, blanks around it allowed; false for anything else.
bool ParseMappingInt(std::string_view Text, int32_t& Value)
{
    // The cast matters where char is signed: a UTF-8 byte from 0x80 up would otherwise be negative
    // and be cut off as a blank.
    while (!Text.empty() && static_cast<unsigned char>(Text.front()) <= ' ')
        Text.remove_prefix(1);
    while (!Text.empty() && static_cast<unsigned char>(Text.back()) <= ' ')
        Text.remove_suffix(1);
    int32_t Parsed = 0;
    // from_chars takes a minus but no plus sign, and reports a number beyond 32 bits as an error
    // instead of wrapping it.
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Parsed);
    // The end check refuses trailing text: "12x" parses as 12 but stops at the x.
    if (Text.empty() || Error != std::errc() || End != Text.data() + Text.size())
        return false;
    // Written only on success, so a caller's earlier value survives a failed parse.
    Value = Parsed;
    return true;
}

// Text that is no number, or one too large such as "3000000000", gives Default and not the nearest
// limit.
int32_t MappingIntOr(const TXMLNode& Node, int32_t Default)
{
    int32_t Value = Default;
    return ParseMappingInt(Node.Content, Value) ? Value : Default;
}

// Port -1 gives "Port -1.vnmapping", which PortOfFileName reads back, as the number parser accepts
// the minus.
std::u16string PortFileName(int32_t Port) { return PortPrefix + Utf8ToUtf16(std::to_string(Port)) + MappingExt; }

// The port of a user file's name, false when it names none.
bool PortOfFileName(const std::u16string& FileName, int32_t& Port)
{
    const std::u16string Name = ExtractFileNameNoExt(FileName);
    if (Name.size() < PortPrefix.size() || !SameText(std::u16string_view(Name).substr(0, PortPrefix.size()), PortPrefix))
        return false;
    // All of the name after the prefix must be the number: "port 3" gives 3, "Port 3 copy" is
    // refused. Port may already be changed when the range check fails, as with "Port 300", so use
    // it only after true.
    return ParseMappingInt(Utf16ToUtf8(Name.substr(PortPrefix.size())), Port) && Port >= FirstMappingPort &&
           Port <= LastMappingPort;
}

std::vector<std::u16string> MappingFilesIn(const std::u16string& Folder)
{
    TStringList List;
    ListFilesInFolder(FindPathIgnoringCase(Folder), {UpperCase(MappingExt)}, List, 0);
    std::vector<std::u16string> Files;
    for (int32_t I = 0; I < List.Count(); ++I)
        Files.push_back(List.Strings(I));
    return Files;
}

// One link node as read, before it touches the mapping. The initial values stand for children the
// node lacks, so a link without a ctrlparam is control 0 on channel 0.
struct TReadLink {
    int32_t Control = 0, WindowParam = 0, WindowID = 0, Channel = 0;
    std::u16string Window, Formula;
    bool Smoothing = false;
    // Tells a speed given in the file from the default, so that AddFromFile can leave a link's
    // present speed alone when the file has none.
    bool HasSmoothSpeed = false;
    int32_t SmoothSpeed = DefaultSmoothSpeed;
};

// False when the link's control number is no 16-bit number.
bool ReadGenericLinkNode(const TXMLNode& LinkNode, TReadLink& Link)
{
    // Children may come in any order and unknown names are passed over; when a name is repeated,
    // the last one counts.
    for (int32_t I = 0; I < LinkNode.NodeCount(); ++I) {
        const TXMLNode& Child = *LinkNode.GetNodes(I);
        const std::string Name = LowerCase(Child.Name);
        if (Name == "ctrlparam") {
            // Unreadable text becomes control 0 and the link is kept; only a readable number
            // outside 0 to 65535 rejects the link.
            Link.Control = MappingIntOr(Child, 0);
            if (Link.Control < 0 || Link.Control > MaxControl)
                return false;
        } else if (Name == "window") {
            Link.Window = Utf8ToUtf16(Child.Content);
            // The main form's parameters are looked up under the name EventIDToWindowTarget gives
            // global events, so the file's name is changed to that one here.
            if (SameText(Link.Window, u"mainform"))
                Link.Window = u"channelsettings";
        } else if (Name == "windowparam") {
            Link.WindowParam = MappingIntOr(Child, 0);
        } else if (Name == "windowid") {
            Link.WindowID = MappingIntOr(Child, 0);
            // The identifier follows the same change as the window's name: 1 is stored as 7.
            if (Link.WindowID == gmwMainForm)
                Link.WindowID = gmwGlobal;
        } else if (Name == "channel") {
            // A negative channel would borrow from the port part of the link id and decode as the
            // port below; 20 becomes 15.
            Link.Channel = std::clamp(MappingIntOr(Child, 0), 0, 15);
        } else if (Name == "formula") {
            Link.Formula = Utf8ToUtf16(Child.Content);
        } else if (Name == "smoothing") {
            Link.Smoothing = MappingIntOr(Child, 0) != 0;
        } else if (Name == "smoothspeed") {
            // An unreadable speed counts as none given, while a readable 0 counts as given.
            Link.HasSmoothSpeed = ParseMappingInt(Child.Content, Link.SmoothSpeed);
            Link.SmoothSpeed = Link.HasSmoothSpeed ? std::clamp(Link.SmoothSpeed, -MaxSmoothSpeed, MaxSmoothSpeed)
                                                   : DefaultSmoothSpeed;
        }
    }
    return true;
}

// Writes the child names ReadGenericLinkNode knows. The port is not among them: it is carried by
// the file's name alone, so each link must go into the document of its own port.
void WriteGenericLinkNode(TXMLNode& Parent, const TGenericMidiLink& Link)
{
    const auto Int = [](int32_t Value) { return std::to_string(Value); };
    TXMLNode& Node = *Parent.AddNode();
    Node.Name = "link";
    Node.AddSimpleNode("ctrlparam", Int(GenericLinkControl(Link.ID)), false, "");
    // A name that would end its CDATA section early goes as escaped text, which reads the same.
    const std::string Window = Utf16ToUtf8(Link.WindowName());
    Node.AddSimpleNodeEx("window", Window, Window.find("]]>") == std::string::npos, false, "");
    Node.AddSimpleNode("windowparam", Int(Link.WindowParameter), false, "");
    Node.AddSimpleNode("windowid", Int(Link.WindowIdentifier), false, "");
    Node.AddSimpleNode("channel", Int(GenericLinkChannel(Link.ID)), false, "");
    // Without a formula no node is written, and the text stays empty when the file is read back.
    if (Link.MapFormulaEval)
        Node.AddSimpleNode("formula", Utf16ToUtf8(Link.MapFormulaEval->Text()), false, "");
    Node.AddSimpleNode("smoothing", Link.UseSmoothing ? "1" : "0", false, "");
    // Written even with smoothing off, so the speed is still there when smoothing is turned on
    // after a reload.
    Node.AddSimpleNode("smoothspeed", Int(Link.SmoothSpeed), false, "");
}

// A failed file step in the system's words, naming the file.
std::string FileFailure(const std::u16string& File, const std::error_code& Error)
{
    return "\"" + Utf16ToUtf8(File) + "\": " + Error.message();
}

// The first failure is the one the user can act on; the later ones usually follow from it.
void KeepFirstFailure(std::string& Reason, const std::u16string& File, const std::error_code& Error)
{
    if (Reason.empty())
        Reason = FileFailure(File, Error);
}

// The file as it is on disk in any letter case, else the name as given.
std::u16string ExistingOrNew(const std::u16string& FileName)
{
    const std::u16string Found = FindFileIgnoringCase(FileName);
    return Found.empty() ? FileName : Found;
}
} // namespace

// UsedMidiPorts must be set before this call, as AddFromFile skips files by it and Clear leaves it
// alone. The remembered file ports are dropped with the links, so a later save deletes only files
// that belong to the present content.
void TGenericMidiMapping::LoadFromPath(const std::u16string& Path, const std::vector<TGenericMappingInput>& Inputs)
{
    Clear();
    FFilePorts.clear();
    // Built-in files come first: a user link removes the built-in link it replaces while being
    // added, which works only if that link is already there.
    for (const std::u16string& File : MappingFilesIn(Path + PresetsFolder))
        AddFromFile(gmlCtrlType, File, Inputs);
    for (const std::u16string& File : MappingFilesIn(Path + LocalFolder))
        AddFromFile(gmlPort, File, Inputs);
}

// Adds one file's links to the mapping. A user file gets its port from its name; a built-in file
// gets its controller type from its name and its port from the inputs.
void TGenericMidiMapping::AddFromFile(TGenericMidiLinkKind Kind, const std::u16string& FileName,
                                      const std::vector<TGenericMappingInput>& Inputs)
{
    int32_t Version = 0;
    const std::unique_ptr<TXMLFile> Doc = LoadXMLFile(FileName, "vncontrolmap", 1, Version, 1);
    if (!Doc)
        return;
    // A built-in file whose controller is not connected keeps this port. With an empty
    // UsedMidiPorts its links are still loaded, but AddLink leaves them out of the index by port;
    // with a list that lacks this port the file is skipped below.
    int32_t Port = AbsentCtrlPort, CtrlType = -1;
    if (Kind == gmlPort) {
        if (!PortOfFileName(FileName, Port))
            return;
    } else {
        CtrlType = FindCtrlTypeByName(Utf16ToUtf8(ExtractFileNameNoExt(FileName)));
        // The first input of the type wins: with two equal controllers open, the built-in links go
        // to the port of the one listed first.
        for (const TGenericMappingInput& Input : Inputs)
            if (CtrlType >= 0 && Input.CtrlType == CtrlType) {
                Port = Input.PortNum;
                break;
            }
    }
    if (!IsPortUsed(Port))
        return;
    // Reached only once the document was read and its port is used, so the deleting step of
    // SaveToPath passes over a file that could not be read.
    if (Kind == gmlPort)
        FFilePorts.insert(Port);
    const TXMLNode& Root = Doc->Root();
    for (int32_t I = 0; I < Root.NodeCount(); ++I) {
        const TXMLNode& Node = *Root.GetNodes(I);
        TReadLink Read;
        // A rejected link is skipped alone; the rest of the file is still read.
        if (LowerCase(Node.Name) != "link" || !ReadGenericLinkNode(Node, Read))
            continue;
        TGenericMidiLink* Link = AddLink(Kind, Read.Window, Read.WindowParam, Read.WindowID,
                                         MakeGenericLinkID(Port, Read.Channel, Read.Control), CtrlType);
        // AddLink may return a link that already holds a formula, whose share has to be given up
        // before the pointer is set again.
        ReleaseLinkFormula(Link->MapFormulaEval);
        if (IsCustomLinkFormula(Read.Formula))
            Link->MapFormulaEval = CompileLinkFormula(Read.Formula);
        Link->UseSmoothing = Read.Smoothing;
        // Without a speed in the file, a new link keeps its default and an updated link the speed
        // it had.
        if (Read.HasSmoothSpeed)
            Link->SmoothSpeed = Read.SmoothSpeed;
    }
}

// Works in three steps: all documents are built in memory, then written, then the files of ports
// left without links are deleted. A failure on one file does not stop the others; a folder that
// cannot be created ends the save before any file is touched.
bool TGenericMidiMapping::SaveToPath(const std::u16string& Path, std::string& Reason)
{
    Reason.clear();
    // Holds only ports that have at least one user link, which the deleting loop relies on. Being
    // ordered, it also makes the lowest failing port the first one reported.
    std::map<int32_t, std::unique_ptr<TXMLFile>> Documents;
    for (int32_t I = 0; I < Links.Count(); ++I) {
        const TGenericMidiLink& Link = *Links.Link(I);
        // Built-in links stay out of the user files; they come back from their own folder on the
        // next load.
        if (Link.Kind == gmlCtrlType)
            continue;
        // The lookup creates an empty entry for a port seen for the first time, which is filled
        // just below.
        std::unique_ptr<TXMLFile>& Doc = Documents[GenericLinkPort(Link.ID)];
        if (!Doc) {
            Doc = std::make_unique<TXMLFile>();
            Doc->Root().Name = "vncontrolmap";
            Doc->Root().AddParameter("version", "1");
        }
        WriteGenericLinkNode(Doc->Root(), Link);
    }
    const std::u16string Folder = FindPathIgnoringCase(Path + LocalFolder) + u"/";
    std::error_code Error;
    // create_directories also returns false when the folder already exists, so only a set Error
    // means failure. With nothing to write, no folder is made.
    if (!Documents.empty() && !std::filesystem::create_directories(Utf16ToUtf8(Folder), Error) && Error) {
        Reason = FileFailure(Folder, Error);
        return false;
    }
    for (const auto& [Port, Doc] : Documents) {
        // Reusing the name found on disk avoids a second file, such as "Port 3.vnmapping" beside
        // "port 3.vnmapping", where the file system tells letter case apart.
        const std::u16string File = ExistingOrNew(Folder + PortFileName(Port));
        // errno has to be read at once, before another call can change it.
        if (!Doc->SaveToFile(File))
            KeepFirstFailure(Reason, File, std::error_code(errno, std::generic_category()));
        else
            FFilePorts.insert(Port);
    }
    // If port 3 was loaded from its file and its last link is now gone, the file must go too, or
    // the next load would bring the links back.
    for (int32_t Port = FirstMappingPort; Port <= LastMappingPort; ++Port) {
        if (Documents.count(Port) || !IsPortUsed(Port) || !FFilePorts.count(Port))
            continue;
        // No fallback to the plain name here: a file that is already gone needs no work and is no
        // failure.
        const std::u16string File = FindFileIgnoringCase(Folder + PortFileName(Port));
        // The result of remove is ignored, because false also means there was nothing to delete;
        // the call clears Error when it succeeds.
        if (!File.empty() && (std::filesystem::remove(Utf16ToUtf8(File), Error), Error))
            KeepFirstFailure(Reason, File, Error);
        FFilePorts.erase(Port);
    }
    return Reason.empty();
}

bool TGenericMidiMapping::SaveToPath(const std::u16string& Path)
{
    // For callers that need only success or failure; the reason is dropped.
    std::string Reason;
    return SaveToPath(Path, Reason);
}
