#pragma once
// The settings store kept in the registry. Every setting path is resolved against one root key
// and one key path: "Dir\Name" is the value Name in the key RegPath\Dir\, "\Software\X\Name"
// is taken from the root key, and "\\HKLM\Software\X\Name" from HKEY_LOCAL_MACHINE (any other
// word after the two backslashes: HKEY_CURRENT_USER). A list or record list is a key holding
// "Count" and values or subkeys named 0, 1, 2 ...
#include <string>

#include "Units/base/CustomSettings.h"
#include "platform/win/Registry.h"

class TRegSettings : public TCustomSettings {
public:
    TRegSettings(HKEY aRegKey, const std::string& aRegPath) : FRegKey(aRegKey), FRegPath(aRegPath) {}

    HKEY RegKey() const { return FRegKey; }
    const std::string& RegPath() const { return FRegPath; }

    // Every setting from its path, else its backup path, else its default. A text item of a list
    // or record stored with another type raises ERegistryException; the settings read before it
    // keep what they read.
    void ReadSettings() override;
    // Every setting at its own path; a value that cannot be written, or settings that cannot be
    // saved, raise ERegistryException.
    void WriteSettings() override;
    void ResetAll() override { TCustomSettings::ResetAll(); }
    virtual bool ResolvePath(const std::string& Path, HKEY& Root, std::string& Key, std::string& Name) const;

private:
    HKEY FRegKey;
    std::string FRegPath;

    bool ReadValue(TSetting& S, const std::string& Path);
    void ReadList(TSetting& S);
    bool ReadListAt(TSetting& S, const std::string& Path);
    void WriteList(TSetting& S);
};
