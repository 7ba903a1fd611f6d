/*
 * Settles a sample's tempo through a dialog and then either offers it as the project tempo or
 * stretches the channel to the sample's beats. DetectTempo first takes the channel's pitch shift
 * and stretch away, lets the sample guess its tempo and shows the choices. The chosen row decides
 * how the tempo is found, and the stretch settings are put back on both the cancelled and the
 * completed path. AutoFit saves an undo step and then runs the same dialog with PromptSetting
 * false, which swaps the project-tempo question for a new stretch time.
 */
#include "engine/channels/TempoDetection.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Units/audio/TempoDetectorEx.h"
#include "Units/base/AllTools_Text.h"
#include "Units/base/Rounding.h"
#include "engine/channels/ChannelRack.h"
#include "engine/channels/ChannelSample.h"
#include "engine/channels/PublicChannel.h"
#include "engine/channels/SampleLinks.h"
#include "engine/channels/SongState.h"
#include "engine/channels/UndoHistory.h"
#include "platform/win/CodePage.h"

namespace {

// The values are the row numbers of the list built by Choices, so both must keep the same order;
// tc50 to tc150 also index RangeLows once tc50 is subtracted.
enum TTempoChoice : int32_t {
    tcKeep, tc50, tc75, tc100, tc150, tcTypeBPM, tcTypeBeats, tcProject, tcNoTempo, tcCount
};
// The dialog's result for row n is read as 256 + n; a result outside the rows counts as a cancel.
constexpr int32_t ChoiceResultBase = 256;
const double RangeLows[] = {50, 75, 100, 150};
const std::u16string CRCR = u"\r\r";

std::u16string Fixed3(double X)
{
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%.3f", X);
    return Utf8ToUtf16(Buffer);
}

std::u16string TempoNumber(double X) { return FloatToStrRounded(X, 3); }

// A tempo above 1 halved or doubled into Low..2 x Low.
double FoldTempo(double Tempo, double Low)
{
    // Zero could never be doubled up to Low, so without this exit the first loop would not end.
    if (Tempo <= 1)
        return Tempo;
    while (Tempo < Low)
        Tempo *= 2;
    // The upper bound itself is kept: with Low 50, a tempo of 100 stays 100, while 170 is halved
    // to 85.
    while (Tempo > 2 * Low)
        Tempo /= 2;
    return Tempo;
}

std::u16string DialogText(const TWAVSample& S, double Beats)
{
    const std::u16string Tempo = TempoNumber(double(Round(S.Tempo))), BeatsText = TempoNumber(double(Round(Beats)));
    const std::u16string Explanation =
        S.IsTempoGuessed
            ? u"This sample did not come with tempo information, so it is advised that you select a |range| if the "
              u"estimated tempo (" + Tempo + u" BPM, " + BeatsText + u" beats" + u") doesn't look correct."
            : u"This sample came with tempo information embedded (|" + Tempo + u"| BPM, |" + BeatsText + u"| beats" +
                  u"), so it is advised that you keep the original value.";
    return u"Tempo detection - " + S.GetTitle() +
           u"|Please select the tempo range (in BPM) this sample is the most likely to be in, or choose to keep the "
           u"tempo this sample is currently assigned to." +
           CRCR + Explanation + CRCR +
           u"If you simply wish to synchronize this sample with the project, select the project's tempo." + CRCR +
           u"If you believe this sample should not be tempo-synchronized, select no tempo.";
}

std::vector<std::u16string> Choices(const TWAVSample& S, double ProjectTempo)
{
    return {TempoNumber(double(Round(S.Tempo))) + (S.IsTempoGuessed ? u" (estimated)" : u" (embedded)"),
            u"50 to 100", u"75 to 150", u"100 to 200", u"150 to 300", u"Type in (BPM)", u"Type in (beats)",
            TempoNumber(ProjectTempo) + u" (project)", u"No tempo"};
}

double DetectedTempo(TWAVSample& S)
{
    TTempoDetectorEx Detector;
    Detector.Process(&S);
    return Detector.Tempo;
}

} // namespace

bool DetectTempo(TSampleWork& Work, TChannel& C, bool PromptSetting)
{
    TSampleLinks& L = Work.Links;
    const TSongState& Song = Work.Rack.Song;
    const int32_t KeptPitchShift = C.PitchShift, KeptStretchMul = C.StretchMul, KeptStretchTime = C.StretchTime;
    // Shared by the cancelled and the finished path. Only the stretch time is a parameter, because
    // auto-fit replaces it while pitch shift and multiplier return to their kept values.
    auto Restore = [&](int32_t StretchTime) {
        C.PitchShift = KeptPitchShift;
        C.StretchMul = KeptStretchMul;
        SetStretchTime(Work, C, StretchTime, true);
    };
    // The stretch is cleared and the sample updated before GuessTempo runs, so the guess does not
    // start from the stretched settings.
    if (IsStretched(C)) {
        C.PitchShift = C.StretchMul = 0;
        SetStretchTime(Work, C, 0, false);
        UpdateSample(Work, C);
    }
    TChanWAVSample& S = *C.WAVSample;
    S.GuessTempo();
    const double ProjectTempo = Song.GetProjectTempo();

    const int32_t Choice = L.ChooseTempo(DialogText(S, S.GetNumBeats()), Choices(S, ProjectTempo)) - ChoiceResultBase;
    if (Choice < 0 || Choice >= tcCount) {
        Restore(KeptStretchTime);
        return false;
    }
    const std::u16string Question = u"Would you like to set the project tempo to this value?";
    std::u16string Message;
    bool Ask = false;
    double Tempo = S.Tempo;
    if (Choice == tcKeep) {
        Message = u"The tempo for this sample has been kept as |" + TempoNumber(Tempo) + u"| BPM." + CRCR + Question;
        Ask = true;
    } else if (Choice <= tc150) {
        // Choice - tc50 turns rows 1..4 into indexes 0..3. Row tc100 gives Low 100, so a detected
        // 85 becomes 170.
        Tempo = FoldTempo(DetectedTempo(S), RangeLows[Choice - tc50]);
        S.Tempo = Tempo;
        S.IsTempoGuessed = true;
        Message = u"The tempo for this sample has been detected as |" + Fixed3(Tempo) + u"| BPM." + CRCR +
                  u"Would you like to set the project tempo to this value (you might have to adjust decimals "
                  u"manually)?";
        Ask = true;
    } else if (Choice == tcTypeBPM || Choice == tcTypeBeats) {
        const bool ByBPM = Choice == tcTypeBPM;
        double Value = ByBPM ? S.Tempo : S.GetNumBeats();
        // Leaving the number entry keeps the sample's tempo and asks nothing, yet the function
        // still restores the stretch and returns true.
        if (L.EnterNumber(ByBPM ? u"Tempo value (BPM)" : u"Length (beats)", Value)) {
            if (ByBPM)
                S.Tempo = std::clamp(Value, 0.0, 1000.0);
            else
                S.SetNumBeats(std::clamp(Value, 0.0, 8000.0));
            S.IsTempoGuessed = true;
            // Read back from the sample, so the message and the project offer use the clamped
            // tempo, or the one that results from the typed beats.
            Tempo = S.Tempo;
            Message = u"The tempo for this sample has been set to |" + TempoNumber(Tempo) + u"| BPM." + CRCR + Question;
            Ask = true;
        }
    } else {
        // A tempo of 0 stands for no tempo; the auto-fit branch below turns it into a stretch time
        // of 0.
        Tempo = Choice == tcProject ? ProjectTempo : 0;
        S.Tempo = Tempo;
        S.IsTempoGuessed = true;
    }

    // Compared in thousandths: 120.0004 against a project at 120 gives 120000 on both sides, and
    // no question is put.
    if (PromptSetting && Ask && std::round(Tempo * 1000) != std::round(ProjectTempo * 1000) &&
        L.AskYesNo(u"Tempo detection|" + Message))
        L.SetProjectTempo(Tempo);
    int32_t StretchTime = KeptStretchTime;
    if (!PromptSetting) {
        double Beats = S.GetNumBeats();
        if (Beats <= 0)
            Beats = 4;
        // One step counts 48 units. With 96 ticks per beat and 24 per step, 4 beats give 4 * 96 *
        // 48 / 24 = 768, which is 16 steps.
        StretchTime = S.Tempo == 0 ? 0 : int32_t(Round(Beats * Song.TicksPerBeat * 48 / Song.TicksPerStep));
    }
    Restore(StretchTime);
    return true;
}

void AutoFit(TSampleWork& Work, TChannel& C)
{
    // Saved before DetectTempo touches the channel, so the step holds the settings as they were;
    // without a history the fit still runs.
    if (C.Rack.Song.Undo)
        C.Rack.Song.Undo->SaveChannelSettingsUndo(C.GetValidName(0) + u" - detect tempo", C);
    DetectTempo(Work, C, false);
}
