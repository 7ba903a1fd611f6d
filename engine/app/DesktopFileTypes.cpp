/*
 * Writes a MIME package and a desktop entry under the user's data folder, then has the desktop's
 * own tools take them up. Both files and the default-opener call are built from the DesktopTypes
 * table, so a row added there reaches all of them. The files are written before the tools run,
 * because the tools read them from disk.
 */
#include "engine/app/DesktopFileTypes.h"

#include <fstream>

#include "Units/base/AllTools_Text.h"
#include "Units/base/FileFolderTools.h"
#include "Units/base/NetTools.h"
#include "Units/base/SpecialFolders.h"
#include "platform/win/CodePage.h"

namespace {

struct TDesktopType {
    const char* Extension; // lower case, without the dot
    const char* MimeType;
    const char* Comment;
};

constexpr TDesktopType DesktopTypes[] = {
    {"vnp", "application/x-velvona-project", "Velvona project file"},
    {"bst", "application/x-velvona-channel-state", "Velvona channel state file"},
    {"bsc", "application/x-velvona-score", "Velvona score file"},
};

constexpr char EntryName[] = "velvona.desktop";

// Replaces & and <, the two characters that cannot stand in element text. It is not meant for
// attribute values, where quotes matter too.
std::string EscapedXML(const std::string& S)
{
    std::string Out;
    for (char C : S)
        Out += C == '&' ? "&amp;" : C == '<' ? "&lt;" : std::string(1, C);
    return Out;
}

// Both cases: the desktop's globs are matched case-sensitively.
void WriteMimePackage(const std::string& DataHome)
{
    const std::string Folder = DataHome + "mime/packages/";
    MakeDirs(Utf8ToUtf16(Folder));
    std::ofstream F(Folder + "velvona.xml", std::ios::trunc);
    F << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    for (const TDesktopType& T : DesktopTypes) {
        std::string Upper = T.Extension;
        // Holds for the letters a to z only: 'v' - 'a' + 'A' gives 'V', but a digit in an
        // extension would become a different character.
        for (char& C : Upper)
            C = char(C - 'a' + 'A');
        F << "  <mime-type type=\"" << T.MimeType << "\">\n    <comment>" << EscapedXML(T.Comment)
          << "</comment>\n    <glob pattern=\"*." << T.Extension << "\"/>\n    <glob pattern=\"*." << Upper
          << "\"/>\n  </mime-type>\n";
    }
    F << "</mime-info>\n";
}

void WriteProgramEntry(const std::string& Applications, const std::string& Program)
{
    MakeDirs(Utf8ToUtf16(Applications));
    std::ofstream F(Applications + EntryName, std::ios::trunc);
    F << "[Desktop Entry]\nType=Application\nName=Velvona 12\nExec=" << DesktopExecQuote(Program)
      << " %f\nTerminal=false\nCategories=AudioVideo;Audio;\nMimeType=";
    for (const TDesktopType& T : DesktopTypes)
        F << T.MimeType << ';';
    F << '\n';
}

void RunIfInstalled(const std::vector<std::string>& Words)
{
    if (ProgramInstalled(Words.front()))
        RunProgramAndWait(Words);
}

} // namespace

std::string DesktopFileType(const std::u16string& Extension)
{
    // The table leaves out the dot, so ".VNP" is lowered and compared with "." + "vnp"; an
    // extension passed without its dot matches nothing.
    const std::string Lower = Utf16ToUtf8(LowerCase(Extension));
    for (const TDesktopType& T : DesktopTypes)
        if (Lower == std::string(".") + T.Extension)
            return T.MimeType;
    return {};
}

void RegisterDesktopFileTypes(const std::u16string& Program)
{
    std::string DataHome = Utf16ToUtf8(GetSpecialFolderPath(CSIDL_LOCAL_APPDATA));
    // With an empty folder the paths below would not point into the user's data folder, so nothing
    // is written or run.
    if (DataHome.empty())
        return;
    if (DataHome.back() != '/')
        DataHome += '/';
    const std::string Applications = DataHome + "applications/";
    WriteMimePackage(DataHome);
    WriteProgramEntry(Applications, Utf16ToUtf8(Program));
    RunIfInstalled({"update-mime-database", DataHome + "mime"});
    RunIfInstalled({"update-desktop-database", Applications});
    // A single xdg-mime call takes the entry's file name first and then every type it becomes the
    // default for.
    std::vector<std::string> Default{"xdg-mime", "default", EntryName};
    for (const TDesktopType& T : DesktopTypes)
        Default.push_back(T.MimeType);
    RunIfInstalled(Default);
}
