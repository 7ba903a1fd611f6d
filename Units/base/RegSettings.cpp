/*
 * Loads and saves settings as registry values, using the paths that the settings themselves carry.
 * ResolvePath splits a path into root, key and value name for both directions; ReadItem and
 * WriteItem then move one item by its kind, so scalars, list items and record fields share the
 * same conversions. Reading tries a setting's own path, then its backup path, then falls back to
 * the default, while writing uses the own path alone. Lists add a level: the list's key stays open
 * while its items or record subkeys are handled.
 */
#include "Units/base/RegSettings.h"

#include <cstring>
#include <string_view>

#include "platform/vcl/Registry.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

std::u16string U(const std::string& S) { return AnsiToUnicode(S); }

std::u16string Decimal(int32_t I)
{
    // Digits and a minus sign are ASCII, so widening char by char gives valid UTF-16.
    const std::string S = std::to_string(I);
    return std::u16string(S.begin(), S.end());
}

int32_t ReadIntegerDef(TRegistry& R, const std::u16string& Name, int32_t Default)
{
    // A missing value takes Default through the ValueExists test, and one that ReadInteger refuses
    // takes it through the catch, so the caller gets a number either way.
    try {
        return R.ValueExists(Name) ? R.ReadInteger(Name) : Default;
    } catch (const ERegistryException&) {
        return Default;
    }
}

bool ReadBoolDef(TRegistry& R, const std::u16string& Name, bool Default)
{
    try {
        return R.ValueExists(Name) ? R.ReadBool(Name) : Default;
    } catch (const ERegistryException&) {
        return Default;
    }
}

float ReadFloatDef(TRegistry& R, const std::u16string& Name, float Default)
{
    try {
        return R.ValueExists(Name) ? float(R.ReadFloat(Name)) : Default;
    } catch (const ERegistryException&) {
        return Default;
    }
}

// Reads value Name into item Index of S by Kind; a number that cannot be read takes the default
// that Defaults gives for DefaultField. A text of another type raises.
void ReadItem(TRegistry& R, const std::u16string& Name, TSetting& S, int32_t Kind, int32_t Index,
              const TSetting& Defaults, const std::string& DefaultField)
{
    switch (Kind) {
    case skString: S.SetAsString(Index, {}, UnicodeToAnsi(R.ReadString(Name))); break;
    case skInt: S.SetAsInt(Index, {}, ReadIntegerDef(R, Name, Defaults.GetDefaultAsInt(DefaultField))); break;
    case skBool: S.SetAsBool(Index, {}, ReadBoolDef(R, Name, Defaults.GetDefaultAsBool(DefaultField))); break;
    case skFloat: S.SetAsFloat(Index, {}, ReadFloatDef(R, Name, Defaults.GetDefaultAsFloat(DefaultField))); break;
    default: break;
    }
}

// Writes item Index of S as value Name by Kind.
void WriteItem(TRegistry& R, const std::u16string& Name, const TSetting& S, int32_t Kind, int32_t Index,
               const std::string& Field)
{
    switch (Kind) {
    case skString: R.WriteString(Name, U(S.GetAsString(Index, Field))); break;
    case skInt: R.WriteInteger(Name, S.GetAsInt(Index, Field)); break;
    case skBool: R.WriteInteger(Name, S.GetAsBool(Index, Field) ? 1 : 0); break;
    // Widening to double is exact, so the narrowing in ReadFloatDef brings back the same float.
    case skFloat: R.WriteFloat(Name, double(S.GetAsFloat(Index, Field))); break;
    default: break;
    }
}

// The kind of the items of a list kind.
int32_t ItemKind(int32_t ListKind) { return ListKind - (skStringList - skString); }

// Fills one record from the subkey named by Index. ListKey must stay open during the call, as the
// subkey is opened relative to it.
void ReadRecord(TRecordListSetting& List, HKEY ListKey, int32_t Index)
{
    TRegistry R(KEY_READ);
    R.SetRootKey(ListKey);
    if (!R.OpenKeyReadOnly(Decimal(Index)))
        return; // the record keeps its fields' defaults
    for (int32_t F = 0; F < List.FieldCount(); ++F) {
        const std::string Field = List.FieldName(F);
        TSetting* Item = List.RecordItem(Index, Field);
        if (!Item)
            continue;
        std::string Name = Field;
        // Within a record the backup path serves as a plain value name in the same subkey, tried
        // just when the field's own name is absent.
        if (!R.ValueExists(U(Field)) && !Item->BackupPath().empty() && R.ValueExists(U(Item->BackupPath())))
            Name = Item->BackupPath();
        // The default of the name read: its field's, or zero for a name that is no field.
        ReadItem(R, U(Name), *Item, Item->Kind(), 0, List, Name);
    }
}

void WriteRecord(TRecordListSetting& List, HKEY ListKey, int32_t Index)
{
    TRegistry R;
    R.SetRootKey(ListKey);
    // Deleting the subkey first drops values of fields the record no longer has; otherwise they
    // would stay beside the new ones.
    R.DeleteKey(Decimal(Index));
    if (!R.OpenKey(Decimal(Index), true))
        return;
    for (int32_t F = 0; F < List.FieldCount(); ++F) {
        const std::string Field = List.FieldName(F);
        if (TSetting* Item = List.RecordItem(Index, Field))
            WriteItem(R, U(Field), *Item, Item->Kind(), 0, {});
    }
}

} // namespace

bool TRegSettings::ResolvePath(const std::string& Path, HKEY& Root, std::string& Key, std::string& Name) const
{
    Root = FRegKey;
    Key = FRegPath;
    Name.clear();
    if (Path.empty())
        return true;
    std::string Full;
    if (Path.starts_with("\\\\")) {
        const std::string Rest = Path.substr(2);
        const size_t Slash = Rest.find('\\');
        // For "\\HKLM\Software\X\Name" Slash is 4, the word before it picks the root, and Full
        // becomes "Software\X\Name". With no further backslash the whole rest is the root word,
        // and Key and Name end up empty.
        Root = SameText(std::string_view(Rest).substr(0, Slash), "HKLM") ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
        Full = Slash == std::string::npos ? std::string() : Rest.substr(Slash + 1);
    } else if (Path[0] == '\\') {
        Full = Path;
    } else {
        Full = FRegPath;
        if (!Full.empty() && Full.back() != '\\')
            Full += '\\';
        Full += Path;
    }
    // The separator stays with the key: under RegPath "Software\X" the path "Dir\Name" gives Key
    // "Software\X\Dir\" and Name "Name". A colon splits too, and text with neither is all Name.
    const size_t Split = Full.find_last_of("\\:");
    Key = Split == std::string::npos ? std::string() : Full.substr(0, Split + 1);
    Name = Split == std::string::npos ? Full : Full.substr(Split + 1);
    return true;
}

bool TRegSettings::ReadValue(TSetting& S, const std::string& Path)
{
    HKEY Root;
    std::string Key, Name;
    ResolvePath(Path, Root, Key, Name);
    TRegistry R(KEY_READ);
    R.SetRootKey(Root);
    // False means that nothing is stored here, which is what sends ReadSettings on to the backup
    // path.
    if (!R.OpenKeyReadOnly(U(Key)) || !R.ValueExists(U(Name)))
        return false;
    try {
        // S serves as its own source of defaults, with an empty field name because a scalar has no
        // fields.
        ReadItem(R, U(Name), S, S.Kind(), 0, S, {});
    } catch (const ERegistryException&) {
        S.Reset(); // a text of another type: the default, and no backup (the value exists)
    }
    return true;
}

bool TRegSettings::ReadListAt(TSetting& S, const std::string& Path)
{
    HKEY Root;
    std::string Key, Name;
    ResolvePath(Path, Root, Key, Name);
    // Key can lack the backslash when the path is empty, as it is then FRegPath unchanged, or when
    // the split fell on a colon.
    if (!Key.empty() && Key.back() != '\\')
        Key += '\\';
    TRegistry R(KEY_READ);
    R.SetRootKey(Root);
    if (!R.OpenKeyReadOnly(U(Key + Name)))
        return false;
    // A missing or unreadable Count gives an empty list, yet the result is still true: once the
    // list's key exists, the backup path is not consulted.
    S.SetCount(ReadIntegerDef(R, u"Count", 0));
    for (int32_t I = 0; I < S.GetCount(); ++I) {
        if (S.Kind() == skRecordList) {
            ReadRecord(static_cast<TRecordListSetting&>(S), R.GetCurrentKey(), I);
        } else {
            ReadItem(R, Decimal(I), S, ItemKind(S.Kind()), I, S, {});
        }
    }
    return true;
}

void TRegSettings::ReadList(TSetting& S)
{
    S.Reset();
    if (ReadListAt(S, S.Path()))
        return;
    if (!S.BackupPath().empty() && ReadListAt(S, S.BackupPath()))
        return;
    S.Reset();
}

void TRegSettings::ReadSettings()
{
    // Starting from the defaults matters when a list item raises: the settings after it are not
    // reached and keep their defaults.
    ResetAll();
    for (int32_t I = 0; I < SettingCount(); ++I) {
        TSetting& S = *SettingAt(I);
        if (S.Kind() == skNone)
            continue;
        // Relies on the order of the kinds: skStringList and those above it are lists, those below
        // it scalars.
        if (S.Kind() >= skStringList) {
            ReadList(S);
        } else if (!ReadValue(S, S.Path()) && !(!S.BackupPath().empty() && ReadValue(S, S.BackupPath()))) {
            S.Reset();
        }
    }
}

void TRegSettings::WriteList(TSetting& S)
{
    HKEY Root;
    std::string Key, Name;
    ResolvePath(S.Path(), Root, Key, Name);
    if (!Key.empty() && Key.back() != '\\')
        Key += '\\';
    TRegistry R;
    R.SetRootKey(Root);
    if (!R.OpenKey(U(Key + Name), true))
        return;
    // Entries from a longer earlier list are not removed here. After a list shrinks from 5 items
    // to 3, entries 3 and 4 may remain, but ReadListAt stops at Count and ignores them.
    R.WriteInteger(u"Count", S.GetCount());
    for (int32_t I = 0; I < S.GetCount(); ++I) {
        if (S.Kind() == skRecordList) {
            WriteRecord(static_cast<TRecordListSetting&>(S), R.GetCurrentKey(), I);
        } else {
            WriteItem(R, Decimal(I), S, ItemKind(S.Kind()), I, {});
        }
    }
}

void TRegSettings::WriteSettings()
{
    {
        // The inner block ends the batch before the flush calls below, so that their result covers
        // the writes gathered in it.
        TRegistryWriteBatch Batch; // one write of each hive file for the whole store
        for (int32_t I = 0; I < SettingCount(); ++I) {
            TSetting& S = *SettingAt(I);
            if (S.Kind() == skNone)
                continue;
            if (S.Kind() >= skStringList) {
                WriteList(S);
                continue;
            }
            HKEY Root;
            std::string Key, Name;
            ResolvePath(S.Path(), Root, Key, Name);
            TRegistry R;
            R.SetRootKey(Root);
            if (R.OpenKey(U(Key), true))
                WriteItem(R, U(Name), S, S.Kind(), 0, {});
        }
    }
    // A flush that failed keeps its changes: flushing again tells whether they reached the files.
    if (RegFlushKey(HKEY_CURRENT_USER) != ERROR_SUCCESS || RegFlushKey(HKEY_LOCAL_MACHINE) != ERROR_SUCCESS)
        throw ERegistryException(u"The settings could not be saved");
}
