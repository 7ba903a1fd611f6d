#pragma once
// A small plugin database for the picker's tests: three generator categories of five presets
// each, every preset with a picture made here (its width tells the presets apart), one preset
// lying in two categories, and an effect folder with a "Voice" folder.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Units/gui/DIBmp.h"
#include "platform/win/CodePage.h"
#include "testing/TempFolder.h"

struct TPlugListFixture {
    vntest::TTempFolder Root;
    std::string Below; // the database's folder below Root, "" or ending in "/"
    std::u16string Database = Root.Path16(Below);
    std::u16string Generators = Root.Path16(Below + "Generators/");
    std::u16string Effects = Root.Path16(Below + "Effects/");

    // Each category's five titles; "Shared Pad" lies in both Bass and Keys.
    static inline const std::vector<std::pair<std::string, std::vector<std::string>>> GeneratorPresets = {
        {"Bass", {"Abyss", "ab Sub", "Deep", "Shared Pad", "Rumble"}},
        {"Keys", {"Abc Piano", "Organ", "Shared Pad", "Rhodes", "Clav"}},
        {"Pads", {"Cabcade", "Air", "Strings", "Warm", "Glass"}},
    };

    explicit TPlugListFixture(const std::string& DatabaseBelowRoot = "") : Below(DatabaseBelowRoot)
    {
        int32_t Width = 40;
        for (const auto& [Category, Titles] : GeneratorPresets)
            for (const std::string& Title : Titles)
                AddPreset("Generators/" + Category + "/", Title, Width += 2, 30);
        AddPreset("Effects/Dynamics/", "Squash", 50, 30);
        AddPreset("Effects/Voice/", "Talker", 50, 30);
        AddPreset("Effects/Voice/Robots/", "Robot", 50, 30);
    }

    // A preset with a picture of W x H and a description naming it, its tip and a preview sound.
    void AddPreset(const std::string& Folder, const std::string& Title, int32_t W, int32_t H)
    {
        const std::string In = Below + Folder;
        std::filesystem::create_directories(Root.Path(In));
        std::ofstream(Root.Path(In + Title + ".bst"), std::ios::binary) << "state";
        TDIB Picture(W, H, 32, true);
        Picture.FillRect(Picture.GetRect(), 0xFF336699, 256);
        Picture.SaveToPNGFile(Root.Path16(In + Title + ".png"), 0);
        std::ofstream(Root.Path(In + Title + ".nfo"), std::ios::binary)
            << "Bitmap=" << Title << ".png\r\nTip=tip of " << Title << "\r\nPreview=" << Title << ".wav\r\n";
    }
};
