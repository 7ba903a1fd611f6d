#pragma once
// A program folder made for one scanner test, with the plugin files the test lays out: native
// plugin folders (placeholders of the 32-bit files, fakes of the 64-bit ones), VST files as bare
// ELF headers, VST3 bundles, and links to the built test plugins. The scanner it makes looks
// only in the tree's own folders.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Units/host/PluginScanner.h"
#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"
#include "testing/TempVelvonaHome.h"

namespace scan_tree {

namespace fs = std::filesystem;

class TScanTree {
public:
    TScanTree() : Program(Temp.Slashed()) {}

    // Rel below the program folder, its folders made.
    std::string Path(const std::string& Rel) const { return Program + Rel; }
    std::u16string Path16(const std::string& Rel) const { return Utf8ToUtf16(Path(Rel)); }
    void File(const std::string& Rel, const std::string& Bytes = "") const
    {
        fs::create_directories(fs::path(Path(Rel)).parent_path());
        std::ofstream(Path(Rel), std::ios::binary) << Bytes;
    }
    // An ELF header of the x86-64 or the x86 machine, which is all a fast scan reads.
    void Elf(const std::string& Rel, bool Is64Bit = true) const
    {
        std::string Header(64, '\0');
        Header.replace(0, 4, "\x7F" "ELF");
        Header[4] = Is64Bit ? 2 : 1;
        Header[5] = 1;
        Header[18] = Is64Bit ? 62 : 3;
        File(Rel, Header);
    }
    void Link(const std::string& Rel, const std::string& Target) const
    {
        fs::create_directories(fs::path(Path(Rel)).parent_path());
        fs::create_symlink(Target, Path(Rel));
    }
    // Path without the program folder, for golden lists.
    std::string Relative(const std::u16string& File) const
    {
        const std::string P = Utf16ToUtf8(File);
        return P.starts_with(Program) ? P.substr(Program.size()) : P;
    }

    // The program's native folders, its Plugins/VST/ and VST3/ (class 7), nothing else.
    void UseOnlyTreeFolders(TPluginScanner& S) const
    {
        S.SearchPaths.Clear(0);
        S.SearchPaths.Clear(7);
        S.SearchPaths.Add(TPluginSearchPath::Create(Path16("Plugins/VST/"), 0));
        S.SearchPaths.Add(TPluginSearchPath::Create(Path16("VST3/"), 7));
    }
    template <class TScanner = TPluginScanner>
    std::unique_ptr<TScanner> MakeScanner() const
    {
        auto S = std::make_unique<TScanner>(Utf8ToUtf16(Program));
        UseOnlyTreeFolders(*S);
        return S;
    }

private:
    vntest::TTempVelvonaHome Home{vntest::TTempVelvonaHome::Memory}; // an empty registry list
    vntest::TTempFolder Temp;

public:
    const std::string Program; // ends in "/"
};

} // namespace scan_tree
