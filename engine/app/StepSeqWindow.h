#pragma once
// The channel rack window in the program: made by the form factory inside the main window's
// work area, and the main window's side of it, which the main window installs once it has one
// (until then the rack's requests do nothing). GUI thread only.
class TStepSeqMainLinks;

// The links in use; installing nullptr puts back the do-nothing ones. Read when the rack is made.
TStepSeqMainLinks& StepSeqMainLinks();
void InstallStepSeqMainLinks(TStepSeqMainLinks* Links);

// The rack's maker, installed in the form factory.
void InstallStepSeqWindow();
