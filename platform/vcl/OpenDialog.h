#pragma once
// The file open and save dialogs: properties in, Execute, the chosen file out. They run the
// system's file chooser (platform/win/FileChooser.h); while it is up, subclasses hear of the
// folder and file-type changes and reach the chooser through Chooser().
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/CommonDialog.h"

class TFileChooserSession;
struct TFileChooserRow;

enum TOpenOption : uint32_t {
    ofOverwritePrompt = 1u << 0,
    ofHideReadOnly = 1u << 1,
    ofAllowMultiSelect = 1u << 2,
    ofFileMustExist = 1u << 3,
    ofEnableSizing = 1u << 4,
};
using TOpenOptions = uint32_t;

class TOpenDialog : public TCommonDialog {
public:
    explicit TOpenDialog(TComponent* AOwner) : TCommonDialog(AOwner) {}

    TOpenOptions Options = ofHideReadOnly | ofEnableSizing;
    std::u16string DefaultExt; // without its dot; given to a chosen name that has none
    std::u16string Filter;     // "Description|Mask|…"
    int32_t FilterIndex = 1;   // from 1; in, and out as the user left it
    std::u16string FileName;   // in: the proposed name; out: the chosen file, whole
    std::vector<std::u16string> Files; // out: every chosen file (several with ofAllowMultiSelect)
    std::u16string InitialDir;
    std::u16string Title;
    TNotifyEvent OnFolderChange, OnTypeChange;

    using TCommonDialog::Execute;
    bool Execute(HWND) override { return DoExecute(false); }

protected:
    // Save: the chooser saves (a name is typed rather than picked).
    bool DoExecute(bool Save);
    virtual void DoFolderChange() { if (OnFolderChange) OnFolderChange(*this); }
    virtual void DoTypeChange() { if (OnTypeChange) OnTypeChange(*this); }
    // The chooser while it is up, else nullptr.
    TFileChooserSession* Chooser() const { return FChooser; }
    // A row of the subclass's own under the chooser's controls, made in DoShow.
    virtual TFileChooserRow* Row() { return nullptr; }

private:
    TFileChooserSession* FChooser = nullptr;
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* AOwner) : TOpenDialog(AOwner) {}
    using TCommonDialog::Execute;
    bool Execute(HWND) override { return DoExecute(true); }
};
