#pragma once
// What the state writer and reader ask of the settings window: the project's information texts,
// the show-info, truncate-clip-notes and pan-law settings, and its debug log. The default keeps
// them.
#include <cstdint>
#include <string>
#include <vector>

struct TProjectInfoTexts {
    std::u16string Title, Genre, Author, DataFolder, Comments, URL;
    bool operator==(const TProjectInfoTexts&) const = default;
};

class TStateSettingsLinks {
public:
    virtual ~TStateSettingsLinks() = default;

    TProjectInfoTexts Info;
    bool ShowInfo = false;
    bool TruncateClipNotes = false;
    int32_t PanLaw = 0; // the selector's index
    std::vector<std::string> DebugLog;

    virtual void AppendDebugLogLine(const std::string& Text) { DebugLog.push_back(Text); }
};
