// The in-tree VST3 bundles, loaded through our declarations as a host loads a module.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Units/base/x32x64.h"
#include "Units/host/tests/plugins/VST3Module.h"
#include "platform/vst/VST3Intf.h"
#include "platform/win/CodePage.h"

namespace {

// The name is joined straight onto the folder, so the folder text must end in a separator.
std::u16string Bundle(const std::string& Name) { return Utf8ToUtf16(VN_TEST_VST3_PLUGINS + Name + ".vst3"); }

// Keeps a bundle's library open for one scope. It calls neither the module's entry nor its exit
// function; a test does that itself, after checking Handle, because a failed dlopen leaves it null
// without throwing.
class TModule {
public:
    // RTLD_LOCAL keeps the library's symbols out of the global scope, since the bundles export the
    // same names.
    explicit TModule(const std::u16string& Bundle) : Handle(dlopen(Utf16ToUtf8(VST3BundleLibrary(Bundle)).c_str(), RTLD_NOW | RTLD_LOCAL)) {}
    ~TModule()
    {
        // Function and interface pointers taken from the module may be dead after this, so a
        // factory must be released before the TModule goes.
        if (Handle)
            dlclose(Handle);
    }
    TModule(const TModule&) = delete;
    TModule& operator=(const TModule&) = delete;

    // dlsym gives null for a name the library lacks, and the tests call the result directly, so
    // Name must be an exported one.
    template <typename T>
    T Proc(const char* Name) const { return reinterpret_cast<T>(dlsym(Handle, Name)); }
    int32_t Count(const char* Name) const { return Proc<TestModuleCountProc>(Name)(); }

    void* Handle;
};

// Holds copies of the texts, not pointers into the module, and compares member by member, so whole
// class lists can be checked with EXPECT_EQ.
struct TListed {
    std::string Category, Name, SubCategories;
    TGUID ID;
    bool operator==(const TListed& O) const = default;
};

// The classes through both factory versions: the first's category and name must agree with
// the second's.
std::vector<TListed> ListClasses(IPluginFactory* Factory)
{
    std::vector<TListed> Listed;
    IPluginFactory2* Factory2 = nullptr;
    const TUIDValue IID = GUIDToTUID(IID_IPluginFactory2);
    // An empty list is returned when the second version is not offered; it fails the caller's
    // comparison, as no expected list is empty.
    if (Factory->queryInterface(IID.data(), reinterpret_cast<void**>(&Factory2)) != kResultOk || !Factory2)
        return Listed;
    for (int32_t I = 0; I < Factory->countClasses(); ++I) {
        PClassInfo Info;
        PClassInfo2 Info2;
        // A class that either version cannot describe is left out, which shows up as a list that
        // is too short.
        if (Factory->getClassInfo(I, &Info) != kResultOk || Factory2->getClassInfo2(I, &Info2) != kResultOk)
            continue;
        EXPECT_STREQ(Info.category, Info2.category);
        EXPECT_STREQ(Info.name, Info2.name);
        EXPECT_EQ(std::memcmp(Info.cid, Info2.cid, sizeof(TUID)), 0);
        Listed.push_back({Info2.category, Info2.name, Info2.subCategories, TUIDToGUID(Info2.cid)});
    }
    // Valid indices end at one less than the count, so the count itself is the first that must be
    // refused.
    PClassInfo Past;
    EXPECT_EQ(Factory->getClassInfo(Factory->countClasses(), &Past), kInvalidArgument);
    // Gives back the reference queryInterface added; the caller keeps its own on Factory.
    Factory2->release();
    return Listed;
}

TListed Listed(const TTestClass& C) { return {C.Category, C.Name, C.SubCategories, C.ID}; }

} // namespace

TEST(VST3Modules, FactoriesListTheirClassesWithCategoriesAndSubCategories)
{
    // The vectors are compared in order, so each bundle must list its classes in just this
    // sequence.
    const struct {
        const char* Bundle;
        std::vector<TListed> Classes;
    } Cases[] = {
        {"Classes", {Listed(FxClass), Listed(InstrumentClass), Listed(ControllerClass)}},
        {"ControllerOnly", {Listed(ControllerClass)}},
    };
    for (const auto& C : Cases) {
        // Both checks take the bundle's path and come before loading, so a missing export is
        // reported by name before the calls below rely on it.
        EXPECT_EQ(GetELFMachineBits(Bundle(C.Bundle)), 2) << C.Bundle;
        EXPECT_TRUE(IsELFExported(Bundle(C.Bundle), {kGetPluginFactoryName, kModuleEntryName, kModuleExitName})) << C.Bundle;
        TModule M(Bundle(C.Bundle));
        ASSERT_NE(M.Handle, nullptr) << C.Bundle << ": " << dlerror();
        // The entry function comes before the factory is asked for, and the exit function only
        // after the factory is released.
        ASSERT_TRUE(M.Proc<ModuleEntryProc>(kModuleEntryName)(M.Handle));
        IPluginFactory* Factory = M.Proc<GetFactoryProc>(kGetPluginFactoryName)();
        ASSERT_NE(Factory, nullptr);
        PFactoryInfo Info;
        EXPECT_EQ(Factory->getFactoryInfo(&Info), kResultOk);
        EXPECT_STREQ(Info.vendor, "Testbench");
        EXPECT_EQ(ListClasses(Factory), C.Classes) << C.Bundle;
        // Not null to begin with, so that the refusal is seen to clear it.
        void* Nothing = &Info;
        const TUIDValue Unknown = GUIDToTUID(TGUID{1, 2, 3, {4}});
        EXPECT_EQ(Factory->queryInterface(Unknown.data(), &Nothing), kNoInterface);
        EXPECT_EQ(Nothing, nullptr);
        Factory->release();
        EXPECT_TRUE(M.Proc<ModuleExitProc>(kModuleExitName)());
    }
}

TEST(VST3Modules, ModuleEntryAndExitAreCounted)
{
    TModule M(Bundle("Classes"));
    ASSERT_NE(M.Handle, nullptr) << dlerror();
    // Starting values are read instead of assuming zero: dlclose need not unload a library, so the
    // counters may carry over from an earlier test in this process. Only the differences are
    // checked.
    const int32_t Entries = M.Count(kTestModuleEntryCountName), Exits = M.Count(kTestModuleExitCountName);
    ASSERT_TRUE(M.Proc<ModuleEntryProc>(kModuleEntryName)(M.Handle));
    EXPECT_EQ(M.Count(kTestModuleEntryCountName), Entries + 1);
    EXPECT_EQ(M.Count(kTestModuleExitCountName), Exits);
    ASSERT_TRUE(M.Proc<ModuleExitProc>(kModuleExitName)());
    EXPECT_EQ(M.Count(kTestModuleEntryCountName), Entries + 1);
    EXPECT_EQ(M.Count(kTestModuleExitCountName), Exits + 1);
}
