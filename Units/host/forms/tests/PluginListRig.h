#pragma once
// A program folder with an installed plugin database, the engine's scanner over it, and the
// plugin list window shown headless on the controls' kit over the scanner's results.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Units/controls/tests/ControlKit.h"
#include "Units/host/PluginNFOFiles.h"
#include "Units/host/PluginScannerEntry.h"
#include "Units/host/forms/PluginListWindow.h"
#include "Units/host/tests/PluginScanTree.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/ListView.h"
#include "platform/vcl/Screen.h"

class TPluginListRig {
public:
    TPluginListRig() { PluginScanner = Tree.MakeScanner(); }
    ~TPluginListRig()
    {
        Form.reset();
        PluginScanner.reset();
    }

    static std::string InstalledPreset(const std::string& Name, bool Generator)
    {
        return std::string("Data/Patches/Plugin database/Installed/") + (Generator ? "Generators" : "Effects") + "/VST/" +
               Name + ".bst";
    }

    // A result in the scanner's list with its preset file in the installed database; Flags
    // srfWasVerified makes its class count.
    TPluginScanResult& Add(const std::string& Name, const std::string& Vendor, int32_t PlugClass, uint8_t Flags)
    {
        const bool Generator = PlugClass == 4 || PlugClass == 8;
        TPluginScanResult R;
        R.Init(Tree.Path16("Plugins/VST/" + Name + ".so"), true, PlugClass);
        R.Name = Utf8ToUtf16(Name);
        R.VendorName = Utf8ToUtf16(Vendor);
        R.Flags = Flags;
        R.PresetFilename = Tree.Path16(InstalledPreset(Name, Generator));
        Tree.File(InstalledPreset(Name, Generator), "preset");
        PluginScanner->ResultList.push_back(R);
        return PluginScanner->ResultList.back();
    }
    // The same as an installed description, for the window to read back.
    void Describe(const std::string& Name, const std::string& Vendor, int32_t PlugClass)
    {
        const bool Generator = PlugClass == 4 || PlugClass == 8;
        TPluginScanResult R = Add(Name, Vendor, PlugClass, srfWasVerified);
        PluginScanner->ResultList.pop_back();
        const std::string Preset = InstalledPreset(Name, Generator);
        UpdatePluginNFOFile(Tree.Path16(Preset.substr(0, Preset.size() - 4) + ".nfo"), false, R, nullptr);
    }

    // The window over the scanner's list, filled, and shown unless it is to run modally.
    TPluginListForm& Open(TPluginListOptions Options, TPluginListColumns Columns, TPluginListShowTypes ShowTypes,
                          bool Shown = true)
    {
        Form = std::make_unique<TPluginListForm>(Application);
        Form->SetBounds(100, 100, 500, 400);
        Form->SetOptions(Options);
        Form->SetColumns(Columns, plcName);
        Form->SetShowTypes(ShowTypes);
        Form->SetPluginList(&PluginScanner->ResultList);
        if (Shown)
            Form->Show();
        Form->ListChanged();
        Kit.Pump();
        return *Form;
    }

    // The names in the list's order (the Name column, after the favourite box when it shows).
    std::vector<std::string> Names() const
    {
        std::vector<std::string> N;
        TListItems& Items = Window().PluginListView->Items();
        const bool Boxes = Window().PluginListView->Checkboxes();
        for (int32_t I = 0; I < Items.Count(); ++I)
            N.push_back(Utf16ToUtf8(Boxes ? Items[I].SubItems[0] : Items[I].Caption));
        return N;
    }
    TListItem& Item(const std::string& Name) const
    {
        TListItems& Items = Window().PluginListView->Items();
        for (int32_t I = 0; I < Items.Count(); ++I)
            if (Names()[size_t(I)] == Name)
                return Items[I];
        throw std::runtime_error("no item " + Name);
    }

    // The window the rig opened, else one found running.
    TPluginListForm& Window() const { return Form ? *Form : *Found; }
    static TPluginListForm* RunningWindow()
    {
        for (int32_t I = 0; I < Screen->FormCount(); ++I)
            if (auto* F = dynamic_cast<TPluginListForm*>(Screen->Forms(I)))
                return F;
        return nullptr;
    }

    scan_tree::TScanTree Tree;
    TControlKit Kit{TKitFonts::Real};
    std::unique_ptr<TPluginListForm> Form;
    TPluginListForm* Found = nullptr;
};
