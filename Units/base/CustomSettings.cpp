/*
 * Keeps typed settings in a list sorted out by path, each entry owning one polymorphic TSetting. A
 * call by path goes through FindSetting to the setting's accessor, which gets an index and a field
 * name and uses what its class needs. Single values and plain lists share TTypedSetting; record
 * lists pass the call on to single-value settings built from field templates. Declaring a setting
 * stores its default only: the value itself stays zero or empty until a Reset or a write.
 */
#include "Units/base/CustomSettings.h"

#include <algorithm>

#include "platform/win/CodePage.h"

namespace {

// The value types of the kinds, and the accessors that reach them.
template <typename T> constexpr bool IsString = std::is_same_v<T, std::string>;
// These tests are exact, so no value is ever converted: an integer setting read as float gives 0.
template <typename T> constexpr bool IsInt = std::is_same_v<T, int32_t>;
template <typename T> constexpr bool IsBool = std::is_same_v<T, bool>;
template <typename T> constexpr bool IsFloat = std::is_same_v<T, float>;

// The accessors of one value type: those of the type reach the value at an index and the
// default, the others read empty or zero and ignore writes.
template <typename T>
class TTypedSetting : public TSetting {
public:
    explicit TTypedSetting(int32_t AKind) : TSetting(AKind) {}
    // Zero or empty until declared otherwise. TListSetting also uses it for new items and for
    // reads outside the list.
    T FDefault{};

    std::string GetAsString(int32_t I, const std::string& F) const override
    {
        // The choice must be made by if constexpr: the branch not taken is not instantiated, and
        // returning an int32_t as a std::string would not compile.
        if constexpr (IsString<T>) return ValueAt(I); else return TSetting::GetAsString(I, F);
    }
    void SetAsString(int32_t I, const std::string&, const std::string& V) override
    {
        // For another T the body is empty, which is how a write of the wrong type gets lost
        // without an error.
        if constexpr (IsString<T>) PutValue(I, V);
    }
    int32_t GetAsInt(int32_t I, const std::string&) const override
    {
        if constexpr (IsInt<T>) return ValueAt(I); else return 0;
    }
    void SetAsInt(int32_t I, const std::string&, int32_t V) override
    {
        if constexpr (IsInt<T>) PutValue(I, V);
    }
    bool GetAsBool(int32_t I, const std::string&) const override
    {
        if constexpr (IsBool<T>) return ValueAt(I); else return false;
    }
    void SetAsBool(int32_t I, const std::string&, bool V) override
    {
        if constexpr (IsBool<T>) PutValue(I, V);
    }
    float GetAsFloat(int32_t I, const std::string&) const override
    {
        if constexpr (IsFloat<T>) return ValueAt(I); else return 0.0f;
    }
    void SetAsFloat(int32_t I, const std::string&, float V) override
    {
        if constexpr (IsFloat<T>) PutValue(I, V);
    }
    std::string GetDefaultAsString(const std::string& F) const override
    {
        // There is one default for the whole setting, so neither an index nor the field name plays
        // a part.
        if constexpr (IsString<T>) return FDefault; else return TSetting::GetDefaultAsString(F);
    }
    void SetDefaultAsString(const std::string&, const std::string& V) override
    {
        if constexpr (IsString<T>) FDefault = V;
    }
    int32_t GetDefaultAsInt(const std::string&) const override
    {
        if constexpr (IsInt<T>) return FDefault; else return 0;
    }
    void SetDefaultAsInt(const std::string&, int32_t V) override
    {
        if constexpr (IsInt<T>) FDefault = V;
    }
    bool GetDefaultAsBool(const std::string&) const override
    {
        if constexpr (IsBool<T>) return FDefault; else return false;
    }
    void SetDefaultAsBool(const std::string&, bool V) override
    {
        if constexpr (IsBool<T>) FDefault = V;
    }
    float GetDefaultAsFloat(const std::string&) const override
    {
        if constexpr (IsFloat<T>) return FDefault; else return 0.0f;
    }
    void SetDefaultAsFloat(const std::string&, float V) override
    {
        if constexpr (IsFloat<T>) FDefault = V;
    }

protected:
    // The two hooks a subclass fills in; it alone decides what an index means. ValueAt returns a
    // copy, since a std::vector<bool> has no bool elements to refer to.
    virtual T ValueAt(int32_t I) const = 0;
    virtual void PutValue(int32_t I, const T& V) = 0;
};

// One value; the index is not looked at.
template <typename T>
class TValueSetting : public TTypedSetting<T> {
public:
    explicit TValueSetting(int32_t AKind) : TTypedSetting<T>(AKind) {}
    // Starts zero or empty even when a default is declared; Reset copies the default in.
    T FValue{};

protected:
    // Index -1 and index 7 read the same value as 0.
    T ValueAt(int32_t) const override { return FValue; }
    void PutValue(int32_t, const T& V) override { FValue = V; }
};

// Items outside the list read as the default and ignore writes.
template <typename T>
class TListSetting : public TTypedSetting<T> {
public:
    explicit TListSetting(int32_t AKind) : TTypedSetting<T>(AKind) {}
    std::vector<T> FValues;

    // The cast cannot overflow, as SetCount keeps the size at or below MaxSettingItems.
    int32_t GetCount() const override { return int32_t(FValues.size()); }
    void SetCount(int32_t N) override
    {
        // A negative count becomes 0 and 100000 becomes 65536, so a bad count cannot ask for huge
        // memory.
        N = std::clamp(N, 0, MaxSettingItems);
        // Only added items take the default, as it stands now; items already there keep their
        // values, also when the default changes later.
        FValues.resize(size_t(N), this->FDefault);
    }
    void DeleteItem(int32_t I) override
    {
        // Later items move down by one, so a caller deleting several should go from the highest
        // index to the lowest.
        if (Inside(I)) FValues.erase(FValues.begin() + I);
    }

protected:
    // T(...) turns the proxy object of std::vector<bool> into a real bool, so that both arms of
    // the choice have one type.
    T ValueAt(int32_t I) const override { return Inside(I) ? T(FValues[size_t(I)]) : this->FDefault; }
    void PutValue(int32_t I, const T& V) override
    {
        if (Inside(I)) FValues[size_t(I)] = V;
    }

private:
    // Negative indexes are refused while still signed; cast to size_t they would turn into huge
    // ones.
    bool Inside(int32_t I) const { return I >= 0 && I < GetCount(); }
};

// The lists are keyed by 16-bit text while callers pass 8-bit text, so each lookup by name goes
// through here.
std::u16string Name16(const std::string& S) { return AnsiToUnicode(S); }

} // namespace

std::string TSetting::GetAsString(int32_t, const std::string&) const { return {}; }

std::string TSetting::GetDefaultAsString(const std::string&) const { return {}; }

// Works for every kind through virtual calls. A single value is set to its default, and the
// closing ClearList does nothing to it because its SetCount is empty. A list has no value to
// restore, so it only loses its items; a record list keeps its field templates.
void TSetting::Reset()
{
    switch (FKind) {
    case skString: SetAsString(0, {}, GetDefaultAsString({})); break;
    case skInt: SetAsInt(0, {}, GetDefaultAsInt({})); break;
    case skBool: SetAsBool(0, {}, GetDefaultAsBool({})); break;
    case skFloat: SetAsFloat(0, {}, GetDefaultAsFloat({})); break;
    default: break;
    }
    ClearList();
}

// The caller owns the result. A new setting has no path and no default yet; AddSetting and
// AddField complete it.
TSetting* NewSetting(int32_t Kind)
{
    switch (Kind) {
    case skString: return new TValueSetting<std::string>(Kind);
    case skInt: return new TValueSetting<int32_t>(Kind);
    case skBool: return new TValueSetting<bool>(Kind);
    case skFloat: return new TValueSetting<float>(Kind);
    case skStringList: return new TListSetting<std::string>(Kind);
    case skIntList: return new TListSetting<int32_t>(Kind);
    case skBoolList: return new TListSetting<bool>(Kind);
    case skFloatList: return new TListSetting<float>(Kind);
    case skRecordList: return new TRecordListSetting();
    // AddSetting relies on this to refuse an unknown kind.
    default: return nullptr;
    }
}

// ---- record lists ----

TRecordListSetting::TRecordListSetting() : TSetting(skRecordList) {}

// Records own items of their own and never point to templates, so both sets are deleted, each
// once.
TRecordListSetting::~TRecordListSetting()
{
    SetCount(0);
    for (int32_t I = 0; I < FFields.Count(); ++I)
        delete FieldTemplate(I);
}

void TRecordListSetting::FreeRecord(TAbcStringlist* Record)
{
    // The items go first, as they can be reached only through the list that is deleted after them.
    for (int32_t I = 0; I < Record->Count(); ++I)
        delete static_cast<TSetting*>(Record->Objects(I));
    delete Record;
}

// Shrinks from the end and grows by building records from the field templates of that moment: from
// 3 records, SetCount(1) frees the third and then the second. Existing records are left as they
// are.
void TRecordListSetting::SetCount(int32_t N)
{
    N = std::clamp(N, 0, MaxSettingItems);
    while (int32_t(FRecords.size()) > N) {
        FreeRecord(FRecords.back());
        FRecords.pop_back();
    }
    while (int32_t(FRecords.size()) < N) {
        // The record takes over the case rules of FFields, so a name that finds a template also
        // finds the item.
        auto* Record = new TAbcStringlist(FFields.CompareUppercase(), FFields.StoreUppercase());
        for (int32_t F = 0; F < FFields.Count(); ++F) {
            const TSetting* Template = FieldTemplate(F);
            TSetting* Item = NewSetting(Template->Kind());
            // Records hold single values only. AddField already refuses other kinds, so this
            // guards against a null item and a nested list.
            if (!Item || Template->Kind() > skFloat) {
                delete Item;
                continue;
            }
            Item->SetPath(Template->Path());
            // Copied so that each item can tell its backup field name without a look at the
            // template.
            Item->SetBackupPath(Template->BackupPath());
            // The default is copied in as the item's value. The item's own default stays zero or
            // empty, because defaults are asked of the template.
            switch (Template->Kind()) {
            case skString: Item->SetAsString(0, {}, Template->GetDefaultAsString({})); break;
            case skInt: Item->SetAsInt(0, {}, Template->GetDefaultAsInt({})); break;
            case skBool: Item->SetAsBool(0, {}, Template->GetDefaultAsBool({})); break;
            case skFloat: Item->SetAsFloat(0, {}, Template->GetDefaultAsFloat({})); break;
            }
            // A refused name leaves the item without an owner, so it is deleted here.
            if (Record->AddObjectAbc(FFields.Strings(F), Item) < 0)
                delete Item;
        }
        FRecords.push_back(Record);
    }
}

// Gives nullptr for a bad index and for an unknown field alike, so the accessors below need a
// single test.
TSetting* TRecordListSetting::RecordItem(int32_t Index, const std::string& Field) const
{
    if (Index < 0 || Index >= GetCount())
        return nullptr;
    const TAbcStringlist* Record = FRecords[size_t(Index)];
    // Searched in the record's own list, not by position in FFields: a record made before a field
    // was added lacks that field, and the positions then differ.
    const int32_t I = Record->IndexOfAbc(Name16(Field));
    return I < 0 ? nullptr : static_cast<TSetting*>(Record->Objects(I));
}

TSetting* TRecordListSetting::FindField(const std::string& Field) const
{
    const int32_t I = FFields.IndexOfAbc(Name16(Field));
    return I < 0 ? nullptr : FieldTemplate(I);
}

std::string TRecordListSetting::FieldName(int32_t I) const { return UnicodeToAnsi(FFields.Strings(I)); }

// Fields should be declared before records are made, since existing records do not gain an item
// for a new field. Declaring a field again with the same kind returns the template unchanged, its
// backup name included.
TSetting* TRecordListSetting::AddField(const std::string& Field, const std::string& BackupField, int32_t Kind)
{
    if (TSetting* Found = FindField(Field))
        return Found->Kind() == Kind ? Found : nullptr;
    // Relies on the order of the kind enum, where the single values run from skString to skFloat.
    if (Kind < skString || Kind > skFloat)
        return nullptr;
    TSetting* Template = NewSetting(Kind);
    if (FFields.AddObjectAbc(Name16(Field), Template) < 0) {
        delete Template; // an empty field name
        return nullptr;
    }
    Template->SetBackupPath(BackupField);
    return Template;
}

// Templates and records have separate lists and must change together, or a field could be found in
// one and missed in the other.
void TRecordListSetting::SetNameCase(bool CompareUppercase, bool StoreUppercase)
{
    FFields.SetCompareUppercase(CompareUppercase);
    FFields.SetStoreUppercase(StoreUppercase);
    for (TAbcStringlist* Record : FRecords) {
        Record->SetCompareUppercase(CompareUppercase);
        Record->SetStoreUppercase(StoreUppercase);
    }
}

void TRecordListSetting::DeleteItem(int32_t Index)
{
    if (Index < 0 || Index >= GetCount())
        return;
    // Freed before the erase, which would drop the only pointer to it. Later records move down by
    // one.
    FreeRecord(FRecords[size_t(Index)]);
    FRecords.erase(FRecords.begin() + Index);
}

std::string TRecordListSetting::GetAsString(int32_t I, const std::string& F) const
{
    const TSetting* Item = RecordItem(I, F);
    // The item is a single value, so it gets index 0 and no field name. An item of another kind
    // answers with an empty text by itself.
    return Item ? Item->GetAsString(0, {}) : std::string();
}
void TRecordListSetting::SetAsString(int32_t I, const std::string& F, const std::string& V)
{
    if (TSetting* Item = RecordItem(I, F)) Item->SetAsString(0, {}, V);
}
int32_t TRecordListSetting::GetAsInt(int32_t I, const std::string& F) const
{
    const TSetting* Item = RecordItem(I, F);
    return Item ? Item->GetAsInt(0, {}) : 0;
}
void TRecordListSetting::SetAsInt(int32_t I, const std::string& F, int32_t V)
{
    // The template is not touched, so a write never changes the default of later records.
    if (TSetting* Item = RecordItem(I, F)) Item->SetAsInt(0, {}, V);
}
bool TRecordListSetting::GetAsBool(int32_t I, const std::string& F) const
{
    const TSetting* Item = RecordItem(I, F);
    // The test for null comes first, so an absent item reads as false.
    return Item && Item->GetAsBool(0, {});
}
void TRecordListSetting::SetAsBool(int32_t I, const std::string& F, bool V)
{
    if (TSetting* Item = RecordItem(I, F)) Item->SetAsBool(0, {}, V);
}
float TRecordListSetting::GetAsFloat(int32_t I, const std::string& F) const
{
    const TSetting* Item = RecordItem(I, F);
    return Item ? Item->GetAsFloat(0, {}) : 0.0f;
}
void TRecordListSetting::SetAsFloat(int32_t I, const std::string& F, float V)
{
    if (TSetting* Item = RecordItem(I, F)) Item->SetAsFloat(0, {}, V);
}
// Defaults live in the templates, so they can be read and set while the list has no records at
// all.
bool TRecordListSetting::GetDefaultAsBool(const std::string& F) const
{
    const TSetting* T = FindField(F);
    return T && T->GetDefaultAsBool({});
}
void TRecordListSetting::SetDefaultAsBool(const std::string& F, bool V)
{
    // Affects only records made from now on, as SetCount copies the default when it builds one.
    if (TSetting* T = FindField(F)) T->SetDefaultAsBool({}, V);
}
int32_t TRecordListSetting::GetDefaultAsInt(const std::string& F) const
{
    const TSetting* T = FindField(F);
    return T ? T->GetDefaultAsInt({}) : 0;
}
void TRecordListSetting::SetDefaultAsInt(const std::string& F, int32_t V)
{
    if (TSetting* T = FindField(F)) T->SetDefaultAsInt({}, V);
}
std::string TRecordListSetting::GetDefaultAsString(const std::string& F) const
{
    const TSetting* T = FindField(F);
    return T ? T->GetDefaultAsString({}) : std::string();
}
void TRecordListSetting::SetDefaultAsString(const std::string& F, const std::string& V)
{
    if (TSetting* T = FindField(F)) T->SetDefaultAsString({}, V);
}
float TRecordListSetting::GetDefaultAsFloat(const std::string& F) const
{
    const TSetting* T = FindField(F);
    return T ? T->GetDefaultAsFloat({}) : 0.0f;
}
void TRecordListSetting::SetDefaultAsFloat(const std::string& F, float V)
{
    if (TSetting* T = FindField(F)) T->SetDefaultAsFloat({}, V);
}

// ---- the store ----

TCustomSettings::TCustomSettings() = default;

TCustomSettings::~TCustomSettings() { Clear(); }

// Drops the declarations along with the values, so each path must be added again before use.
// Pointers handed out earlier are dead afterwards.
void TCustomSettings::Clear()
{
    for (int32_t I = 0; I < Items.Count(); ++I)
        delete SettingAt(I);
    Items.Clear();
    // FindSetting reads the path of LastSetting before it searches, so a stale pointer here would
    // be read after its deletion.
    LastSetting = nullptr;
}

// Adding a known path with the same kind keeps the setting and its value and only renews the two
// paths; with another kind it returns nullptr and leaves the old setting in place.
TSetting* TCustomSettings::AddSetting(const std::string& Path, const std::string& BackupPath, int32_t Kind)
{
    const int32_t Found = Items.IndexOfAbc(Name16(Path));
    TSetting* S = nullptr;
    if (Found >= 0) {
        S = SettingAt(Found);
        if (S->Kind() != Kind)
            return nullptr;
    } else {
        // S belongs to nobody until the list accepts it, hence the delete on refusal.
        S = NewSetting(Kind);
        if (!S)
            return nullptr;
        if (Items.AddObjectAbc(Name16(Path), S) < 0) {
            delete S; // an empty path has no place in the list
            return nullptr;
        }
    }
    // Keeps the spelling of the latest call, which may differ in case from the name in the list.
    // FindSetting compares with this spelling.
    S->SetPath(Path);
    S->SetBackupPath(BackupPath);
    return S;
}

TSetting* TCustomSettings::AddRecordField(const std::string& Path, const std::string& Field,
                                          const std::string& BackupField, int32_t Kind)
{
    TSetting* S = FindSetting(Path);
    if (!S || S->Kind() != skRecordList)
        return nullptr;
    // The cast holds because NewSetting gives the kind skRecordList to this class alone.
    return static_cast<TRecordListSetting*>(S)->AddField(Field, BackupField, Kind);
}

// Remembers the last hit, so a run of calls on one path skips the text conversion and the search.
// A failed search leaves the remembered setting in place.
TSetting* TCustomSettings::FindSetting(const std::string& Path)
{
    // An exact comparison: a path in another case falls through to the list, which applies its own
    // case rule.
    if (LastSetting && LastSetting->Path() == Path)
        return LastSetting;
    const int32_t I = Items.IndexOfAbc(Name16(Path));
    if (I < 0)
        return nullptr;
    LastSetting = SettingAt(I);
    return LastSetting;
}

void TCustomSettings::SetUppercaseNames(bool Value)
{
    if (Value == FUppercaseNames)
        return;
    FUppercaseNames = Value;
    Items.SetCompareUppercase(Value);
    Items.SetStoreUppercase(Value);
    // Field names are kept in lists of their own inside each record list, so the change must be
    // carried down to them.
    for (int32_t I = 0; I < Items.Count(); ++I)
        if (SettingAt(I)->Kind() == skRecordList)
            static_cast<TRecordListSetting*>(SettingAt(I))->SetNameCase(Value, Value);
}

// Values return to their defaults and lists become empty; the declarations, and with them the
// order of the settings, remain.
void TCustomSettings::ResetAll()
{
    for (int32_t I = 0; I < Items.Count(); ++I)
        SettingAt(I)->Reset();
}

namespace {

// The shared path of the Add functions: register first, then let Set store the default if the
// setting was accepted. Repeating a declaration thus renews the default but keeps the current
// value.
template <typename TSetDefault>
bool Declare(TCustomSettings& Store, const std::string& Path, const std::string& Backup, int32_t Kind, TSetDefault Set)
{
    TSetting* S = Store.AddSetting(Path, Backup, Kind);
    if (S) Set(*S);
    return S != nullptr;
}

} // namespace

bool TCustomSettings::AddString(const std::string& Path, const std::string& Default, const std::string& BackupPath)
{
    // The value is not written: a new text reads as empty, not as Default, until ResetAll or a
    // write.
    return Declare(*this, Path, BackupPath, skString, [&](TSetting& S) { S.SetDefaultAsString({}, Default); });
}
bool TCustomSettings::AddInt(const std::string& Path, int32_t Default, const std::string& BackupPath)
{
    return Declare(*this, Path, BackupPath, skInt, [&](TSetting& S) { S.SetDefaultAsInt({}, Default); });
}
bool TCustomSettings::AddBool(const std::string& Path, bool Default, const std::string& BackupPath)
{
    return Declare(*this, Path, BackupPath, skBool, [&](TSetting& S) { S.SetDefaultAsBool({}, Default); });
}
bool TCustomSettings::AddFloat(const std::string& Path, float Default, const std::string& BackupPath)
{
    return Declare(*this, Path, BackupPath, skFloat, [&](TSetting& S) { S.SetDefaultAsFloat({}, Default); });
}
bool TCustomSettings::AddStringList(const std::string& Path, const std::string& Default, const std::string& BackupPath)
{
    return Declare(*this, Path, BackupPath, skStringList, [&](TSetting& S) { S.SetDefaultAsString({}, Default); });
}
bool TCustomSettings::AddIntList(const std::string& Path, int32_t Default, const std::string& BackupPath)
{
    // The default is that of one item, not of the list: with a default of 5, SetListCount(Path, 3)
    // on the new list gives 5, 5, 5.
    return Declare(*this, Path, BackupPath, skIntList, [&](TSetting& S) { S.SetDefaultAsInt({}, Default); });
}
bool TCustomSettings::AddBoolList(const std::string& Path, bool Default, const std::string& BackupPath)
{
    return Declare(*this, Path, BackupPath, skBoolList, [&](TSetting& S) { S.SetDefaultAsBool({}, Default); });
}
bool TCustomSettings::AddFloatList(const std::string& Path, float Default, const std::string& BackupPath)
{
    return Declare(*this, Path, BackupPath, skFloatList, [&](TSetting& S) { S.SetDefaultAsFloat({}, Default); });
}
bool TCustomSettings::AddRecordList(const std::string& Path, const std::string& BackupPath)
{
    return Declare(*this, Path, BackupPath, skRecordList, [&](TSetting& S) {
        // A new record list starts with upper-case names on, so it is brought in line with the
        // store here. The cast holds because Declare has just asked for skRecordList.
        static_cast<TRecordListSetting&>(S).SetNameCase(FUppercaseNames, FUppercaseNames);
    });
}

bool TCustomSettings::AddRecordFieldString(const std::string& Path, const std::string& Field, const std::string& Default,
                                           const std::string& BackupField)
{
    // Fails unless the path was already added as a record list, so AddRecordList has to come
    // first.
    TSetting* T = AddRecordField(Path, Field, BackupField, skString);
    if (T) T->SetDefaultAsString({}, Default);
    return T != nullptr;
}
bool TCustomSettings::AddRecordFieldInt(const std::string& Path, const std::string& Field, int32_t Default,
                                        const std::string& BackupField)
{
    TSetting* T = AddRecordField(Path, Field, BackupField, skInt);
    // For a field that already exists this renews the default, which only records made later will
    // take.
    if (T) T->SetDefaultAsInt({}, Default);
    return T != nullptr;
}
bool TCustomSettings::AddRecordFieldFloat(const std::string& Path, const std::string& Field, float Default,
                                          const std::string& BackupField)
{
    TSetting* T = AddRecordField(Path, Field, BackupField, skFloat);
    if (T) T->SetDefaultAsFloat({}, Default);
    return T != nullptr;
}
bool TCustomSettings::AddRecordFieldBool(const std::string& Path, const std::string& Field, bool Default,
                                         const std::string& BackupField)
{
    TSetting* T = AddRecordField(Path, Field, BackupField, skBool);
    if (T) T->SetDefaultAsBool({}, Default);
    return T != nullptr;
}

// The plain and the list getters in the header end here too. Index and field go along unchecked;
// the setting checks them.
std::string TCustomSettings::GetAsStringField(const std::string& Path, const std::string& Field, int32_t Index)
{
    TSetting* S = FindSetting(Path);
    return S ? S->GetAsString(Index, Field) : std::string();
}
int32_t TCustomSettings::GetAsIntField(const std::string& Path, const std::string& Field, int32_t Index)
{
    TSetting* S = FindSetting(Path);
    // A setting of another kind also gives 0, so the result alone does not tell an absent path
    // from a stored zero.
    return S ? S->GetAsInt(Index, Field) : 0;
}
bool TCustomSettings::GetAsBoolField(const std::string& Path, const std::string& Field, int32_t Index)
{
    TSetting* S = FindSetting(Path);
    return S && S->GetAsBool(Index, Field);
}
float TCustomSettings::GetAsFloatField(const std::string& Path, const std::string& Field, int32_t Index)
{
    TSetting* S = FindSetting(Path);
    return S ? S->GetAsFloat(Index, Field) : 0.0f;
}
void TCustomSettings::SetAsStringField(const std::string& Path, const std::string& Field, int32_t Index,
                                       const std::string& V)
{
    // Writing never creates a setting: an undeclared path is ignored.
    if (TSetting* S = FindSetting(Path)) S->SetAsString(Index, Field, V);
}
void TCustomSettings::SetAsIntField(const std::string& Path, const std::string& Field, int32_t Index, int32_t V)
{
    if (TSetting* S = FindSetting(Path)) S->SetAsInt(Index, Field, V);
}
void TCustomSettings::SetAsBoolField(const std::string& Path, const std::string& Field, int32_t Index, bool V)
{
    if (TSetting* S = FindSetting(Path)) S->SetAsBool(Index, Field, V);
}
void TCustomSettings::SetAsFloatField(const std::string& Path, const std::string& Field, int32_t Index, float V)
{
    if (TSetting* S = FindSetting(Path)) S->SetAsFloat(Index, Field, V);
}

int32_t TCustomSettings::GetListCount(const std::string& Path)
{
    TSetting* S = FindSetting(Path);
    // A single value counts as 1 and an unknown path as 0.
    return S ? S->GetCount() : 0;
}
void TCustomSettings::SetListCount(const std::string& Path, int32_t NewValue)
{
    // Does nothing to a single value, whose SetCount is empty.
    if (TSetting* S = FindSetting(Path)) S->SetCount(NewValue);
}
void TCustomSettings::ClearList(const std::string& Path)
{
    if (TSetting* S = FindSetting(Path)) S->ClearList();
}
void TCustomSettings::DeleteListItem(const std::string& Path, int32_t Index)
{
    // A negative index or one past the end changes nothing.
    if (TSetting* S = FindSetting(Path)) S->DeleteItem(Index);
}
