/*
 * Connects a caller that wants a file dialog with whichever chooser function is installed. Both
 * sides share a TFileChooserSession: its methods store the new value first and then call the other
 * side's callback, so a callback reads the current state. An empty callback is skipped.
 */
#include "platform/win/FileChooser.h"

namespace {
TFileChooser ActiveChooser;
TFileChooser DesktopChooser;

void Tell(const std::function<void()>& Event)
{
    if (Event)
        Event();
}
} // namespace

std::vector<TFileFilterEntry> SplitFileFilter(const std::u16string& Filter)
{
    std::vector<std::u16string> Parts;
    size_t Start = 0;
    // The start may equal the size, so a bar at the very end yields an empty last part; an empty
    // filter yields no parts.
    while (Start <= Filter.size() && !Filter.empty()) {
        const size_t Bar = Filter.find(u'|', Start);
        Parts.push_back(Filter.substr(Start, Bar == std::u16string::npos ? std::u16string::npos : Bar - Start));
        if (Bar == std::u16string::npos)
            break;
        Start = Bar + 1;
    }
    std::vector<TFileFilterEntry> Entries;
    // Parts are taken in pairs: "A|*.a|B" splits into three, giving the one entry A with *.a.
    for (size_t I = 0; I + 1 < Parts.size(); I += 2)
        Entries.push_back({Parts[I], Parts[I + 1]});
    return Entries;
}

void TFileChooserSession::SetName(const std::u16string& Text)
{
    Name = Text;
    Tell(OnNameSet);
}

void TFileChooserSession::GoToFolder(const std::u16string& Path)
{
    Folder = Path;
    Tell(OnFolderSet);
}

void TFileChooserSession::RowChanged() { Tell(OnRowChange); }

void TFileChooserSession::FolderChanged(const std::u16string& Path)
{
    Folder = Path;
    Tell(OnFolderChange);
}

void TFileChooserSession::TypeChanged(int32_t Index)
{
    FilterIndex = Index;
    Tell(OnTypeChange);
}

void SetFileChooser(TFileChooser Chooser) { ActiveChooser = std::move(Chooser); }

void SetDesktopFileChooser(TFileChooser Chooser) { DesktopChooser = std::move(Chooser); }

bool RunFileChooser(TFileChooserSession& Session)
{
    // OnShow is called even when neither chooser is installed; the run then returns false.
    const TFileChooser& Chooser = ActiveChooser ? ActiveChooser : DesktopChooser;
    Tell(Session.OnShow);
    return Chooser && Chooser(Session);
}
