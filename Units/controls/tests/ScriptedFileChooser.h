#pragma once
// The file chooser on a script: installed for the test's life, it comes up in the folder it is
// given, reports that folder at once, goes where it is sent, and plays the test's script (the
// user's moves, typing, file types and clicks on the row), which ends by accepting or cancelling.
#include <functional>
#include <string>

#include "platform/win/FileChooser.h"

class TScriptedFileChooser {
public:
    using TScript = std::function<bool(TScriptedFileChooser& Chooser)>;
    TScript Script;
    TFileChooserSession* Session = nullptr; // while up
    int32_t Runs = 0;

    TScriptedFileChooser()
    {
        SetFileChooser([this](TFileChooserSession& S) { return Run(S); });
    }
    ~TScriptedFileChooser() { SetFileChooser(nullptr); }
    TScriptedFileChooser(const TScriptedFileChooser&) = delete;
    TScriptedFileChooser& operator=(const TScriptedFileChooser&) = delete;

    TFileChooserRow& Row() { return *Session->Row; }
    void Browse(const std::u16string& Folder) { Session->FolderChanged(Folder); }
    void Type(const std::u16string& Name) { Session->Name = Name; }
    void ChooseType(int32_t Index) { Session->TypeChanged(Index); }
    void ClickAdd() { if (Row().AddEnabled) Row().OnAdd(); }
    void ClickRemove() { if (Row().RemoveEnabled) Row().OnRemove(); }
    void Pick(int32_t Index) { Row().OnPick(Index); }
    bool Accept()
    {
        Session->Chosen = {(Session->Folder == u"/" ? u"" : Session->Folder) + u"/" + Session->Name};
        return true;
    }

private:
    bool Run(TFileChooserSession& S)
    {
        ++Runs;
        Session = &S;
        S.OnFolderSet = [&S] { S.FolderChanged(S.Folder); };
        S.FolderChanged(S.Folder);
        const bool Accepted = Script ? Script(*this) : false;
        Session = nullptr;
        return Accepted;
    }
};
