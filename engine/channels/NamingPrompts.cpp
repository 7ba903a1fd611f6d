/*
 * Lets the user edit copies of a name, a colour and, for tracks, an icon, and writes them back
 * only when the dialog is accepted. A cancelled dialog therefore leaves the song and its modified
 * state as they were. Both prompts end by marking the project edited.
 */
#include "engine/channels/NamingPrompts.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/ProgramPaths.h"

namespace {

constexpr int32_t TrackDialogTextHeight = 19;
constexpr int32_t TrackDialogOptions = 4;

std::u16string NamePresetsFile(const char16_t* FileName) { return ProgramFolder + u"System/Config/" + FileName; }

void MarkProjectEdited(TPatternLinks& Links)
{
    Links.SetProjectModified();
    Links.UpdateProjectWorkTime();
}

} // namespace

void PromptPatternName(TSongPatterns& Patterns, int32_t X, int32_t Y, int32_t PatNum)
{
    TPatternLinks& Links = Patterns.Links;
    int32_t First = PatNum, Last = PatNum;
    // Fills in an inclusive range; the dialog then starts from the name and colour of its first
    // pattern.
    if (PatNum < 0)
        Links.GetPatSel(First, Last);
    const std::u16string Title =
        First == Last ? u"Имя паттерна " + IntToStrPadded(First, 0, u' ') : std::u16string(u"Name for patterns");
    std::u16string Name = Patterns.Pattern(First).Name;
    int32_t Color = Patterns.Pattern(First).Color;
    if (!Links.EditNameColor(X, Y, Title, Name, Color, NamePresetsFile(u"NamePresets_Pattern.txt")))
        return;
    // Cleared first, so that the range's old names do not make the new ones look taken.
    for (int32_t N = First; N <= Last; ++N)
        Patterns.Pattern(N).Name.clear();
    // Goes upwards so that the names given earlier in the loop count as taken: for patterns 3..5,
    // pattern 3 gets the name itself and 4 and 5 get variants.
    for (int32_t N = First; N <= Last; ++N) {
        Patterns.SetPatternColor(N, Color);
        Patterns.SetPatternName(N, N == First ? Name : Patterns.FindUniquePatternName(Name));
    }
    MarkProjectEdited(Links);
}

void SetPLTrackProps(TSongPatterns& Patterns, int32_t X, int32_t Y, int32_t Track, int32_t Options)
{
    TPatternLinks& Links = Patterns.Links;
    // Track must be a valid index of the table; it is not checked here.
    TPLTrackInfo& Info = Patterns.Song.PLTrackTable[size_t(Track)];
    std::u16string Name = Info.Name;
    int32_t Color = Info.Color;
    int32_t Icon = Info.IconIndex;
    const std::u16string Title = u"Имя трека " + IntToStrPadded(Track, 0, u' ') + u" ";
    if (!Links.EditNameColorIcon(X, Y, Title, Name, Color, Icon, TrackDialogTextHeight, Options | TrackDialogOptions,
                                 NamePresetsFile(u"NamePresets_PlaylistTrack.txt")))
        return;
    Info.IconIndex = Icon;
    Info.Name = Name;
    Info.Color = NormalizeClipColor(Color);
    Links.SetPLTrackNameAndColor(Track, Name, Color);
    MarkProjectEdited(Links);
}
