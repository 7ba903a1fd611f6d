#include "platform/fontcache/FontFiles.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <mutex>

#include "platform/vcl/SysUtils.h"

namespace {

struct TFontAlias {
    const char* Prefix; // of the lower-case file name without folder and extension
    const char* Pattern;
};

// Longer names first, as the lookup takes the first prefix that matches.
constexpr TFontAlias Aliases[] = {
    {"share-regular", "DejaVu Sans:width=condensed"},
    {"cuprum", "DejaVu Sans:width=condensed"},
    {"opensans-condlight", "Open Sans:width=condensed:weight=light"},
    {"opensans-bold", "Open Sans:bold"},
    {"opensans-light", "Open Sans:light"},
    {"opensans-semibold", "Open Sans:semibold"},
    {"opensans", "Open Sans"},
    {"arialbd", "Liberation Sans:bold"},
    {"arial", "Liberation Sans"},
    {"tahomabd", "DejaVu Sans:bold"},
    {"tahoma", "DejaVu Sans"},
    {"consola", "DejaVu Sans Mono"},
    {"lucon", "DejaVu Sans Mono"},
};
constexpr const char* DefaultPattern = "DejaVu Sans";

// Our own configuration rather than fontconfig's global one, so that it is freed at exit.
// Matching through it is not safe from several threads at once.
class TFontconfig {
public:
    TFontconfig() : Config(FcInitLoadConfigAndFonts()) {}
    ~TFontconfig()
    {
        if (Config)
            FcConfigDestroy(Config);
    }
    std::mutex Lock;
    FcConfig* const Config;
};

TFontconfig& Fontconfig()
{
    static TFontconfig Instance;
    return Instance;
}

std::string LowerStem(const std::string& Path)
{
    return LowerCase(std::filesystem::path(Path).stem().string());
}

// The file fontconfig picks for the pattern, "" when it has none that is at least of the family.
std::string MatchFile(const char* PatternText, bool RequireFamily)
{
    TFontconfig& Fc = Fontconfig();
    std::lock_guard<std::mutex> Guard(Fc.Lock);
    if (!Fc.Config)
        return {};
    FcPattern* Pattern = FcNameParse(reinterpret_cast<const FcChar8*>(PatternText));
    if (!Pattern)
        return {};
    FcConfigSubstitute(Fc.Config, Pattern, FcMatchPattern);
    FcDefaultSubstitute(Pattern);
    FcResult Result;
    FcPattern* Match = FcFontMatch(Fc.Config, Pattern, &Result);
    std::string File;
    FcChar8* Found = nullptr;
    FcChar8* Wanted = nullptr;
    FcChar8* Got = nullptr;
    if (Match && FcPatternGetString(Match, FC_FILE, 0, &Found) == FcResultMatch) {
        const bool SameFamily = FcPatternGetString(Pattern, FC_FAMILY, 0, &Wanted) == FcResultMatch &&
                                FcPatternGetString(Match, FC_FAMILY, 0, &Got) == FcResultMatch &&
                                FcStrCmpIgnoreCase(Wanted, Got) == 0;
        if (SameFamily || !RequireFamily)
            File = reinterpret_cast<const char*>(Found);
    }
    if (Match)
        FcPatternDestroy(Match);
    FcPatternDestroy(Pattern);
    return File;
}

} // namespace

std::string ResolveFontFile(const std::string& Path)
{
    std::error_code Error;
    if (!Path.empty() && std::filesystem::is_regular_file(Path, Error))
        return Path;
    const std::string Stem = LowerStem(Path);
    for (const TFontAlias& Alias : Aliases)
        if (Stem.rfind(Alias.Prefix, 0) == 0) {
            std::string File = MatchFile(Alias.Pattern, true);
            if (!File.empty())
                return File;
            break;
        }
    if (!Stem.empty()) {
        std::string File = MatchFile(Stem.c_str(), true);
        if (!File.empty())
            return File;
    }
    return MatchFile(DefaultPattern, false);
}

bool FontCache_HasSystemFont(const std::string& Family)
{
    return !Family.empty() && Family.find_first_of(":,=") == std::string::npos &&
           !MatchFile(Family.c_str(), true).empty();
}
