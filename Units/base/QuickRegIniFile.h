#pragma once
// An INI file kept in the registry: a key plays the file, its subkeys the sections, their values
// the entries. Texts, integers and booleans are stored as REG_SZ text; floats and date-times as
// 8-byte little-endian doubles in REG_BINARY. A section that begins with "\" is taken from
// HKEY_CURRENT_USER instead of the file key.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/Registry.h"

class TQuickRegIniFile {
public:
    TQuickRegIniFile(); // sections are taken from HKEY_CURRENT_USER itself
    // The file key is opened (made when missing) under HKEY_CURRENT_USER with full access.
    explicit TQuickRegIniFile(const std::u16string& FileName);
    ~TQuickRegIniFile();
    TQuickRegIniFile(const TQuickRegIniFile&) = delete;
    TQuickRegIniFile& operator=(const TQuickRegIniFile&) = delete;

    std::u16string ReadString(const std::u16string& Section, const std::u16string& Ident, const std::u16string& Default);
    int32_t ReadInteger(const std::u16string& Section, const std::u16string& Ident, int32_t Default);
    bool ReadBool(const std::u16string& Section, const std::u16string& Ident, bool Default);
    double ReadFloat(const std::u16string& Section, const std::u16string& Ident, double Default);
    double ReadDateTime(const std::u16string& Section, const std::u16string& Ident, double Default);
    // The names of the section's values; none when it is missing.
    std::vector<std::u16string> ReadSection(const std::u16string& Section);

    // These make the section when missing; a failure raises ERegistryException.
    void WriteString(const std::u16string& Section, const std::u16string& Ident, const std::u16string& Value);
    void WriteInteger(const std::u16string& Section, const std::u16string& Ident, int32_t Value);
    void WriteBool(const std::u16string& Section, const std::u16string& Ident, bool Value);
    void WriteFloat(const std::u16string& Section, const std::u16string& Ident, double Value);
    void WriteDateTime(const std::u16string& Section, const std::u16string& Ident, double Value);

    void EraseSection(const std::u16string& Section);
    void DeleteKey(const std::u16string& Section, const std::u16string& Ident);

private:
    HKEY FFileKey = HKEY_CURRENT_USER;
    std::u16string FFileName;

    bool OpenSection(TRegistry& R, const std::u16string& Section, bool Create) const;
    TRegistry& WritableSection(TRegistry& R, const std::u16string& Section) const;
};
