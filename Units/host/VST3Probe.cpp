/*
 * Loads a plugin library, walks the classes its factory offers and adds one scan result for each
 * audio effect class. ProbeVST3File first compares the file's bitness with the process, so an
 * unsuitable library is turned down before it is loaded. Small owner objects hold the module and
 * the factory interfaces, which makes every way out, an exception included, release the factories
 * before the module is left and closed. The order in which those objects are declared is what
 * guarantees this.
 */
#include "Units/host/VST3Probe.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Units/base/DllHooks.h"
#include "Units/base/x32x64.h"
#include "Units/host/VST3ModuleEntry.h"
#include "platform/vst/ClassID.h"
#include "platform/vst/VST3Intf.h"
#include "platform/win/CodePage.h"
#include "platform/win/FloatState.h"

namespace {

// A fixed-size text field of a class record, which need not end in a zero.
std::string ClassInfoText(const char* Field, size_t Size) { return std::string(Field, strnlen(Field, Size)); }

bool HasInstrumentSubCategory(std::string SubCategories)
{
    // Lowered first so that "Fx|Instrument" and "INSTRUMENT" both match. The unsigned char
    // matters: tolower is undefined for negative values, which a plain char above 127 may have.
    std::transform(SubCategories.begin(), SubCategories.end(), SubCategories.begin(),
                   [](unsigned char C) { return char(std::tolower(C)); });
    return SubCategories.find("instrument") != std::string::npos;
}

// The module from ModuleEntry to ModuleExit and dlclose, whichever way the probe leaves.
class TVST3ProbeModule {
public:
    ~TVST3ProbeModule()
    {
        // Without a handle there is nothing to leave or close.
        if (!Handle)
            return;
        if (auto Exit = reinterpret_cast<ModuleExitProc>(Symbol(kModuleExitName)))
            Exit();
        dlclose(Handle);
    }
    TVST3ProbeModule() = default;
    // A copy would run the exit function and dlclose a second time for the same handle.
    TVST3ProbeModule(const TVST3ProbeModule&) = delete;
    TVST3ProbeModule& operator=(const TVST3ProbeModule&) = delete;

    bool Enter(const std::u16string& FileName)
    {
        std::string Unused;
        return EnterVST3Module(FileName, Handle, Unused) == TVST3ModuleEntry::Entered;
    }
    void* Symbol(const char* Name) const { return dlsym(Handle, Name); }

private:
    void* Handle = nullptr;
};

// Owns one reference and gives it back at the end of the scope; a null Object is allowed.
template <class T> struct TFactoryReleaser {
    T* Object = nullptr;
    ~TFactoryReleaser()
    {
        if (Object)
            Object->release();
    }
};

} // namespace

bool ProbeVST3File(const std::u16string& FileName, std::vector<TPluginScanResult>& Results, const TProbeLogEvent& OnLog)
{
    const int32_t Bits = GetELFMachineBits(FileName);
    if (!IsProcessBitness(Bits))
        return false;
    // Declared outside the try block, so it outlives the module and also covers what the plugin
    // does while unloading.
    TKeepFloatState KeepFloat;
    try {
        SuppressErrorDialogs(false);
        // Has to stay ahead of the factories: locals are destroyed in reverse order, and releasing
        // a factory after dlclose would call code that is no longer mapped.
        TVST3ProbeModule Module;
        if (!Module.Enter(FileName))
            return false;
        const auto GetFactory = reinterpret_cast<GetFactoryProc>(Module.Symbol(kGetPluginFactoryName));
        TFactoryReleaser<IPluginFactory> Factory{GetFactory ? GetFactory() : nullptr};
        if (!Factory.Object)
            return false;
        // The second interface is optional; without it the classes are still listed, all with
        // PlugClass 7.
        TFactoryReleaser<IPluginFactory2> Factory2;
        void* Asked = nullptr;
        if (Factory.Object->queryInterface(GUIDToTUID(IID_IPluginFactory2).data(), &Asked) == kResultOk)
            Factory2.Object = static_cast<IPluginFactory2*>(Asked);
        PFactoryInfo FactoryInfo{};
        Factory.Object->getFactoryInfo(&FactoryInfo);
        const size_t First = Results.size();
        const int32_t Count = Factory.Object->countClasses();
        for (int32_t I = 0; I < Count; ++I) {
            PClassInfo Info{};
            if (Factory.Object->getClassInfo(I, &Info) != kResultOk)
                continue;
            const std::string Category = ClassInfoText(Info.category, sizeof Info.category);
            if (Category != kVstAudioEffectClass)
                continue;
            TPluginScanResult R;
            R.Init(FileName, Bits == 2, 8);
            R.Name = Utf8ToUtf16(ClassInfoText(Info.name, sizeof Info.name));
            R.GUID = TUIDToGUID(Info.cid);
            R.PlugClass = 7;
            PClassInfo2 Info2{};
            // The extended record is used only if it names the same category as the plain one for
            // this index. Sub-categories with "instrument" in them then raise PlugClass from 7 to
            // 8.
            if (Factory2.Object && Factory2.Object->getClassInfo2(I, &Info2) == kResultOk &&
                ClassInfoText(Info2.category, sizeof Info2.category) == Category &&
                HasInstrumentSubCategory(ClassInfoText(Info2.subCategories, sizeof Info2.subCategories)))
                R.PlugClass = 8;
            R.Flags |= srfWasVerified;
            Results.push_back(std::move(R));
        }
        // Results may already hold entries from earlier files, so only growth since First counts
        // as success.
        return Results.size() > First;
    } catch (...) {
        LogProbeException(OnLog);
    }
    return false;
}
