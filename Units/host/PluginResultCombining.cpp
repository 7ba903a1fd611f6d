/*
 * Merges results that are forms of one plugin, then separates different plugins that share a name.
 * CombineScanResults compares each result with the later ones: MergedClass decides whether a pair
 * belongs together and under which class, and MergeInto moves the later one's data over.
 * MakeDisplayNamesUnique uses TNameKeys to remember which list index first held a name, so the
 * list must not change while it runs.
 */
#include "Units/host/PluginResultCombining.h"

#include <unordered_map>

#include "Units/base/AllTools_Text.h"
#include "Units/host/VST2ToVST3ID.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {

// Each side is read under its own class and bitness, so a 32-bit file can match a 64-bit one. Case
// is ignored.
bool OwnFileNamesMatch(const TPluginScanResult& A, const TPluginScanResult& B)
{
    return LowerCase(A.ReadStrippedPluginFilename(A.PlugClass, A.Has(srf64Bit))) ==
           LowerCase(B.ReadStrippedPluginFilename(B.PlugClass, B.Has(srf64Bit)));
}

// The VST3 form's class ID follows from the VST2 form's name and ID.
bool AreFormsOfOnePlugin(const TPluginScanResult& VST2, const TPluginScanResult& VST3)
{
    return VST3.GUID == VST2IDToVST3GUID(VST2.Magic, UnicodeToAnsi(VST2.Name));
}

// The class the merged result takes, or -1 when J does not belong to I.
int32_t MergedClass(const TPluginScanResult& I, const TPluginScanResult& J, TScanOptions Options)
{
    if (I.Has(srfPrevious))
        return -1;
    // A result that is already combined may go on merging even when the option is off.
    const bool Allowed = (Options & soCombinePlugins) || I.Has(srfIsCombined) || J.Has(srfIsCombined);
    if (!Allowed)
        return -1;
    const bool VST2AndVST3 = (IsVSTClass(I.PlugClass) && IsVST3Class(J.PlugClass)) ||
                             (IsVST3Class(I.PlugClass) && IsVSTClass(J.PlugClass));
    // An unverified result has no dependable ID to compare, so the file name decides, and VST2 is
    // never joined with VST3 here.
    if (!I.Has(srfWasVerified)) {
        const bool Joins = !IsNativeClass(I.PlugClass) && !IsNativeClass(J.PlugClass) && !VST2AndVST3 &&
                           OwnFileNamesMatch(I, J);
        return Joins ? I.PlugClass : -1;
    }
    if (!I.ReadPluginFilename(J.PlugClass, J.Has(srf64Bit)).empty())
        return -1;
    if (IsVSTClass(I.PlugClass) && IsVSTClass(J.PlugClass))
        return I.Magic == J.Magic && OwnFileNamesMatch(I, J) ? I.PlugClass : -1;
    if (IsVST3Class(I.PlugClass) && IsVST3Class(J.PlugClass))
        return I.GUID == J.GUID ? I.PlugClass : -1;
    if ((Options & soCombineVST2And3) && VST2AndVST3) {
        const bool IIsVST2 = IsVSTClass(I.PlugClass);
        // The merged result takes the VST3 class whichever form came first: classes 0 and 7 give 7
        // in either order.
        const TPluginScanResult& VST3 = IIsVST2 ? J : I;
        return AreFormsOfOnePlugin(IIsVST2 ? I : J, VST3) ? VST3.PlugClass : -1;
    }
    return -1;
}

void MergeInto(TPluginScanResult& I, const TPluginScanResult& J, int32_t PlugClass)
{
    I.Flags |= srfIsCombined | (J.Flags & srf64Bit);
    I.PlugClass = int8_t(PlugClass);
    if (IsVSTClass(J.PlugClass) && J.Magic != 0)
        I.Magic = J.Magic;
    if (IsVST3Class(J.PlugClass) && !(J.GUID == TGUID()))
        I.GUID = J.GUID;
    I.CopyPluginFilenameFrom(J, J.PlugClass, J.Has(srf64Bit), true);
    if (I.Has(srf64Bit) && !J.Name.empty())
        I.Name = J.Name;
}

// Padded to nine characters; empty for results that keep their names as they are.
std::u16string KindLabel(int32_t PlugClass)
{
    // The label starts the name key, so a VST effect and a VSTi of the same name don't clash.
    switch (PlugClass) {
    case 0: return u"[VST    ]";
    case 4: return u"[VSTi   ]";
    case 7: return u"[VST3FX ]";
    case 8: return u"[VST3Gen]";
    default: return {};
    }
}

class TNameKeys {
public:
    // The index of the result that holds the key first; -1 for a key not held yet, which
    // Index then holds.
    int64_t Claim(const std::u16string& Key, int64_t Index)
    {
        // emplace leaves an existing entry alone, so the first holder keeps the key. Upper case
        // makes "Foo" and "FOO" one name.
        const auto [Entry, IsNew] = FKeys.emplace(UpperCase(Key), Index);
        return IsNew ? -1 : Entry->second;
    }

private:
    std::unordered_map<std::u16string, int64_t> FKeys;
};

void RenameFromFile(TPluginScanResult& R, int64_t Index, TNameKeys& Keys)
{
    // The 32-bit file gives the name, and the 64-bit one only when there is no other.
    std::u16string File = R.ReadPluginFilename(R.PlugClass, false);
    if (File.empty())
        File = R.ReadPluginFilename(R.PlugClass, true);
    R.Name = ExtractFileNameNoExt(File);
    // Claimed so that a later plugin whose own name equals this file name is noticed as a clash.
    Keys.Claim(KindLabel(R.PlugClass) + R.Name, Index);
}

} // namespace

void CombineScanResults(std::vector<TPluginScanResult>& Results, TScanOptions Options)
{
    for (size_t I = 0; I < Results.size(); ++I) {
        for (size_t J = I + 1; J < Results.size();) {
            const int32_t PlugClass = MergedClass(Results[I], Results[J], Options);
            if (PlugClass < 0) {
                ++J;
                continue;
            }
            MergeInto(Results[I], Results[J], PlugClass);
            // J isn't advanced, since erasing moves the next result into its place.
            Results.erase(Results.begin() + std::ptrdiff_t(J));
        }
    }
}

void MakeDisplayNamesUnique(std::vector<TPluginScanResult>& Results)
{
    TNameKeys Keys;
    for (size_t K = 0; K < Results.size(); ++K) {
        TPluginScanResult& R = Results[K];
        const std::u16string Label = KindLabel(R.PlugClass);
        if (Label.empty())
            continue;
        if (R.Name.empty())
            RenameFromFile(R, int64_t(K), Keys);
        const bool Only64Bit =
            !R.ReadPluginFilename(R.PlugClass, true).empty() && R.ReadPluginFilename(R.PlugClass, false).empty();
        // The suffix belongs to the key, not the name: a 64-bit-only "Foo" and one with a 32-bit
        // file may both stay "Foo".
        const int64_t Earlier = Keys.Claim(Label + R.Name + (Only64Bit ? u" [64bit]" : u""), int64_t(K));
        // Earlier equals K when the result had no name and RenameFromFile has just claimed this
        // very key for it.
        if (Earlier < 0 || Earlier == int64_t(K))
            continue;
        // The shared name's key stays with the earlier result, so a third plugin of that name
        // clashes as well and is renamed too.
        RenameFromFile(Results[size_t(Earlier)], Earlier, Keys);
        RenameFromFile(R, int64_t(K), Keys);
    }
}
