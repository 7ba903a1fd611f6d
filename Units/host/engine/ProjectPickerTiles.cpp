/*
 * Turns the song's patterns and channels into one flat list of picker items. ReadProjectTiles
 * fills it in a fixed order: three categories, the patterns in use, the first empty pattern, then
 * the channels group by group. The helpers before it draw the pattern tiles and word their
 * captions. A pattern's Tag is its number and a channel's is its index in ChanList, so Tag has to
 * be read together with ItemType.
 */
#include "Units/host/engine/ProjectPickerTiles.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Units/gui/QuickFont.h"
#include "Units/host/engine/ChannelTilePicture.h"
#include "Units/host/engine/PlugTilePictures.h"
#include "engine/channels/ChannelKinds.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/NoteRecChannel.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SongPatterns.h"
#include "engine/channels/SongState.h"
#include "engine/mixer/FXTrackNames.h"
#include "platform/win/CodePage.h"

namespace {

constexpr float MinPatternHeight = 48, MaxPatternHeight = 120;
constexpr float PatternWidth = 160;
constexpr int32_t PatternsForLowest = 60;
constexpr uint32_t PlainPatternColor = 0xFF3C4850;
constexpr uint32_t NoteColor = 0xFFFFFFFF;
constexpr int32_t NoteAlpha = 160;

// Until the playlist's pattern clips land: the pattern's colour with its name and notes.
std::unique_ptr<TDIB> PlainTile(const TProjectPictureScale& S, const std::u16string& Name, float W, float H, uint32_t Color)
{
    const int32_t Width = int32_t(std::lround(W * S.Scaling)), Height = int32_t(std::lround(H * S.Scaling));
    auto Tile = std::make_unique<TDIB>(Width, Height, 32, true);
    // FromTColor leaves the top byte 0, so the colour is made opaque here.
    Tile->FillRect(Tile->GetRect(), Color | 0xFF000000, 256);
    if (S.Font) {
        const std::unique_ptr<TDIB> Text = MakeTextTile(*S.Font, Name, 0);
        Text->AlphaBlend(*Tile, (Width - Text->Width()) / 2, (Height - Text->Height()) / 2, Text->GetRect(), 255);
    }
    return Tile;
}

// The notes as bars by time and pitch, in the spare room below the name.
void DrawNotes(TDIB& Tile, const TPatInfo& Pattern)
{
    const TNoteRecChannel* Notes = Pattern.NoteRecChan.get();
    if (!Notes || Notes->Count() == 0)
        return;
    // End starts at 1 because it is divided by later. Low and High start at opposite extremes,
    // which works because a pattern without notes has already returned.
    int32_t Low = INT32_MAX, High = INT32_MIN, End = 1;
    for (int32_t i = 0; i < Notes->Count(); ++i) {
        const TNoteEvent& N = Notes->Note(i);
        Low = std::min<int32_t>(Low, N.NoteNum);
        High = std::max<int32_t>(High, N.NoteNum);
        // A note of length 0 counts as one tick, here and when it is drawn.
        End = std::max(End, N.Time + std::max(1, N.Length));
    }
    const float W = float(Tile.Width()), H = float(Tile.Height());
    // Adds two rows to the pitch range, leaving one free at the top and one at the bottom. Pitches
    // 60 to 67 on a tile 120 high give rows of 120 / 10 = 12, with 67 at Y 12 and 60 at Y 96.
    const float Row = H / float(High - Low + 3);
    for (int32_t i = 0; i < Notes->Count(); ++i) {
        const TNoteEvent& N = Notes->Note(i);
        const int32_t X = int32_t(float(N.Time) * W / float(End));
        // At least one pixel wide, so a short note still shows in a long pattern.
        const int32_t X2 = std::max(X + 1, int32_t(float(N.Time + std::max(1, N.Length)) * W / float(End)));
        const int32_t Y = int32_t(H - float(N.NoteNum - Low + 2) * Row);
        Tile.FillRect({X, Y, X2, Y + std::max(1, int32_t(Row))}, NoteColor, NoteAlpha);
    }
}

// 0x00BBGGRR to 0xRRGGBB.
uint32_t FromTColor(int32_t C) { return uint32_t((C & 0xFF) << 16 | (C & 0xFF00) | (C >> 16 & 0xFF)); }

std::u16string BarsText(int32_t Length, int32_t TicksPerBar)
{
    // Counts whole bars only: 1000 ticks at 384 a bar give 2. A bar length of 0 gives 0 bars
    // instead of a division by zero.
    const int32_t Bars = TicksPerBar > 0 ? Length / TicksPerBar : 0;
    return Utf8ToUtf16(std::to_string(Bars)) + (Bars < 2 ? u" bar" : u" bars");
}

std::unique_ptr<TPlugItem> Category(int32_t Type, const std::u16string& Title, const TProjectPictureScale& S)
{
    auto I = std::make_unique<TPlugItem>();
    I->ItemType = Type;
    I->Title = Title;
    // Without a font the category keeps its title and gets no bitmap.
    if (S.Font)
        I->Bitmap = MakeTextTile(*S.Font, Title, 0);
    return I;
}

} // namespace

TPlugItems ReadProjectTiles(const TChannelRack& Rack, const TSongPatterns& Patterns, const TPluginHosting& Hosting,
                            const TProjectPictureScale& S)
{
    TPlugItems Items;
    Items.push_back(Category(itAllCategory, u"All", S));
    Items.push_back(Category(itPatternsCategory, u"Patterns", S));
    Items.push_back(Category(itChannelsCategory, u"Channels", S));

    std::vector<int32_t> Used;
    // Stays -1 when no pattern from 1 up is empty; no tile is then added for it.
    int32_t FirstEmpty = -1;
    for (int32_t P = 1; P < PatternCount; ++P) {
        if (!Patterns.Pattern(P).IsEmpty())
            Used.push_back(P);
        else if (FirstEmpty < 0)
            FirstEmpty = P;
    }
    // The more patterns, the lower their tiles.
    const float Height = std::max(MinPatternHeight, MaxPatternHeight - (MaxPatternHeight - MinPatternHeight) *
                                                                           float(Used.size()) / PatternsForLowest);
    // Added after the height was worked out, so it does not count there. 30 used patterns give 120
    // - 72 * 30 / 60 = 84, and from 60 patterns on the height stays 48.
    if (FirstEmpty > 0)
        Used.push_back(FirstEmpty);
    for (const int32_t P : Used) {
        auto I = std::make_unique<TPlugItem>();
        I->ItemType = itPattern;
        I->Tag = P;
        I->Title = Patterns.GetPatternName(P, false);
        const TPatInfo& Info = Patterns.Pattern(P);
        I->Category = P == FirstEmpty ? u"Find first empty" : BarsText(Info.PatLength, Patterns.Song.PatTicksPerBar);
        I->Bitmap = PlainTile(S, I->Title, PatternWidth, Height, P == FirstEmpty ? PlainPatternColor : FromTColor(Info.Color));
        DrawNotes(*I->Bitmap, Info);
        Items.push_back(std::move(I));
    }

    // Channels by filter group, each group but the first on a new row.
    bool FirstGroup = true;
    // Going through the whole channel list once per group keeps the list's order within a group. A
    // channel whose FilterNum matches no group gets no tile.
    for (int32_t G = 0; G < Rack.FilterGroups.Count(); ++G) {
        // FirstGroup is cleared only once a channel has been listed, so empty groups at the start
        // do not put a break before the first channel tile.
        bool GroupStarts = !FirstGroup;
        for (int32_t C = 0; C < Rack.ChanList.Count(); ++C) {
            TPublicChannel& Ch = *Rack.ChanList.GetChannel(C);
            if (Ch.FilterNum != G || Ch.ChanType == ChanType_AutoClip)
                continue;
            auto I = std::make_unique<TPlugItem>();
            I->ItemType = itChannel;
            I->Tag = C;
            I->Title = Ch.GetValidName(0);
            I->Category = Ch.PluginName;
            if (Rack.FilterGroups.Names[size_t(G)] != u"Unsorted")
                I->Category += u"\r  in " + Rack.FilterGroups.Names[size_t(G)];
            const int32_t Track = Ch.TargetFXTrack();
            // The range is tested before the name is looked up; a channel with a track outside it
            // gets no routing tip.
            if (Track >= 0 && Track < FXTrackCount)
                I->Tip = u"routed to " + GetFXTrackName(Hosting, Track, false);
            I->ItemBreak = GroupStarts;
            GroupStarts = false;
            FirstGroup = false;
            I->Bitmap = MakeChannelTilePicture(Ch, S.Font, S.Scaling);
            Items.push_back(std::move(I));
        }
    }
    return Items;
}
