#pragma once
// An INI text held in memory: sections of "key=value" lines, section and key names compared
// without regard to letter case. Reading only.
#include <string>
#include <string_view>
#include <vector>

class TMemIniFile {
public:
    // A missing or unreadable file gives an empty one.
    explicit TMemIniFile(const std::u16string& FileName);
    static TMemIniFile FromText(std::u16string_view Text);

    std::u16string ReadString(std::u16string_view Section, std::u16string_view Ident,
                              const std::u16string& Default) const;
    bool SectionExists(std::u16string_view Section) const;

private:
    TMemIniFile() = default;
    void Parse(std::u16string_view Text);

    struct TEntry {
        std::u16string Key, Value;
    };
    struct TSection {
        std::u16string Name;
        std::vector<TEntry> Entries;
    };
    const TSection* FindSection(std::u16string_view Name) const;
    std::vector<TSection> FSections;
};
