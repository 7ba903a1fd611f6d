/*
 * Hands out 16-bit numbers for strings and counts how often each was added. Names of the form "#N"
 * are settled before the table is touched; the others go through one process-wide map under its
 * lock. Each successful AddAtom needs its own DeleteAtom before the number becomes free again.
 */
#include "platform/win/Atoms.h"

#include <map>
#include <mutex>
#include <optional>

namespace {

constexpr ATOM FirstStringAtom = 0xC000;

struct TAtomEntry {
    std::u16string Name;
    uint32_t Count = 0;
};

struct TAtomTable {
    std::mutex Lock;
    std::map<ATOM, TAtomEntry> Entries;
};

// One table for the process: the platform library is shared by every module.
TAtomTable& Atoms()
{
    static TAtomTable T;
    return T;
}

std::u16string Folded(const std::u16string& Name)
{
    std::u16string F = Name;
    for (char16_t& C : F)
        if (C >= u'a' && C <= u'z')
            C = char16_t(C - u'a' + u'A');
    return F;
}

// "#N" as an integer atom; nullopt for other names.
std::optional<ATOM> IntegerAtom(const std::u16string& Name)
{
    if (Name.size() < 2 || Name[0] != u'#')
        return std::nullopt;
    uint32_t Value = 0;
    for (size_t I = 1; I < Name.size(); ++I) {
        // Checking the value before each further digit keeps it at 655359 or less, so it cannot
        // overflow 32 bits.
        if (Name[I] < u'0' || Name[I] > u'9' || Value > 0xFFFF)
            return std::nullopt;
        Value = Value * 10 + (Name[I] - u'0');
    }
    // A number out of range gives 0 rather than nullopt: "#49151" is an atom, but "#0" and
    // "#49152" make AddAtom fail instead of being stored as strings.
    return Value >= 1 && Value < FirstStringAtom ? std::optional<ATOM>(ATOM(Value)) : std::optional<ATOM>(ATOM(0));
}

// The caller must hold T.Lock. Scans all entries, folding each name, and can return 0 for "not
// found" because no entry has that key.
ATOM Lookup(TAtomTable& T, const std::u16string& Name)
{
    std::u16string Key = Folded(Name);
    for (auto& [Atom, E] : T.Entries)
        if (Folded(E.Name) == Key)
            return Atom;
    return 0;
}

} // namespace

ATOM AddAtom(const std::u16string& Name)
{
    if (auto Integer = IntegerAtom(Name))
        return *Integer;
    if (Name.empty() || Name.size() > 255)
        return 0;
    TAtomTable& T = Atoms();
    std::lock_guard<std::mutex> Guard(T.Lock);
    if (ATOM Found = Lookup(T, Name)) {
        // The first spelling stays: after adding "Foo" and "FOO" the count is 2 and the name is
        // still "Foo".
        ++T.Entries[Found].Count;
        return Found;
    }
    // Takes the lowest free number, so deleted ones are reused. The counter is wider than ATOM,
    // which would wrap from 0xFFFF to 0 and never end the loop.
    for (uint32_t A = FirstStringAtom; A <= 0xFFFF; ++A)
        if (!T.Entries.contains(ATOM(A))) {
            T.Entries[ATOM(A)] = TAtomEntry{Name, 1};
            return ATOM(A);
        }
    return 0;
}

ATOM FindAtom(const std::u16string& Name)
{
    if (auto Integer = IntegerAtom(Name))
        return *Integer;
    TAtomTable& T = Atoms();
    std::lock_guard<std::mutex> Guard(T.Lock);
    return Lookup(T, Name);
}

ATOM DeleteAtom(ATOM Atom)
{
    if (Atom < FirstStringAtom)
        return 0;
    TAtomTable& T = Atoms();
    std::lock_guard<std::mutex> Guard(T.Lock);
    auto Found = T.Entries.find(Atom);
    // Failure is reported by returning the atom itself, since 0 means success here.
    if (Found == T.Entries.end())
        return Atom;
    if (--Found->second.Count == 0)
        T.Entries.erase(Found);
    return 0;
}

std::u16string GetAtomName(ATOM Atom)
{
    if (Atom >= 1 && Atom < FirstStringAtom)
        return u"#" + [Atom] {
            // Atom is at least 1, so at least one digit comes out. Atom 0 goes to the table
            // instead and gives an empty name.
            std::u16string Digits;
            for (uint32_t V = Atom; V; V /= 10)
                Digits.insert(Digits.begin(), char16_t(u'0' + V % 10));
            return Digits;
        }();
    TAtomTable& T = Atoms();
    std::lock_guard<std::mutex> Guard(T.Lock);
    auto Found = T.Entries.find(Atom);
    return Found == T.Entries.end() ? std::u16string() : Found->second.Name;
}
