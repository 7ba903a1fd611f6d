#pragma once
// A list of texts, each with one object pointer it does not own, and a duplicates policy for
// the sorted lists built on it. Bad indexes raise EStringListError.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/vcl/SysUtils.h"

class EStringListError : public Exception { using Exception::Exception; };

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    virtual ~TStringList() = default;

    int32_t Count() const { return int32_t(FItems.size()); }
    const std::u16string& Strings(int32_t Index) const;
    void PutString(int32_t Index, const std::u16string& S);
    void* Objects(int32_t Index) const;
    void PutObject(int32_t Index, void* AObject);

    int32_t Add(const std::u16string& S) { return AddObject(S, nullptr); }
    int32_t AddObject(const std::u16string& S, void* AObject);
    void Insert(int32_t Index, const std::u16string& S) { InsertObject(Index, S, nullptr); }
    void InsertObject(int32_t Index, const std::u16string& S, void* AObject);
    void Delete(int32_t Index);
    void Clear() { FItems.clear(); }
    // Replaces the lines by a text file's: the encoding from a byte-order mark (UTF-8, UTF-16 LE
    // or BE), else UTF-8 when the bytes are valid UTF-8, else Windows-1252; lines end at CR LF,
    // LF or CR, and a break at the very end opens no empty line. EFOpenError when unreadable.
    void LoadFromFile(const std::u16string& FileName);
    // The lines joined by commas, a line with blanks, commas or quotes in double quotes; set:
    // split at commas and blanks outside quotes ("" inside quotes is one quote).
    std::u16string CommaText() const;
    void SetCommaText(const std::u16string& Text);

    TDuplicates Duplicates = dupIgnore;

private:
    struct TStringItem {
        std::u16string FString;
        void* FObject;
    };
    void CheckIndex(int32_t Index, int32_t Limit) const;

    std::vector<TStringItem> FItems;
};
