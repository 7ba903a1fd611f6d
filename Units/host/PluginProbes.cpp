/*
 * Answers what a plugin file holds, either from its ELF header alone or by running the probe
 * program. Both public scans go through ProbeFile and differ only in the format passed. Without
 * soVerify one guessed result is added; with it, the file must pass the bitness and export checks
 * before a process is started.
 */
#include "Units/host/PluginProbes.h"

#include <exception>

#include "Units/base/x32x64.h"
#include "Units/host/ProbeProcess.h"
#include "platform/win/CodePage.h"

namespace {

bool ProbeFile(TProbeFormat Format, const std::u16string& FileName, std::vector<TPluginScanResult>& Results,
           TScanOptions Options, const std::u16string& ProgramFolder, const TProbeLogEvent& OnLog)
{
    const int32_t Bits = GetELFMachineBits(FileName);
    if (!(Options & soVerify)) {
        TPluginScanResult R;
        // 2 stands for a 64-bit file, and another value is recorded as 32-bit. VST3 is entered as
        // class 8 and VST2 as 0, whatever the plugin really is.
        R.Init(FileName, Bits == 2, Format == pfVST3 ? 8 : 0);
        Results.push_back(std::move(R));
        return true;
    }
    if (!IsProcessBitness(Bits))
        return false;
    if (Format == pfVST2 && !IsELFExported(FileName, {"main", "vstpluginmain"}))
        return false;
    return RunProbeProgram(ProbeProgramPath(ProgramFolder), Format, FileName, Results, OnLog);
}

} // namespace

void LogProbeException(const TProbeLogEvent& OnLog)
{
    if (!OnLog)
        return;
    try {
        // Rethrows the exception being handled to learn its type; outside a catch block this would
        // end the process.
        throw;
    } catch (const std::exception& E) {
        OnLog(ProbeExceptionPrefix + Utf8ToUtf16(E.what()));
    } catch (...) {
        OnLog(ProbeExceptionPrefix + std::u16string(u"unknown exception"));
    }
}

bool IsProcessBitness(int32_t ELFBits) { return ELFBits == (sizeof(void*) == 8 ? 2 : 1); }

bool ScanPlugin_VST(const std::u16string& FileName, std::vector<TPluginScanResult>& Results, TScanOptions Options,
                    const std::u16string& ProgramFolder, const TProbeLogEvent& OnLog)
{
    return ProbeFile(pfVST2, FileName, Results, Options, ProgramFolder, OnLog);
}

bool ScanPlugin_VST3(const std::u16string& FileName, std::vector<TPluginScanResult>& Results, TScanOptions Options,
                     const std::u16string& ProgramFolder, const TProbeLogEvent& OnLog)
{
    return ProbeFile(pfVST3, FileName, Results, Options, ProgramFolder, OnLog);
}
