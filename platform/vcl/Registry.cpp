/*
 * Opens registry keys and moves typed values in and out of them. A successful open replaces the
 * current key and its recorded path, and the value methods then work through Current(). Writers
 * turn numbers and text into little-endian bytes and pass them to Put, while the typed readers
 * fetch through Query and check the stored type before decoding. Opening, testing and deleting
 * report failure in their result; writes throw, and so do typed reads, except that ReadString
 * gives empty text for a missing value.
 */
#include "platform/vcl/Registry.h"

#include <cstring>

#include "platform/win/ByteOrder.h"

namespace {

[[noreturn]] void TypeError(const std::u16string& Name)
{
    throw ERegistryException(u"The registry value \"" + Name + u"\" is not of the expected type");
}

[[noreturn]] void ReadFailed(const std::u16string& Name)
{
    throw ERegistryException(u"The registry value \"" + Name + u"\" could not be read");
}

// Stores each UTF-16 unit low byte first and adds a two-byte terminator, which counts towards the
// size: "A" becomes 41 00 00 00.
std::vector<uint8_t> TextData(const std::u16string& Value)
{
    std::vector<uint8_t> Data;
    Data.reserve(Value.size() * 2 + 2);
    for (char16_t C : Value) {
        Data.push_back(uint8_t(C & 0xFF));
        Data.push_back(uint8_t(C >> 8));
    }
    Data.push_back(0);
    Data.push_back(0);
    return Data;
}

// Goes from the last byte to the first, so 34 12 gives 0x1234. Only 64 bits fit, so callers check
// the size beforehand.
uint64_t LittleEndian(const std::vector<uint8_t>& Data)
{
    uint64_t V = 0;
    for (size_t I = Data.size(); I-- > 0;)
        V = (V << 8) | Data[I];
    return V;
}

// The counterpart of LittleEndian: a 32-bit 0x1234 is laid out as 34 12 00 00. Out must have room
// for sizeof(T) bytes.
template <typename T>
void PutLittleEndian(uint8_t* Out, T Value)
{
    for (size_t I = 0; I < sizeof(T); ++I)
        Out[I] = uint8_t(uint64_t(Value) >> (8 * I));
}

} // namespace

// The open key belongs to the old root, so it is closed before the root changes.
void TRegistry::SetRootKey(HKEY Value)
{
    CloseKey();
    FRootKey = Value;
}

// A key with a leading backslash counts as absolute, others as relative. On failure the current
// key and path stay as they were.
bool TRegistry::Open(const std::u16string& Key, REGSAM Access, bool CanCreate)
{
    const bool Relative = Key.empty() || Key[0] != u'\\';
    HKEY New = nullptr;
    const LSTATUS R = CanCreate ? RegCreateKeyEx(Base(Relative), Key, Access, &New)
                                : RegOpenKeyEx(Base(Relative), Key, Access, &New);
    if (R != ERROR_SUCCESS)
        return false;
    // With "Software" current, "App" is recorded as "Software\App". If the current path is empty
    // the join gives "\App", and the loop below strips the leading backslash.
    std::u16string Path = Relative && FCurrentKey ? FCurrentPath + u"\\" + Key : Key;
    while (!Path.empty() && Path[0] == u'\\')
        Path.erase(0, 1);
    // The old key is closed only now, because the new one may have been opened relative to it and
    // CloseKey also clears the path used above.
    CloseKey();
    FCurrentKey = New;
    FCurrentPath = std::move(Path);
    return true;
}

bool TRegistry::OpenKey(const std::u16string& Key, bool CanCreate) { return Open(Key, FAccess, CanCreate); }

// Keeps just the 32-bit or 64-bit view flags of FAccess, so that reading looks in the same
// registry view as OpenKey.
bool TRegistry::OpenKeyReadOnly(const std::u16string& Key)
{
    return Open(Key, KEY_READ | (FAccess & (KEY_WOW64_32KEY | KEY_WOW64_64KEY)), false);
}

// Harmless when nothing is open; the root key stays set.
void TRegistry::CloseKey()
{
    if (FCurrentKey)
        RegCloseKey(FCurrentKey);
    FCurrentKey = nullptr;
    FCurrentPath.clear();
}

// Probes with a handle of its own, so the current key is left alone.
bool TRegistry::KeyExists(const std::u16string& Key)
{
    const bool Relative = Key.empty() || Key[0] != u'\\';
    HKEY K = nullptr;
    if (RegOpenKeyEx(Base(Relative), Key, KEY_READ | (FAccess & KEY_WOW64_32KEY), &K) != ERROR_SUCCESS)
        return false;
    RegCloseKey(K);
    return true;
}

// Removes the key with everything below it. An empty name is refused first, so the call cannot be
// aimed at the base key itself.
bool TRegistry::DeleteKey(const std::u16string& Key)
{
    const bool Relative = Key.empty() || Key[0] != u'\\';
    return !Key.empty() && RegDeleteTree(Base(Relative), Key) == ERROR_SUCCESS;
}

bool TRegistry::HasSubKeys()
{
    uint32_t N = 0;
    return RegQueryInfoKey(Current(), &N, nullptr) == ERROR_SUCCESS && N > 0;
}

// The names are collected before returning, so a caller may delete keys while going through the
// list without upsetting the enumeration. A failure ends the list just as the last key does.
std::vector<std::u16string> TRegistry::GetKeyNames()
{
    std::vector<std::u16string> Names;
    std::u16string Name;
    for (uint32_t I = 0; RegEnumKeyEx(Current(), I, &Name) == ERROR_SUCCESS; ++I)
        Names.push_back(Name);
    return Names;
}

std::vector<std::u16string> TRegistry::GetValueNames()
{
    std::vector<std::u16string> Names;
    std::u16string Name;
    for (uint32_t I = 0; RegEnumValue(Current(), I, &Name) == ERROR_SUCCESS; ++I)
        Names.push_back(Name);
    return Names;
}

bool TRegistry::ValueExists(const std::u16string& Name)
{
    return RegQueryValueEx(Current(), Name, nullptr, nullptr) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(const std::u16string& Name) { return RegDeleteValue(Current(), Name) == ERROR_SUCCESS; }

// A missing value and a type outside this list both give rdUnknown; ValueExists tells them apart.
TRegDataType TRegistry::GetDataType(const std::u16string& Name)
{
    uint32_t Type = REG_NONE;
    if (RegQueryValueEx(Current(), Name, &Type, nullptr) != ERROR_SUCCESS)
        return TRegDataType::rdUnknown;
    switch (Type) {
    case REG_SZ: return TRegDataType::rdString;
    case REG_EXPAND_SZ: return TRegDataType::rdExpandString;
    case REG_DWORD: return TRegDataType::rdInteger;
    case REG_BINARY: return TRegDataType::rdBinary;
    case REG_MULTI_SZ: return TRegDataType::rdMultiString;
    case REG_QWORD: return TRegDataType::rdInt64;
    default: return TRegDataType::rdUnknown;
    }
}

// Size in bytes, or -1 when the value cannot be read. Text written by WriteString includes its
// terminator, so "ab" counts 6.
int32_t TRegistry::GetDataSize(const std::u16string& Name)
{
    std::vector<uint8_t> Data;
    if (RegQueryValueEx(Current(), Name, nullptr, &Data) != ERROR_SUCCESS)
        return -1;
    return int32_t(Data.size());
}

bool TRegistry::Query(const std::u16string& Name, uint32_t& Type, std::vector<uint8_t>& Data)
{
    return RegQueryValueEx(Current(), Name, &Type, &Data) == ERROR_SUCCESS;
}

std::u16string TRegistry::ReadString(const std::u16string& Name)
{
    uint32_t Type = REG_NONE;
    std::vector<uint8_t> Data;
    // The empty check precedes the type check, so a value without data reads as empty text
    // whatever its type.
    if (!Query(Name, Type, Data) || Data.empty())
        return {};
    if (Type != REG_SZ && Type != REG_EXPAND_SZ)
        TypeError(Name);
    std::u16string Text;
    // Stops at the first zero unit or at the end of the data, so text stored without a terminator
    // still reads whole; an odd last byte is ignored.
    for (size_t I = 0; I + 1 < Data.size(); I += 2) {
        const char16_t C = GetLE16(&Data[I]);
        if (C == 0)
            break;
        Text += C;
    }
    return Text;
}

int32_t TRegistry::ReadInteger(const std::u16string& Name)
{
    uint32_t Type = REG_NONE;
    std::vector<uint8_t> Data;
    if (!Query(Name, Type, Data))
        ReadFailed(Name);
    if (Type != REG_DWORD || Data.size() != 4)
        TypeError(Name);
    // The bits are kept, so FF FF FF FF reads back as -1.
    return int32_t(uint32_t(LittleEndian(Data)));
}

int64_t TRegistry::ReadInt64(const std::u16string& Name)
{
    uint32_t Type = REG_NONE;
    std::vector<uint8_t> Data;
    if (!Query(Name, Type, Data))
        ReadFailed(Name);
    if (Type != REG_QWORD || Data.size() != 8)
        TypeError(Name);
    return int64_t(LittleEndian(Data));
}

bool TRegistry::ReadBool(const std::u16string& Name) { return ReadInteger(Name) != 0; }

// Takes only the form WriteFloat stores, eight bytes of REG_BINARY; numbers kept as text or
// integers raise the type error.
double TRegistry::ReadFloat(const std::u16string& Name)
{
    uint32_t Type = REG_NONE;
    std::vector<uint8_t> Data;
    if (!Query(Name, Type, Data))
        ReadFailed(Name);
    if (Type != REG_BINARY || Data.size() != 8)
        TypeError(Name);
    const uint64_t Bits = LittleEndian(Data);
    double V;
    std::memcpy(&V, &Bits, 8);
    return V;
}

std::vector<uint8_t> TRegistry::ReadBinaryData(const std::u16string& Name)
{
    uint32_t Type = REG_NONE;
    std::vector<uint8_t> Data;
    if (!Query(Name, Type, Data))
        ReadFailed(Name);
    if (Type != REG_BINARY)
        TypeError(Name);
    return Data;
}

// The single way out for the writers, so a failed write surfaces as an exception naming the value.
void TRegistry::Put(const std::u16string& Name, uint32_t Type, const void* Data, size_t Size)
{
    if (RegSetValueEx(Current(), Name, Type, Data, Size) != ERROR_SUCCESS)
        throw ERegistryException(u"The registry value \"" + Name + u"\" could not be written");
}

void TRegistry::WriteString(const std::u16string& Name, const std::u16string& Value)
{
    const auto Data = TextData(Value);
    Put(Name, REG_SZ, Data.data(), Data.size());
}

void TRegistry::WriteExpandString(const std::u16string& Name, const std::u16string& Value)
{
    const auto Data = TextData(Value);
    Put(Name, REG_EXPAND_SZ, Data.data(), Data.size());
}

void TRegistry::WriteInteger(const std::u16string& Name, int32_t Value)
{
    uint8_t B[4];
    PutLittleEndian(B, uint32_t(Value));
    Put(Name, REG_DWORD, B, 4);
}

void TRegistry::WriteInt64(const std::u16string& Name, int64_t Value)
{
    uint8_t B[8];
    PutLittleEndian(B, uint64_t(Value));
    Put(Name, REG_QWORD, B, 8);
}

void TRegistry::WriteBool(const std::u16string& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

// The registry has no floating-point type, so the double's bits go in as binary: 1.0 is stored as
// 00 00 00 00 00 00 F0 3F.
void TRegistry::WriteFloat(const std::u16string& Name, double Value)
{
    uint64_t Bits;
    std::memcpy(&Bits, &Value, 8);
    uint8_t B[8];
    PutLittleEndian(B, Bits);
    Put(Name, REG_BINARY, B, 8);
}

void TRegistry::WriteBinaryData(const std::u16string& Name, const void* Buffer, size_t Size)
{
    Put(Name, REG_BINARY, Buffer, Size);
}
