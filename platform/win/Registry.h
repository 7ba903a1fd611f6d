#pragma once
// The registry: hives of keys and typed values, in the Win32 manner.
//
// Each hive is kept as a readable text file under the Velvona home folder. Changes live in memory
// and are flushed when the handle they were made through is closed (at once for changes made
// through a root key, and at the end of a TRegistryWriteBatch). A flush takes the hive's file
// lock, re-reads the file when another process changed it, replays this process's unflushed
// changes on top, and replaces the file atomically. Opening a key re-reads a hive whose file
// changed, so processes see each other's flushed values. Key and value names compare without
// regard to letter case and keep the case they were created with.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/ErrorCodes.h"

struct TRegKeyHandle;
using HKEY = TRegKeyHandle*;
using REGSAM = uint32_t;

extern const HKEY HKEY_CLASSES_ROOT;  // the per-user classes: HKEY_CURRENT_USER\Software\Classes
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;

// Value types.
constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_MULTI_SZ = 7;
constexpr uint32_t REG_QWORD = 11;

// Access rights.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200; // HKEY_LOCAL_MACHINE\Software reads its 32-bit twin
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// SubKey is a path of names separated by backslashes; empty names are skipped.
LSTATUS RegOpenKeyEx(HKEY Key, std::u16string_view SubKey, REGSAM Access, HKEY* Result);
LSTATUS RegCreateKeyEx(HKEY Key, std::u16string_view SubKey, REGSAM Access, HKEY* Result,
                       bool* Created = nullptr);
// Flushes what was changed through the handle (root keys are never closed).
LSTATUS RegCloseKey(HKEY Key);
LSTATUS RegFlushKey(HKEY Key);

// An empty Name is the key's unnamed value. Type and Data may be null.
LSTATUS RegQueryValueEx(HKEY Key, std::u16string_view Name, uint32_t* Type, std::vector<uint8_t>* Data);
LSTATUS RegSetValueEx(HKEY Key, std::u16string_view Name, uint32_t Type, const void* Data, size_t Size);
LSTATUS RegDeleteValue(HKEY Key, std::u16string_view Name);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some).
LSTATUS RegDeleteKey(HKEY Key, std::u16string_view SubKey);
// Deletes a key with everything under it; an empty SubKey empties Key itself.
LSTATUS RegDeleteTree(HKEY Key, std::u16string_view SubKey);

// Subkeys are listed in name order, values in name order.
LSTATUS RegEnumKeyEx(HKEY Key, uint32_t Index, std::u16string* Name);
LSTATUS RegEnumValue(HKEY Key, uint32_t Index, std::u16string* Name, uint32_t* Type = nullptr);
LSTATUS RegQueryInfoKey(HKEY Key, uint32_t* SubKeys, uint32_t* Values);

// Holds back the flushes of the calling thread; the outermost batch flushes once at its end.
class TRegistryWriteBatch {
public:
    TRegistryWriteBatch();
    ~TRegistryWriteBatch();
    TRegistryWriteBatch(const TRegistryWriteBatch&) = delete;
    TRegistryWriteBatch& operator=(const TRegistryWriteBatch&) = delete;
};

// The store behind the hives. File-backed in VelvonaHome() unless told otherwise; switching
// drops the hives held in memory (tests switch before they touch the registry).
void RegistryUseFiles(const std::string& Folder = {});
void RegistryUseMemory();
// Where broken hive files and failed writes are reported (default: standard error).
void SetRegistryReporter(std::function<void(const std::u16string&)> Reporter);

// The folder of the program's own settings: $VELVONA_HOME, else ~/.config/velvona/; ends in "/".
std::string VelvonaHome();
