/*
 * Loads a VST2 library into this process, creates its effect with ScanHostCallback as the host and
 * turns its answers into scan results. Exports and bitness are checked before dlopen, since
 * loading can already run the library's own code. An effect that passes the magic check is opened,
 * questioned and closed before the library is unloaded. A shell adds one result for each
 * sub-plugin it names, any other plugin a single one.
 */
#include "Units/host/VST2Probe.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>

#include "Units/base/DllHooks.h"
#include "Units/base/x32x64.h"
#include "Units/host/ScanHostCallback.h"
#include "Units/host/VST2CategoryText.h"
#include "platform/vst/VST2Intf.h"
#include "platform/win/CodePage.h"
#include "platform/win/FloatState.h"

namespace {

struct TProbedLibraryCloser {
    void operator()(void* Library) const { dlclose(Library); }
};
using TProbedLibrary = std::unique_ptr<void, TProbedLibraryCloser>;

// Plugins are asked into 65-character buffers, but some write past them: the buffer is larger
// and zeroed, the answer cut at 64 characters.
std::string AskVST2Text(AEffect* Effect, int32_t Opcode, intptr_t& Answer)
{
    char Buffer[256] = {};
    // The shell loop needs the return value and the text from the same call, since the next call
    // asks for the next sub-plugin.
    Answer = Effect->dispatcher(Effect, Opcode, 0, 0, Buffer, 0);
    return std::string(Buffer, strnlen(Buffer, 64));
}

} // namespace

bool ProbeVST2File(const std::u16string& FileName, std::vector<TPluginScanResult>& Results, const TProbeLogEvent& OnLog)
{
    const int32_t Bits = GetELFMachineBits(FileName);
    if (!IsELFExported(FileName, {"main", "vstpluginmain"}) || !IsProcessBitness(Bits))
        return false;
    // Locals are destroyed in reverse order: the library is closed first, while KeepFloat still
    // exists.
    TKeepFloatState KeepFloat;
    TProbedLibrary Library;
    AEffect* Effect = nullptr;
    try {
        SuppressErrorDialogs(false);
        // RTLD_NOW makes unresolved functions fail here and not in the middle of the probe;
        // RTLD_LOCAL keeps the plugin's symbols out of the lookup for libraries loaded later.
        Library.reset(dlopen(Utf16ToUtf8(FileName).c_str(), RTLD_NOW | RTLD_LOCAL));
        if (!Library)
            return false;
        void* Entry = dlsym(Library.get(), "VSTPluginMain");
        if (!Entry)
            Entry = dlsym(Library.get(), "main");
        if (!Entry)
            return false;
        Effect = reinterpret_cast<VSTPluginMainProc>(Entry)(&ScanHostCallback);
        if (!Effect || Effect->magic != kEffectMagic)
            return false;
        Effect->dispatcher(Effect, effOpen, 0, 0, nullptr, 0);
        TPluginScanResult R;
        R.Init(FileName, Bits == 2, 0);
        const bool IsSynth = Effect->flags & effFlagsIsSynth;
        if (IsSynth)
            R.PlugClass = 4;
        const intptr_t Category = Effect->dispatcher(Effect, effGetPlugCategory, 0, 0, nullptr, 0);
        R.Category = VST2CategoryText(int32_t(Category), IsSynth);
        R.NumInputs = int8_t(Effect->numInputs);
        R.NumOutputs = int8_t(Effect->numOutputs);
        intptr_t Answer = 0;
        R.VendorName = Utf8ToUtf16(AskVST2Text(Effect, effGetVendorString, Answer));
        R.Flags |= srfWasVerified;
        // Results may already hold entries from the caller; only those added here count for the
        // return value, so a shell that names nothing gives false.
        const size_t First = Results.size();
        if (Category == kPlugCategShell) {
            for (;;) {
                const std::string Name = AskVST2Text(Effect, effShellGetNextPlugin, Answer);
                if (Answer == 0 || Name.empty())
                    break;
                TPluginScanResult Sub = R;
                Sub.Name = Utf8ToUtf16(Name);
                Sub.Magic = int32_t(Answer);
                Results.push_back(std::move(Sub));
            }
        } else {
            Results.push_back(std::move(R));
        }
        AEffect* Closing = Effect;
        // Cleared before effClose: if that call throws, the cleanup below must not close the
        // effect a second time.
        Effect = nullptr;
        Closing->dispatcher(Closing, effClose, 0, 0, nullptr, 0);
        return Results.size() > First;
    } catch (...) {
        LogProbeException(OnLog);
    }
    // The plugin's own objects go with its effect, before its code is unloaded.
    if (Effect) {
        try {
            Effect->dispatcher(Effect, effClose, 0, 0, nullptr, 0);
        } catch (...) {
        }
    }
    return false;
}
