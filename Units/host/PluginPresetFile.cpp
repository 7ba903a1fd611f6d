/*
 * Builds a plugin's preset in memory, as bytes the caller saves. A native plugin is named
 * directly; another one is opened through the wrapper, whose state data carries the real class,
 * IDs and file path. Both ways end in one plugin state written to a stream and copied out.
 */
#include "Units/host/PluginPresetFile.h"

#include "engine/files/frame/PluginStateFile.h"
#include "platform/vcl/Classes.h"
#include "platform/vst/ClassID.h"
#include "platform/win/CodePage.h"

namespace {

std::vector<uint8_t> StreamBytes(TMemoryStream& S)
{
    const auto* P = static_cast<const uint8_t*>(S.Memory());
    return {P, P + S.GetSize()};
}

std::vector<uint8_t> WrapperState(const TPluginScanResult& Result)
{
    TPluginIdentity Identity;
    Identity.PluginClass = Result.PlugClass;
    Identity.UniqueID = Result.Magic;
    const TUIDValue ClassID = GUIDToTUID(Result.GUID);
    for (size_t I = 0; I < ClassID.size(); ++I)
        Identity.ClassID[I] = uint8_t(ClassID[I]);
    Identity.Name = UnicodeToAnsi(Result.Name);
    // Of the files a result may hold, one goes into the state: class 0 with srf64Bit asks for the
    // 64-bit VST2 path.
    Identity.FileName = UnicodeToAnsi(Result.ReadPluginFilename(Result.PlugClass, Result.Has(srf64Bit)));
    Identity.Combined = Result.Has(srfIsCombined);
    TMemoryStream S;
    WriteWrapperStateChunks(S, Identity, Result.Has(srf64Bit), Result.Has(srfWasVerified),
                            UnicodeToAnsi(Result.VendorName), nullptr);
    return StreamBytes(S);
}

} // namespace

std::vector<uint8_t> BuildPluginPreset(const TPluginScanResult& Result, bool AsGenerator)
{
    const std::string Name = UnicodeToAnsi(Result.Name);
    TPluginDescription Plugin;
    Plugin.DisplayName = Name;
    Plugin.Generator = AsGenerator;
    if (IsNativeClass(Result.PlugClass)) {
        Plugin.PluginName = Name;
        Plugin.PluginClass = Result.PlugClass;
    } else {
        // The wrapper hosts the plugin, as a native effect or generator by the category.
        Plugin.PluginName = WrapperPluginName;
        // This is the wrapper's own class. A VST3 effect stored among the effects gets 2 here,
        // while its 7 stays in the state data.
        Plugin.PluginClass = AsGenerator ? 3 : 2;
        Plugin.StateData = WrapperState(Result);
    }
    TMemoryStream S;
    WritePluginStateFile(S, sfPlugin, Plugin);
    return StreamBytes(S);
}
