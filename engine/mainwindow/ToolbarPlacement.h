#pragma once
// The main window's tool bars as the placement routines see them: docked in one of the two
// dock sites, named by the site, or floating. The dock sites and the window around them are
// not placed controls themselves, so this view stands in for them. GUI thread only.
#include <array>
#include <memory>
#include <string>

#include "Units/base/FormPlacement.h"

class TQuickControlBar;
class TQuickToolBar;
class TTamborelMainForm;

class TToolbarPlacement {
public:
    explicit TToolbarPlacement(TTamborelMainForm& Main);
    ~TToolbarPlacement();
    void Read(TQuickToolBar& Bar, TQuickRegIniFile& IniFile, const std::string& Section);
    void Write(TQuickToolBar& Bar, TQuickRegIniFile& IniFile, const std::string& Section, uint8_t Flags);

    class TSite;
    class TBar;

private:
    class TSites;
    std::unique_ptr<TSites> FSites;
};
