#pragma once
// Finds the file a project's plugin reference means on this computer: "File|name=…|guid=…|vstid=…"
// becomes the found file's path, with "|class=", "|magic=" and "|guid=" when the file found is
// another form of the plugin than the reference named (its VST3 successor, say). The plugin may
// have moved, exist in the other bitness only, or be known to the installed database alone.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/win/WinTypes.h"

class TPluginScanner;

struct TPluginReference {
    std::u16string FilePart; // before the first "|", untouched
    std::u16string DisplayName;
    int32_t PlugClass = -1;
    bool Is64Bit = false;
    int32_t VST2ID = 0;
    TGUID GUID{};
};

// False for a "guid" item that is no GUID in registry form.
bool ParsePluginReference(const std::u16string& Text, TPluginReference& Reference);
// The "name" item, else the file's name without folder and extension.
std::u16string PluginReferenceDisplayName(const std::u16string& Text);

class TPluginLocator {
public:
    explicit TPluginLocator(TPluginScanner& Scanner) : FScanner(Scanner) {}

    // Empty when nothing was found (a failed native lookup answers its "|class=" alone), and for
    // a malformed reference.
    std::u16string LocatePlugin(const std::u16string& Text, bool Is64Bit, int32_t PlugClass);

    std::function<void(const std::u16string&)> OnProgress; // "Locating: foo.dll"
    int32_t FoldersSearched = 0; // by the tree searches, over the locator's life

private:
    TPluginScanner& FScanner;

    std::u16string LookupByClass(const std::u16string& FilePart, TPluginReference& R);
    std::u16string NativeLookup(const TPluginReference& R);
    std::u16string VSTLookup(const std::u16string& FilePart, TPluginReference& R);
    std::u16string VST3Lookup(const std::u16string& FilePart, TPluginReference& R);
    std::u16string PluginIDsLookup(TPluginReference& R);
    std::u16string InstalledDescriptionLookup(std::u16string& FilePart, const TPluginReference& Saved);
    std::u16string FromLastFolder(const std::u16string& FilePart, bool Is64Bit) const;
    std::u16string SearchPaths(int32_t SearchClass, const std::u16string& FilePart, const char16_t* DefaultExt,
                               bool Is64Bit);
    void Remember(const std::u16string& Found);
    // A tree search's stop question, asked once per folder.
    bool CountFolder() { return ++FoldersSearched, false; }
};
