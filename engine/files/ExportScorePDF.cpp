/*
 * Converts between the entries of the dialog's lists and the musical values kept in the conversion
 * options. Keys are listed in order of rising accidentals and denominators are powers of two, so
 * entries turn into values by arithmetic and no lookup table is needed. FieldsFromOptions and
 * StoreFields use these conversions in opposite directions when the dialog opens and when it is
 * confirmed.
 */
#include "engine/files/ExportScorePDF.h"

namespace {

constexpr int32_t KeysPerScale = 15;
// The position is the number of accidentals plus 7: "C" at 7 has none and "G" at 8 has one sharp.
// The minor names follow the same rule, with "A" at 7. Reordering either table breaks KeyBoxChange
// and KeyBoxEntryOf.
const char* const MajorNames[KeysPerScale] = {"Cb", "Gb", "Db", "Ab", "Eb", "Bb", "F", "C",
                                              "G",  "D",  "A",  "E",  "B",  "F#", "C#"};
const char* const MinorNames[KeysPerScale] = {"Ab", "Eb", "Bb", "F", "C",  "G",  "D", "A",
                                              "E",  "B",  "F#", "C#", "G#", "D#", "A#"};

std::string Cut(const std::string& Text) { return Text.substr(0, LyMaxTextLength); }

} // namespace

const std::vector<std::string>& ScoreKeyList()
{
    // Built once, on the first call. The reference that is returned stays valid until the program
    // ends.
    static const std::vector<std::string> List = [] {
        std::vector<std::string> L;
        const char* const Headings[] = {"Major", "Minor"};
        const char* const* Names[] = {MajorNames, MinorNames};
        for (int32_t Scale = 0; Scale < 2; ++Scale) {
            L.push_back(std::string("-") + Headings[Scale]);
            for (int32_t K = 0; K < KeysPerScale; ++K)
                L.push_back(std::string(Names[Scale][K]) + " " + Headings[Scale]);
        }
        return L;
    }();
    return List;
}

// V runs from 0 to 29. Entry 0 gives -7 in major, Cb, and entry 22 gives 0 in minor, A.
TScoreKey KeyBoxChange(int32_t V) { return {V % KeysPerScale - 7, V / KeysPerScale}; }

int32_t KeyBoxEntryOf(TScoreKey Key)
{
    // The range check comes first because the sum below would give a wrong or negative entry for
    // other values. Two sharps in minor give 15 + 2 + 7 = 24, B minor.
    if (Key.Key < -7 || Key.Key > 7 || Key.Scale < 0 || Key.Scale > 1)
        return 7;
    return Key.Scale * KeysPerScale + Key.Key + 7;
}

const std::vector<std::string>& ScoreDenominatorList()
{
    static const std::vector<std::string> List{"2", "4", "8", "16"};
    return List;
}

int32_t DenominatorEntry(int32_t TimeSig_Bars)
{
    // Searches with DenominatorOfEntry, so the two directions cannot drift apart. 8 is found at
    // entry 2, since 1 << 3 is 8, while 3 or 32 ends at entry 1.
    for (int32_t I = 0; I < int32_t(ScoreDenominatorList().size()); ++I)
        if (DenominatorOfEntry(I) == TimeSig_Bars)
            return I;
    return 1;
}

int32_t DenominatorOfEntry(int32_t Entry) { return 1 << (Entry + 1); }

TExportScoreFields FieldsFromOptions(const TLyConversionOptions& Options, const std::string& Title,
                                     const std::string& Subtitle)
{
    TExportScoreFields F;
    F.Preview = Options.Preview;
    F.Beats = Options.TimeSig_Beats;
    F.DenominatorIndex = DenominatorEntry(Options.TimeSig_Bars);
    F.Key = {Options.Key, Options.Scale};
    F.KeyBoxEntry = KeyBoxEntryOf(F.Key);
    F.Title = Title;
    F.Instrument = Subtitle;
    return F;
}

void StoreFields(const TExportScoreFields& Fields, TLyConversionOptions& Options)
{
    // Composer has no field in the dialog and keeps its earlier value.
    Options.Preview = Fields.Preview;
    Options.TimeSig_Beats = Fields.Beats;
    Options.TimeSig_Bars = DenominatorOfEntry(Fields.DenominatorIndex);
    Options.Key = Fields.Key.Key;
    Options.Scale = Fields.Key.Scale;
    Options.SongTitle = Cut(Fields.Title);
    Options.Instrument = Cut(Fields.Instrument);
}
