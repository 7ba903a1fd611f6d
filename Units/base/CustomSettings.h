/*
 * Declares the settings and the store that owns them. The base TSetting answers every read with
 * zero or empty and drops every write; each subclass overrides what it supports, so the store can
 * call any accessor on any setting without testing its kind. The store's short accessors all lead
 * to the Field versions, which find the setting by path and pass on index and field. Settings are
 * handed out as plain pointers that stay valid until Clear or the end of the store.
 */
#pragma once
// A store of named, typed settings reached by path: texts, integers, booleans and floats, lists
// of one of these, and lists of records with named fields. Each has a default and may have a
// backup path. The store persists nothing itself; TRegSettings keeps it in the registry.
// Paths, field names and texts are 8-bit texts in the system code page. Nothing here raises: an
// unknown path or field, another kind, an index outside a list all read as empty or zero and
// ignore writes.
#include <cstdint>
#include <string>
#include <vector>

#include "Units/base/AbcString.h"

// Kinds.
enum : int32_t {
    // The order matters: the record code tests ranges, with skString to skFloat as single values
    // and anything above as a list. A new single kind must go inside that range.
    skNone = 0, skString, skInt, skBool, skFloat, skStringList, skIntList, skBoolList, skFloatList, skRecordList,
};

// The most items a list or a record list holds.
constexpr int32_t MaxSettingItems = 0x10000;

// One entry of the store, or one field of a record. Made directly it has the kind skNone and holds
// nothing.
class TSetting {
public:
    TSetting() = default;
    virtual ~TSetting() = default;
    // Not copyable, as a record list owns its items by plain pointer and a copy would delete them
    // a second time.
    TSetting(const TSetting&) = delete;
    TSetting& operator=(const TSetting&) = delete;

    int32_t Kind() const { return FKind; }
    const std::string& Path() const { return FPath; }
    void SetPath(const std::string& Value) { FPath = Value; }
    const std::string& BackupPath() const { return FBackupPath; }
    void SetBackupPath(const std::string& Value) { FBackupPath = Value; }

    // A single value counts as one item; lists override this.
    virtual int32_t GetCount() const { return 1; }
    virtual void SetCount(int32_t) {}
    virtual void Reset();
    virtual std::string GetAsString(int32_t Index, const std::string& Field) const;
    virtual void SetAsString(int32_t, const std::string&, const std::string&) {}
    virtual int32_t GetAsInt(int32_t, const std::string&) const { return 0; }
    virtual void SetAsInt(int32_t, const std::string&, int32_t) {}
    virtual bool GetAsBool(int32_t, const std::string&) const { return false; }
    virtual void SetAsBool(int32_t, const std::string&, bool) {}
    virtual float GetAsFloat(int32_t, const std::string&) const { return 0.0f; }
    virtual void SetAsFloat(int32_t, const std::string&, float) {}
    virtual bool GetDefaultAsBool(const std::string&) const { return false; }
    virtual void SetDefaultAsBool(const std::string&, bool) {}
    virtual int32_t GetDefaultAsInt(const std::string&) const { return 0; }
    virtual void SetDefaultAsInt(const std::string&, int32_t) {}
    virtual std::string GetDefaultAsString(const std::string& Field) const;
    virtual void SetDefaultAsString(const std::string&, const std::string&) {}
    virtual float GetDefaultAsFloat(const std::string&) const { return 0.0f; }
    virtual void SetDefaultAsFloat(const std::string&, float) {}
    virtual void DeleteItem(int32_t) {}
    // Goes through the virtual SetCount, so a list class needs to override only that one.
    virtual void ClearList() { SetCount(0); }

protected:
    // The kind is fixed here and has no setter: the class was chosen by it, and casts elsewhere
    // depend on it.
    explicit TSetting(int32_t AKind) : FKind(AKind) {}

private:
    std::string FPath;       // empty for the items of a record
    std::string FBackupPath; // for a record field: the backup field name
    int32_t FKind = skNone;
};

// Makes an empty setting of a kind (1 to 9), or nullptr.
TSetting* NewSetting(int32_t Kind);

// A list of records: field templates by name, and records that map field names to items.
class TRecordListSetting : public TSetting {
public:
    TRecordListSetting();
    ~TRecordListSetting() override;

    int32_t GetCount() const override { return int32_t(FRecords.size()); }
    // New records start with the defaults of their fields; surplus ones are deleted from the end.
    void SetCount(int32_t N) override;
    std::string GetAsString(int32_t Index, const std::string& Field) const override;
    void SetAsString(int32_t Index, const std::string& Field, const std::string& V) override;
    int32_t GetAsInt(int32_t Index, const std::string& Field) const override;
    void SetAsInt(int32_t Index, const std::string& Field, int32_t V) override;
    bool GetAsBool(int32_t Index, const std::string& Field) const override;
    void SetAsBool(int32_t Index, const std::string& Field, bool V) override;
    float GetAsFloat(int32_t Index, const std::string& Field) const override;
    void SetAsFloat(int32_t Index, const std::string& Field, float V) override;
    // The defaults take a field name but no index, because all records share the template's
    // default.
    bool GetDefaultAsBool(const std::string& Field) const override;
    void SetDefaultAsBool(const std::string& Field, bool V) override;
    int32_t GetDefaultAsInt(const std::string& Field) const override;
    void SetDefaultAsInt(const std::string& Field, int32_t V) override;
    std::string GetDefaultAsString(const std::string& Field) const override;
    void SetDefaultAsString(const std::string& Field, const std::string& V) override;
    float GetDefaultAsFloat(const std::string& Field) const override;
    void SetDefaultAsFloat(const std::string& Field, float V) override;
    // Pointers got from RecordItem for this record are dead afterwards, and the records behind it
    // change their index.
    void DeleteItem(int32_t Index) override;

    // The field template of a name, made with the kind when missing; nullptr for another kind.
    TSetting* AddField(const std::string& Field, const std::string& BackupField, int32_t Kind);
    // Field templates in name order, with their names as stored.
    int32_t FieldCount() const { return FFields.Count(); }
    std::string FieldName(int32_t I) const;
    TSetting* FieldTemplate(int32_t I) const { return static_cast<TSetting*>(FFields.Objects(I)); }
    // Gives nullptr for an unknown field. Unlike RecordItem it needs no record to exist.
    TSetting* FindField(const std::string& Field) const;
    // The item of a record for a field, or nullptr.
    TSetting* RecordItem(int32_t Index, const std::string& Field) const;
    void SetNameCase(bool CompareUppercase, bool StoreUppercase);

private:
    // Field name to template. Upper-case comparing and storing are on at first; AddRecordList
    // replaces both with the store's choice.
    TAbcStringlist FFields{true, true};
    // Each record is an owned list of field names whose objects are owned TSetting items, so a
    // record must be released through FreeRecord and not by a bare delete.
    std::vector<TAbcStringlist*> FRecords;
    void FreeRecord(TAbcStringlist* Record);
};

// Declare the paths first, then load or reset the values, then read and write by path. Nothing
// here takes a lock, and even reads change LastSetting, so threads sharing a store need their own.
class TCustomSettings {
public:
    TCustomSettings();
    virtual ~TCustomSettings();
    TCustomSettings(const TCustomSettings&) = delete;
    TCustomSettings& operator=(const TCustomSettings&) = delete;

    void Clear();

    // The Add functions return false when the path is refused or is already taken by another kind.
    // A repeated declaration of the same kind succeeds and replaces the default.
    bool AddString(const std::string& Path, const std::string& Default, const std::string& BackupPath = {});
    bool AddInt(const std::string& Path, int32_t Default, const std::string& BackupPath = {});
    bool AddBool(const std::string& Path, bool Default, const std::string& BackupPath = {});
    bool AddFloat(const std::string& Path, float Default, const std::string& BackupPath = {});
    // In the list versions Default fills items added later and answers reads outside the list.
    bool AddStringList(const std::string& Path, const std::string& Default, const std::string& BackupPath = {});
    bool AddIntList(const std::string& Path, int32_t Default, const std::string& BackupPath = {});
    bool AddBoolList(const std::string& Path, bool Default, const std::string& BackupPath = {});
    bool AddFloatList(const std::string& Path, float Default, const std::string& BackupPath = {});
    bool AddRecordList(const std::string& Path, const std::string& BackupPath = {});
    // Path names a record list added before; Field is looked up among its templates, not among the
    // store's paths.
    bool AddRecordFieldString(const std::string& Path, const std::string& Field, const std::string& Default,
                              const std::string& BackupField = {});
    bool AddRecordFieldInt(const std::string& Path, const std::string& Field, int32_t Default,
                           const std::string& BackupField = {});
    bool AddRecordFieldFloat(const std::string& Path, const std::string& Field, float Default,
                             const std::string& BackupField = {});
    bool AddRecordFieldBool(const std::string& Path, const std::string& Field, bool Default,
                            const std::string& BackupField = {});

    // Index 0 is passed on, so on a list of the same type this reads the first item.
    std::string GetAsString(const std::string& Path) { return GetAsStringField(Path, {}, 0); }
    int32_t GetAsInt(const std::string& Path) { return GetAsIntField(Path, {}, 0); }
    bool GetAsBool(const std::string& Path) { return GetAsBoolField(Path, {}, 0); }
    float GetAsFloat(const std::string& Path) { return GetAsFloatField(Path, {}, 0); }
    // On an empty list this does nothing, as item 0 does not exist yet.
    void SetAsString(const std::string& Path, const std::string& V) { SetAsStringField(Path, {}, 0, V); }
    void SetAsInt(const std::string& Path, int32_t V) { SetAsIntField(Path, {}, 0, V); }
    void SetAsBool(const std::string& Path, bool V) { SetAsBoolField(Path, {}, 0, V); }
    void SetAsFloat(const std::string& Path, float V) { SetAsFloatField(Path, {}, 0, V); }

    // Indexes start at 0. Outside the list a read gives the declared default, not an empty text.
    std::string GetAsStringList(const std::string& Path, int32_t Index) { return GetAsStringField(Path, {}, Index); }
    int32_t GetAsIntList(const std::string& Path, int32_t Index) { return GetAsIntField(Path, {}, Index); }
    bool GetAsBoolList(const std::string& Path, int32_t Index) { return GetAsBoolField(Path, {}, Index); }
    float GetAsFloatList(const std::string& Path, int32_t Index) { return GetAsFloatField(Path, {}, Index); }
    // Does not lengthen the list: call SetListCount first, then fill the items.
    void SetAsStringList(const std::string& Path, int32_t Index, const std::string& V) { SetAsStringField(Path, {}, Index, V); }
    void SetAsIntList(const std::string& Path, int32_t Index, int32_t V) { SetAsIntField(Path, {}, Index, V); }
    void SetAsBoolList(const std::string& Path, int32_t Index, bool V) { SetAsBoolField(Path, {}, Index, V); }
    void SetAsFloatList(const std::string& Path, int32_t Index, float V) { SetAsFloatField(Path, {}, Index, V); }

    // Field matters to record lists only, and Index is ignored by single values. A record list
    // answers zero or empty outside its range, where a plain list answers its default.
    std::string GetAsStringField(const std::string& Path, const std::string& Field, int32_t Index);
    int32_t GetAsIntField(const std::string& Path, const std::string& Field, int32_t Index);
    bool GetAsBoolField(const std::string& Path, const std::string& Field, int32_t Index);
    float GetAsFloatField(const std::string& Path, const std::string& Field, int32_t Index);
    void SetAsStringField(const std::string& Path, const std::string& Field, int32_t Index, const std::string& V);
    void SetAsIntField(const std::string& Path, const std::string& Field, int32_t Index, int32_t V);
    void SetAsBoolField(const std::string& Path, const std::string& Field, int32_t Index, bool V);
    void SetAsFloatField(const std::string& Path, const std::string& Field, int32_t Index, float V);

    int32_t GetListCount(const std::string& Path);
    void SetListCount(const std::string& Path, int32_t NewValue);
    void ClearList(const std::string& Path);
    void DeleteListItem(const std::string& Path, int32_t Index);

    bool UppercaseNames() const { return FUppercaseNames; }
    // Switches comparing and storing together, for paths and for the field names of all record
    // lists.
    virtual void SetUppercaseNames(bool Value);

    // The result stays owned by the store and must not be deleted by the caller.
    virtual TSetting* AddSetting(const std::string& Path, const std::string& BackupPath, int32_t Kind);
    virtual TSetting* AddRecordField(const std::string& Path, const std::string& Field, const std::string& BackupField,
                                     int32_t Kind);
    // Not const because it updates LastSetting, which is why the getters above are not const
    // either.
    virtual TSetting* FindSetting(const std::string& Path);
    // Both do nothing at this level, so a plain store keeps its zero values until ResetAll or a
    // write.
    virtual void ReadSettings() {}
    virtual void WriteSettings() {}
    virtual void ResetAll();

    // The settings in the order of the path list, with their paths as stored.
    int32_t SettingCount() const { return Items.Count(); }
    TSetting* SettingAt(int32_t I) const { return static_cast<TSetting*>(Items.Objects(I)); }

protected:
    // Paths are compared and stored as given until SetUppercaseNames(true).
    TAbcStringlist Items{false, false}; // path -> setting, owned

private:
    bool FUppercaseNames = false;
    // Points to a setting owned by Items. Code that deletes a setting must reset this, as Clear
    // does.
    TSetting* LastSetting = nullptr;
};
