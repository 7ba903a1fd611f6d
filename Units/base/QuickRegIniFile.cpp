/*
 * Reads and writes INI-style entries in the registry through a short-lived TRegistry per call.
 * OpenSection picks the root key and opens the section, read-only for reads and creating it for
 * writes; WritableSection turns a failed open into an exception. Integers and booleans pass
 * through the string methods as text, while floats and date-times use TRegistry's float calls.
 * Reads fall back to the caller's default when the section is missing.
 */
#include "Units/base/QuickRegIniFile.h"

#include <optional>

namespace {

// Optional blanks, an optional sign and decimal digits, within 32 bits.
std::optional<int32_t> ParseInteger(const std::u16string& S)
{
    // Blanks are skipped in front only: " -12" gives -12, while "12 ", "- 12" and a lone sign are
    // rejected.
    size_t I = 0;
    while (I < S.size() && S[I] == u' ') ++I;
    bool Negative = false;
    if (I < S.size() && (S[I] == u'-' || S[I] == u'+')) Negative = S[I++] == u'-';
    const size_t Digits = I;
    int64_t V = 0;
    while (I < S.size() && S[I] >= u'0' && S[I] <= u'9') {
        V = V * 10 + (S[I++] - u'0');
        // Lets the magnitude 2147483648 through, since it is valid after a minus sign; the check
        // after the negation rejects it as a positive number. Leaving the loop here also keeps a
        // long run of digits from overflowing V.
        if (V > 2147483648LL)
            return std::nullopt;
    }
    if (I == Digits || I != S.size())
        return std::nullopt;
    V = Negative ? -V : V;
    if (V > 2147483647LL)
        return std::nullopt;
    return int32_t(V);
}

std::u16string IntToStr(int32_t V)
{
    const std::string S = std::to_string(V);
    return std::u16string(S.begin(), S.end());
}

} // namespace

TQuickRegIniFile::TQuickRegIniFile() = default;

TQuickRegIniFile::TQuickRegIniFile(const std::u16string& FileName) : FFileName(FileName)
{
    HKEY Key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, FileName, KEY_ALL_ACCESS, &Key) != ERROR_SUCCESS)
        throw ERegistryException(u"The registry key \"" + FileName + u"\" could not be created");
    // Stored after success, so FFileKey holds either an open key or the predefined root.
    FFileKey = Key;
}

TQuickRegIniFile::~TQuickRegIniFile()
{
    // The predefined root was not opened here, so it is not closed.
    if (FFileKey != HKEY_CURRENT_USER)
        RegCloseKey(FFileKey);
}

bool TQuickRegIniFile::OpenSection(TRegistry& R, const std::u16string& Section, bool Create) const
{
    R.SetRootKey(!Section.empty() && Section[0] == u'\\' ? HKEY_CURRENT_USER : FFileKey);
    return Create ? R.OpenKey(Section, true) : R.OpenKeyReadOnly(Section);
}

TRegistry& TQuickRegIniFile::WritableSection(TRegistry& R, const std::u16string& Section) const
{
    if (!OpenSection(R, Section, true))
        throw ERegistryException(u"The registry key \"" + Section + u"\" could not be created");
    return R;
}

std::u16string TQuickRegIniFile::ReadString(const std::u16string& Section, const std::u16string& Ident,
                                            const std::u16string& Default)
{
    TRegistry R;
    if (!OpenSection(R, Section, false))
        return Default;
    // An empty default skips the existence check and leaves a missing value to
    // TRegistry::ReadString.
    if (Default.empty() || R.ValueExists(Ident))
        return R.ReadString(Ident);
    return Default;
}

int32_t TQuickRegIniFile::ReadInteger(const std::u16string& Section, const std::u16string& Ident, int32_t Default)
{
    // Text that is not a whole number, such as "12x", also gives Default.
    return ParseInteger(ReadString(Section, Ident, u"")).value_or(Default);
}

bool TQuickRegIniFile::ReadBool(const std::u16string& Section, const std::u16string& Ident, bool Default)
{
    // Any non-zero integer counts as true; a word such as "true" does not parse and gives Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

double TQuickRegIniFile::ReadFloat(const std::u16string& Section, const std::u16string& Ident, double Default)
{
    TRegistry R;
    if (!OpenSection(R, Section, false) || !R.ValueExists(Ident))
        return Default;
    return R.ReadFloat(Ident);
}

double TQuickRegIniFile::ReadDateTime(const std::u16string& Section, const std::u16string& Ident, double Default)
{
    return ReadFloat(Section, Ident, Default);
}

std::vector<std::u16string> TQuickRegIniFile::ReadSection(const std::u16string& Section)
{
    TRegistry R;
    if (!OpenSection(R, Section, false))
        return {};
    return R.GetValueNames();
}

void TQuickRegIniFile::WriteString(const std::u16string& Section, const std::u16string& Ident, const std::u16string& Value)
{
    TRegistry R;
    WritableSection(R, Section).WriteString(Ident, Value);
}

void TQuickRegIniFile::WriteInteger(const std::u16string& Section, const std::u16string& Ident, int32_t Value)
{
    WriteString(Section, Ident, IntToStr(Value));
}

void TQuickRegIniFile::WriteBool(const std::u16string& Section, const std::u16string& Ident, bool Value)
{
    WriteString(Section, Ident, Value ? u"1" : u"0");
}

void TQuickRegIniFile::WriteFloat(const std::u16string& Section, const std::u16string& Ident, double Value)
{
    TRegistry R;
    // Stored as binary, so read it back with ReadFloat, not with the text-based methods.
    WritableSection(R, Section).WriteFloat(Ident, Value);
}

void TQuickRegIniFile::WriteDateTime(const std::u16string& Section, const std::u16string& Ident, double Value)
{
    WriteFloat(Section, Ident, Value);
}

void TQuickRegIniFile::EraseSection(const std::u16string& Section)
{
    const HKEY Base = !Section.empty() && Section[0] == u'\\' ? HKEY_CURRENT_USER : FFileKey;
    // An empty name would stand for the base key itself, so it is refused before the tree is
    // deleted.
    if (!Section.empty() && RegDeleteTree(Base, Section) == ERROR_SUCCESS)
        RegFlushKey(Base); // the file key stays open: write the change now
}

// Removes one value, not a registry key. It opens the section itself because OpenSection would
// either open it read-only or create it when missing.
void TQuickRegIniFile::DeleteKey(const std::u16string& Section, const std::u16string& Ident)
{
    TRegistry R;
    R.SetRootKey(!Section.empty() && Section[0] == u'\\' ? HKEY_CURRENT_USER : FFileKey);
    if (R.OpenKey(Section, false))
        R.DeleteValue(Ident);
}
