#pragma once
// The font unit started for one test as on a fresh machine: the user's font folder in a
// temporary data home (holding the files the test names), the shared library folder at the
// build tree, whose Artwork/Fonts/ has our glyph fonts.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/QVLibrary.h"
#include "Units/gui/QuickFontPresets.h"
#include "platform/vcl/Registry.h"
#include "testing/ScopedOverride.h"
#include "testing/TempVelvonaHome.h"

inline constexpr const char* FontUnitDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TFontUnitScope {
public:
    // Each of UserFonts becomes a copy of DejaVu Sans in the user's font folder.
    explicit TFontUnitScope(const std::vector<std::string>& UserFonts = {})
    {
        TRegistry R(KEY_ALL_ACCESS);
        R.SetRootKey(HKEY_CURRENT_USER);
        EXPECT_TRUE(R.OpenKey(u"Software\\Quorvane\\Shared\\Paths", true));
        R.WriteString(u"Shared DLLs", u"" VN_BUILD_TREE);
        InitSharedDLLFolders();
        std::filesystem::create_directories(UserFolder());
        for (const std::string& Name : UserFonts)
            std::filesystem::copy_file(FontUnitDejaVu, UserFolder() + Name);
        InitQuickFontUnit();
    }
    ~TFontUnitScope() { DoneQuickFontUnit(); }
    TFontUnitScope(const TFontUnitScope&) = delete;
    TFontUnitScope& operator=(const TFontUnitScope&) = delete;

    std::string UserFolder() const { return FData.Slashed() + "fonts/"; }
    static std::string GlyphFolder() { return VN_BUILD_TREE "Artwork/Fonts/"; }

private:
    vntest::TTempVelvonaHome FHome;
    vntest::TTempFolder FData;
    vntest::TScopedEnv FEnv{"XDG_DATA_HOME", FData.Folder.c_str()};
};
