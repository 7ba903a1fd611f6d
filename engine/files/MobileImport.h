#pragma once
// Opens a song of the mobile edition as a new project: a channel, a pattern and a playlist track
// for each track of the song, its effects as plugins on mixer tracks with their settings, and
// its filter automation. GUI thread.
#include <string>

class TMobileImportLinks;
class TSongRecording;
class TVNMobileInstrumentList;
struct TStateModel;

void ImportMobileProject(const std::u16string& FileName, TStateModel& Model, TSongRecording& Recording,
                         TMobileImportLinks& Links);

// The instrument definitions every import refills; made at the first use.
TVNMobileInstrumentList& MobileInstruments();
