#pragma once
// What the score export dialog shows and stores: the key list, the time-signature entries, and
// the round trip between the dialog's fields and the saved conversion options. The window itself
// comes with the GUI controls.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/files/Lilypond.h"

// Two headings ("-Major", "-Minor"), each followed by its fifteen keys from 7 flats to 7 sharps.
const std::vector<std::string>& ScoreKeyList();

struct TScoreKey {
    int32_t Key;   // accidentals, -7..+7
    int32_t Scale; // 0 major, 1 minor
};
// V counts the key entries only, headings left out.
TScoreKey KeyBoxChange(int32_t V);
// The reverse: the entry of a saved key; C major for a key the list does not hold.
int32_t KeyBoxEntryOf(TScoreKey Key);

// The denominator entries "2", "4", "8", "16".
const std::vector<std::string>& ScoreDenominatorList();
int32_t DenominatorEntry(int32_t TimeSig_Bars); // any other value: the entry of "4"
int32_t DenominatorOfEntry(int32_t Entry);      // 2 ^ (Entry + 1)

struct TExportScoreFields {
    bool Preview = false;
    int32_t Beats = 0;
    int32_t DenominatorIndex = 1;
    TScoreKey Key{0, 0};
    int32_t KeyBoxEntry = 7; // the saved key's entry, so that the start exports the key shown
    std::string Title, Instrument;
};

TExportScoreFields FieldsFromOptions(const TLyConversionOptions& Options, const std::string& Title,
                                     const std::string& Subtitle);
// The start button: texts cut to 511 characters.
void StoreFields(const TExportScoreFields& Fields, TLyConversionOptions& Options);
