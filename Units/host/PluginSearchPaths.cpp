/*
 * Builds and keeps the list of plugin folders. The defaults come from the program folder, the
 * registry, environment variables and fixed system folders; LoadFromSystem then lays the user's
 * stored list over them. That step only changes or adds entries, so the defaults must be in place
 * before it. An entry is identified by its normalised class together with its path in one
 * spelling, and the adding, removing and merging of entries all go through that comparison in
 * IndexOf.
 */
#include "Units/host/PluginSearchPaths.h"

#include <cstdlib>

#include "Units/base/AllTools_Text.h"
#include "platform/vcl/Registry.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"
#include "platform/win/TimerQueues.h"

namespace {

constexpr char SearchPathsKey[] = "Software\\Quorvane\\Shared\\Plugin search paths";
constexpr char OldSearchPathsKey[] = "Software\\Quorvane\\VN Plugin Scanner";

// "C:\VST" becomes "C:/VST/". An empty path becomes "/", the root of the disk, so a caller for
// whom empty means "no folder" must test for that before calling.
std::u16string SlashedFolder(const std::u16string& Path)
{
    std::u16string S = Path;
    for (char16_t& C : S)
        if (C == u'\\')
            C = u'/';
    if (S.empty() || S.back() != u'/')
        S += u'/';
    return S;
}

// For comparing only; the stored path keeps its letter case. "C:\Vst" and "c:/vst/" both give
// "c:/vst/".
std::u16string SameFolderKey(const std::u16string& Path) { return LowerCase(SlashedFolder(Path)); }

// The registry's VST folder in one view: "VSTPluginsPath", else the App Paths entry the old
// hosts left, each only when it names an existing folder.
std::u16string RegistryVSTFolder(REGSAM View)
{
    // The order is the preference: the first row that names an existing folder wins. The empty
    // value name in the second row reads the key's default value.
    const struct { const char16_t* Key; const char16_t* Value; } Places[] = {
        {u"Software\\VST", u"VSTPluginsPath"},
        {u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Cubase.exe", u""},
    };
    for (const auto& P : Places) {
        TRegistry R(KEY_READ | View);
        R.SetRootKey(HKEY_LOCAL_MACHINE);
        // The try is inside the loop, so that a failure at the first place still lets the second
        // one be asked.
        try {
            if (R.OpenKeyReadOnly(P.Key)) {
                const std::u16string Folder = R.ReadString(P.Value);
                if (DirExists(Folder))
                    return Folder;
            }
        } catch (const ERegistryException&) {
            // a value of another type names no folder
        }
    }
    return {};
}

} // namespace

// Applying it twice changes nothing, so Create and Add may both normalise the same entry. An unset
// class of -1 passes through.
int32_t NormalizedSearchPathClass(int32_t PlugClass)
{
    switch (PlugClass) {
    case 4: return 0;
    case 8: return 7;
    default: return PlugClass;
    }
}

TPluginSearchPath TPluginSearchPath::Create(const std::u16string& APath, int32_t AClass)
{
    TPluginSearchPath P;
    P.SetPath(APath);
    P.SetClass(AClass);
    return P;
}

void TPluginSearchPath::SetPath(const std::u16string& Value) { Path = SlashedFolder(Value); }

void TPluginSearchPath::SetClass(int32_t Value) { PlugClass = NormalizedSearchPathClass(Value); }

TPluginSearchPathSettings::TPluginSearchPathSettings() : TPluginSearchPathSettings(SearchPathsKey, "List") {}

TPluginSearchPathSettings::TPluginSearchPathSettings(const std::string& Key, const std::string& AListName)
    : TRegSettings(HKEY_CURRENT_USER, Key), ListName(AListName)
{
    AddRecordList(ListName);
    AddRecordFieldString(ListName, "path", "");
    AddRecordFieldInt(ListName, "plugclass", -1);
    AddRecordFieldBool(ListName, "selected", true);
    AddRecordFieldBool(ListName, "custom", false);
}

// Only the key and the list name differ; the record fields are those the base constructor
// declares, so LoadFromSystem can read either object with the same code.
TOldPluginSearchPathSettings::TOldPluginSearchPathSettings()
    : TPluginSearchPathSettings(OldSearchPathsKey, "Search paths")
{
}

// Moves the program's own folders to a new program folder and leaves the other VST entries alone.
// The rebuilt entries start enabled; a user's tick on them comes back only with the next
// LoadFromSystem.
void TPluginSearchPathList::SetVNPath(const std::u16string& Folder)
{
    if (!FVNPath.empty()) {
        // Must happen before FVNPath changes, because the old entry is found by its old path. An
        // entry the user added for the same folder is custom and stays.
        const int32_t Old = IndexOf(0, FVNPath + u"Plugins/VST/");
        if (Old >= 0 && !FItems[size_t(Old)].IsCustom)
            FItems.erase(FItems.begin() + Old);
    }
    // An empty folder is kept empty, since SlashedFolder would turn it into "/", which exists and
    // would pass the checks below.
    FVNPath = Folder.empty() ? Folder : SlashedFolder(Folder);
    AddNativeDefaults();
    if (DirExists(FVNPath))
        AddDefault(FVNPath + u"Plugins/VST/", 0);
}

std::u16string TPluginSearchPathList::GetRegistryVSTPath(int32_t View)
{
    return RegistryVSTFolder(View == 0 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
}

// Makes the list of defaults anew. Entries of the classes cleared here and in the three steps go,
// including those the user added, so LoadFromSystem has to follow if the user's list is to count.
void TPluginSearchPathList::FindDefaultPaths()
{
    // This removes only entries whose class is -1, not the whole list; each step below clears the
    // classes it fills.
    Clear(-1);
    AddNativeDefaults();
    AddVSTDefaults();
    AddVST3Defaults();
}

// Adds a folder only if it exists. Sources may name the same folder twice: Add then keeps the
// earlier entry, so the order of the calls decides the order of the list.
void TPluginSearchPathList::AddDefault(const std::u16string& Folder, int32_t PlugClass)
{
    if (!DirExists(Folder))
        return;
    TPluginSearchPath P = TPluginSearchPath::Create(Folder, PlugClass);
    // A new entry counts as custom unless told otherwise.
    P.IsCustom = false;
    Add(P);
}

// Both classes are cleared before the folder check, so a missing program folder leaves no native
// entries behind.
void TPluginSearchPathList::AddNativeDefaults()
{
    Clear(2);
    Clear(3);
    if (!DirExists(FVNPath))
        return;
    AddDefault(FVNPath + u"Plugins/Brivo/Effects/", 2);
    AddDefault(FVNPath + u"Plugins/Brivo/Generators/", 3);
}

// Splits the variable at colons. "/opt/vst::rel:/srv/vst" offers "/opt/vst" and "/srv/vst"; the
// empty part and the relative one are skipped. An unset variable adds nothing.
void TPluginSearchPathList::AddFoldersOfVariable(const char* Name, int32_t PlugClass)
{
    const char* Value = std::getenv(Name);
    std::u16string Rest = Value ? AnsiToUnicode(Value) : std::u16string();
    while (!Rest.empty()) {
        const size_t Colon = Rest.find(u':');
        const std::u16string Folder = Rest.substr(0, Colon);
        Rest = Colon == std::u16string::npos ? std::u16string() : Rest.substr(Colon + 1);
        if (!Folder.empty() && Folder[0] == u'/') // a relative folder would depend on where we run
            AddDefault(Folder, PlugClass);
    }
}

// The names in InHome and InRoot carry no leading slash, because both prefixes end in one: HOME
// "/home/u" with ".vst" gives "/home/u/.vst". Without an absolute HOME only the system folders are
// tried.
void TPluginSearchPathList::AddSystemFolders(const std::vector<const char16_t*>& InHome,
                                             const std::vector<const char16_t*>& InRoot, int32_t PlugClass)
{
    const char* Home = std::getenv("HOME");
    if (Home && Home[0] == '/') {
        const std::u16string H = SlashedFolder(AnsiToUnicode(Home));
        for (const char16_t* Sub : InHome)
            AddDefault(H + Sub, PlugClass);
    }
    const std::u16string Root = SlashedFolder(SystemRoot);
    for (const char16_t* Sub : InRoot)
        AddDefault(Root + Sub, PlugClass);
}

void TPluginSearchPathList::AddVSTDefaults()
{
    Clear(0);
    AddDefault(GetRegistryVSTPath(0), 0);
    AddDefault(GetRegistryVSTPath(1), 0);
    AddFoldersOfVariable("LXVST_PATH", 0);
    AddFoldersOfVariable("VST_PATH", 0);
    AddSystemFolders({u".vst", u".lxvst"},
                     {u"usr/local/lib/vst", u"usr/local/lib/lxvst", u"usr/lib/vst", u"usr/lib/lxvst"}, 0);
    if (DirExists(FVNPath))
        AddDefault(FVNPath + u"Plugins/VST/", 0);
}

// Passes class 8, which is stored as 7; that is why clearing 7 removes what an earlier call added.
void TPluginSearchPathList::AddVST3Defaults()
{
    Clear(7);
    AddFoldersOfVariable("VST3_PATH", 8);
    AddSystemFolders({u".vst3"}, {u"usr/local/lib/vst3", u"usr/lib/vst3"}, 8);
}

// Merges the stored records into the list. An entry without a record stays as it is.
void TPluginSearchPathList::LoadFromSystem()
{
    TPluginSearchPathSettings New;
    TOldPluginSearchPathSettings Old;
    TPluginSearchPathSettings* S = &New;
    // A value of another type ends the reading; what was read before it counts.
    try {
        New.ReadSettings();
    } catch (const ERegistryException&) {
    }
    // Also true when the reading failed before its first record. Both settings objects live to the
    // end of the function, so S stays valid for the loop.
    if (New.GetListCount(New.ListName) == 0) {
        S = &Old;
        try {
            Old.ReadSettings();
        } catch (const ERegistryException&) {
        }
    }
    const std::string& L = S->ListName;
    for (int32_t I = 0; I < S->GetListCount(L); ++I) {
        const std::u16string Path = AnsiToUnicode(S->GetAsStringField(L, "path", I));
        const int32_t Class = S->GetAsIntField(L, "plugclass", I);
        const bool Custom = S->GetAsBoolField(L, "custom", I);
        const bool Selected = S->GetAsBoolField(L, "selected", I);
        // The record's path is ignored, so a path stored for another program folder does no harm.
        // If several records have the same native class, the last one decides the tick.
        if (Class == 2 || Class == 3) {
            // The native folders stay the program's own; the user can only switch them.
            if (const int32_t First = FirstIndexOfClass(Class); First >= 0)
                FItems[size_t(First)].IsEnabled = Selected;
            continue;
        }
        if (Path.empty())
            continue; // no folder; as "/" it would send a scan through the whole disk
        TPluginSearchPath P = TPluginSearchPath::Create(Path, Class);
        P.IsEnabled = Selected;
        // A known folder keeps its place and its custom flag, so a record marked custom cannot
        // turn a default folder into a custom one. Its spelling and tick come from the record. Of
        // two records for one folder the later tick wins.
        if (const int32_t Found = IndexOf(Class, Path); Found >= 0) {
            P.IsCustom = FItems[size_t(Found)].IsCustom;
            FItems[size_t(Found)] = P;
        } else {
            P.IsCustom = Custom;
            Add(P);
        }
    }
}

// Returns the entry's index. If the folder is already listed for that class, the existing entry
// stays unchanged, including its tick and custom flag.
int32_t TPluginSearchPathList::Add(const TPluginSearchPath& Item)
{
    if (const int32_t Found = IndexOf(Item.PlugClass, Item.Path); Found >= 0)
        return Found;
    TPluginSearchPath P = Item;
    // The fields are public and may have been set directly, so they are brought to the stored form
    // here; IndexOf above normalises for itself.
    P.SetPath(Item.Path);
    P.SetClass(Item.PlugClass);
    FItems.push_back(P);
    return GetCount() - 1;
}

void TPluginSearchPathList::Remove(int32_t PlugClass, const std::u16string& Path)
{
    if (const int32_t Found = IndexOf(PlugClass, Path); Found >= 0)
        FItems.erase(FItems.begin() + Found);
}

// Works on the normalised class: Clear(4) also removes what was added as class 0.
void TPluginSearchPathList::Clear(int32_t PlugClass)
{
    const int32_t Class = NormalizedSearchPathClass(PlugClass);
    // Runs backwards, so that erasing an entry does not shift those still to be visited.
    for (int32_t I = GetCount() - 1; I >= 0; --I)
        if (FItems[size_t(I)].PlugClass == Class)
            FItems.erase(FItems.begin() + I);
}

int32_t TPluginSearchPathList::IndexOf(int32_t PlugClass, const std::u16string& Path) const
{
    const int32_t Class = NormalizedSearchPathClass(PlugClass);
    const std::u16string Key = SameFolderKey(Path);
    for (int32_t I = 0; I < GetCount(); ++I)
        if (FItems[size_t(I)].PlugClass == Class && SameFolderKey(FItems[size_t(I)].Path) == Key)
            return I;
    return -1;
}

int32_t TPluginSearchPathList::FirstIndexOfClass(int32_t PlugClass) const
{
    const int32_t Class = NormalizedSearchPathClass(PlugClass);
    for (int32_t I = 0; I < GetCount(); ++I)
        if (FItems[size_t(I)].PlugClass == Class)
            return I;
    return -1;
}

// Without a Clock the time comes from timeGetTime. The list is held by reference and must outlive
// this object.
TPluginSearchPathReload::TPluginSearchPathReload(TPluginSearchPathList& List, std::function<DWORD()> Clock)
    : FList(List), FClock(Clock ? std::move(Clock) : std::function<DWORD()>(timeGetTime))
{
}

// With the last reload at 0xFFFFF000 and the clock now at 0x1000, the difference is 0x2000, or
// 8192 ms, so no reload is due yet. FReloaded is needed because the initial 0 in FLastReload would
// otherwise look like a recent reload while the clock is still below 10000.
bool TPluginSearchPathReload::ReloadIfDue()
{
    const DWORD Now = FClock();
    // Unsigned difference: the clock wraps after 49 days.
    if (FReloaded && Now - FLastReload < ReloadIntervalMs)
        return false;
    FReloaded = true;
    FLastReload = Now;
    FList.LoadFromSystem();
    return true;
}
