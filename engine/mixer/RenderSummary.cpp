/*
 * Turns a song length in ticks and the chosen formats into the texts the render dialog shows.
 * RenderInfoText joins the bar count, the time and the disk estimate, while RenderCaption depends
 * on the choices and the file name alone.
 */
#include "engine/mixer/RenderSummary.h"

#include "Units/base/AllTools_Text.h"
#include "Units/base/Rounding.h"
#include "engine/channels/SongState.h"

#include <algorithm>
#include <utility>

namespace {

std::u16string SummaryNumber(int64_t Value) { return IntToStrPadded(Value, 1, u'0'); }

// An estimate in kb of a compressed stream at a bit rate.
int64_t StreamKb(int64_t MS, int32_t Kbps) { return (MS * Kbps + 8191) / 8192; }

// WAV counts as chosen when nothing else is.
bool WAVChosen(const TRenderChoice& C) { return C.WAV || !(C.MP3 || C.OGG || C.FLAC || C.MID); }

} // namespace

// Each part is rounded up to whole kilobytes by itself. 5000 ms at 160 kbps are 800000 bits, which
// gives 98. The rates index the tables unchecked, so MP3Rate must be 0 to 13 and OggRate 0 to 15.
int64_t RenderDiskKb(const TSongState& Song, int32_t Ticks, const TRenderChoice& Choice)
{
    const int64_t MS = Round(Song.TicksToMS(Ticks));
    int64_t Kb = 0;
    if (Choice.MP3)
        Kb += StreamKb(MS, MP3BitRates[size_t(Choice.MP3Rate)]);
    if (Choice.OGG)
        Kb += StreamKb(MS, OggBitRates[size_t(Choice.OggRate)]);
    if (Choice.WAV) {
        const int64_t FrameBytes = Choice.WAVFormat > 0 ? 8 : 4;
        Kb += (Song.TicksToSamples(Ticks) * FrameBytes * Choice.Files + 1023) / 1024;
    }
    return Kb;
}

std::u16string SongTimeText(double MS)
{
    // Rounding comes before the split into minutes and seconds, so 59600 ms reads 1'00'' and the
    // seconds never show 60.
    const int64_t S = Round(MS / 1000);
    return SummaryNumber(S / 60) + u"'" + IntToStrPadded(S % 60, 2, u'0') + u"''";
}

std::u16string RenderInfoText(const TSongState& Song, int32_t Ticks, const TRenderChoice& Choice)
{
    // A started bar counts as a whole one: at 384 ticks per bar, 384 ticks are 1 bar and 385 are
    // 2. The lower limit of 1 avoids a division by zero.
    const int32_t Bars = (Ticks - 1) / std::max(Song.TicksPerBar, 1) + 1;
    return u"Length: " + SummaryNumber(Bars) + u" " + u"bar" + (Bars > 1 ? u"s" : u"") + u"\t\t" + u"Total time: " +
           SongTimeText(Song.TicksToMS(Ticks)) + u"\t\t" + u"Disk space: " +
           SummaryNumber(RenderDiskKb(Song, Ticks, Choice)) + u"Kb";
}

std::u16string RenderCaption(const std::u16string& FileName, const TRenderChoice& Choice, bool MixerRendering)
{
    std::u16string Caption = u"Рендеринг ";
    if (MixerRendering)
        return Caption + SummaryNumber(Choice.Files) + u" " + u"mixer track" + (Choice.Files > 1 ? u"s" : u"");
    Caption += u"в  \uE409";
    Caption += ExtractFileNameNoExt(FileName);
    const std::pair<bool, const char16_t*> Formats[] = {
        {WAVChosen(Choice), u".wav"}, {Choice.MP3, u".mp3"}, {Choice.OGG, u".ogg"}, {Choice.FLAC, u".flac"},
        {Choice.MID, u".mid"}};
    bool First = true;
    for (const auto& [Chosen, Ext] : Formats) {
        if (!Chosen)
            continue;
        // The slash goes before each extension but the first, as in ".wav/.mp3".
        if (!First)
            Caption += u"/";
        Caption += Ext;
        First = false;
    }
    return Caption;
}
