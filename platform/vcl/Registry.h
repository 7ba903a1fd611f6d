#pragma once
// The registry object of the VCL: one root key, one open key at a time, typed reads and writes.
// Reads of a missing value or a value of another type raise ERegistryException (ReadString
// gives empty text for a missing value or one without data); failed writes raise it too.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"
#include "platform/win/Registry.h"

class ERegistryException : public Exception { using Exception::Exception; };

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary, rdMultiString, rdInt64 };

class TRegistry {
public:
    explicit TRegistry(REGSAM AAccess = KEY_ALL_ACCESS) : FAccess(AAccess) {}
    ~TRegistry() { CloseKey(); }
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY GetRootKey() const { return FRootKey; }
    void SetRootKey(HKEY Value); // closes the open key
    REGSAM GetAccess() const { return FAccess; }
    void SetAccess(REGSAM Value) { FAccess = Value; }
    HKEY GetCurrentKey() const { return FCurrentKey; }
    const std::u16string& GetCurrentPath() const { return FCurrentPath; }

    // A key that begins with "\" is taken from the root key, any other from the open key (or
    // the root when none is open). The key opened becomes the open key.
    bool OpenKey(const std::u16string& Key, bool CanCreate);
    bool OpenKeyReadOnly(const std::u16string& Key);
    void CloseKey();
    bool KeyExists(const std::u16string& Key);
    bool DeleteKey(const std::u16string& Key); // with everything under it
    bool HasSubKeys();
    std::vector<std::u16string> GetKeyNames();
    std::vector<std::u16string> GetValueNames();

    bool ValueExists(const std::u16string& Name);
    bool DeleteValue(const std::u16string& Name);
    TRegDataType GetDataType(const std::u16string& Name);
    int32_t GetDataSize(const std::u16string& Name); // -1 when the value is missing

    std::u16string ReadString(const std::u16string& Name); // cut at the first NUL, not expanded
    int32_t ReadInteger(const std::u16string& Name);        // REG_DWORD only
    int64_t ReadInt64(const std::u16string& Name);          // REG_QWORD only
    bool ReadBool(const std::u16string& Name);              // REG_DWORD, not 0 is true
    double ReadFloat(const std::u16string& Name);           // REG_BINARY of exactly 8 bytes
    std::vector<uint8_t> ReadBinaryData(const std::u16string& Name);

    void WriteString(const std::u16string& Name, const std::u16string& Value);
    void WriteExpandString(const std::u16string& Name, const std::u16string& Value);
    void WriteInteger(const std::u16string& Name, int32_t Value);
    void WriteInt64(const std::u16string& Name, int64_t Value);
    void WriteBool(const std::u16string& Name, bool Value);
    void WriteFloat(const std::u16string& Name, double Value); // 8-byte little-endian double
    void WriteBinaryData(const std::u16string& Name, const void* Buffer, size_t Size);

private:
    HKEY FRootKey = HKEY_CURRENT_USER;
    HKEY FCurrentKey = nullptr;
    std::u16string FCurrentPath;
    REGSAM FAccess;

    bool Open(const std::u16string& Key, REGSAM Access, bool CanCreate);
    HKEY Base(bool Relative) const { return Relative && FCurrentKey ? FCurrentKey : FRootKey; }
    HKEY Current() const { return FCurrentKey ? FCurrentKey : FRootKey; }
    bool Query(const std::u16string& Name, uint32_t& Type, std::vector<uint8_t>& Data);
    void Put(const std::u16string& Name, uint32_t Type, const void* Data, size_t Size);
};
