/*
 * Checks that a path written in another case, or with backslashes, is turned into the name really
 * on disk. Each test builds its own temporary folder, and the expected names are the ones created
 * there.
 */
#include "Units/base/CaseInsensitivePath.h"

#include "testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(CaseInsensitivePath, FindsEachPartInAnyCase)
{
    vntest::TTempFolder T;
    std::filesystem::create_directories(T.Path("Samples/Drums"));
    std::ofstream(T.Path("Samples/Drums/Kick.WAV")) << "x";
    struct TCase {
        std::string Asked, Found;
    };
    // Correction is all or nothing: when a part is missing, even a folder that exists keeps the
    // case it was asked in, as samples does in the last row.
    const TCase Cases[] = {
        {"Samples/Drums/Kick.WAV", "Samples/Drums/Kick.WAV"},  // as written
        {"samples\\DRUMS\\kick.wav", "Samples/Drums/Kick.WAV"}, // Windows form, other case
        {"SAMPLES/drums/", "Samples/Drums/"},
        {"Samples/Drums/Snare.wav", "Samples/Drums/Snare.wav"}, // missing: separators only
        {"samples\\Nope\\kick.wav", "samples/Nope/kick.wav"},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(FindPathIgnoringCase(T.Path16(C.Asked)), T.Path16(C.Found)) << C.Asked;
    EXPECT_EQ(FindPathIgnoringCase(u""), u"");
}

TEST(CaseInsensitivePath, FindsOnlyFilesThatAreThere)
{
    vntest::TTempFolder T;
    std::filesystem::create_directories(T.Path("Presets"));
    std::ofstream(T.Path("Presets/Keys.BST")) << "x";
    // The link's name exists but its target does not, so it must not count as a file.
    std::filesystem::create_symlink(T.Path("Presets/gone.bst"), T.Path("Presets/Dangling.bst"));
    EXPECT_EQ(FindFileIgnoringCase(T.Path16("presets/keys.bst")), T.Path16("Presets/Keys.BST"));
    // Folders are refused as well; no match gives an empty text.
    for (const char* Missing : {"Presets", "presets/", "Presets/Pad.bst", "Presets/dangling.bst"})
        EXPECT_EQ(FindFileIgnoringCase(T.Path16(Missing)), u"") << Missing;
}

} // namespace
