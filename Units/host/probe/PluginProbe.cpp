// The probe program: probes one plugin file in a process of its own and writes the answer to
// descriptor 3, for the scanner that started it. Usage: PluginProbe vst2|vst3 FILE
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "Units/host/ProbeAnswer.h"
#include "Units/host/VST2Probe.h"
#include "Units/host/VST3Probe.h"
#include "platform/win/CodePage.h"

int main(int Argc, char** Argv)
{
    // A plugin's crash ends this process by its signal, which the scanner reports.
    struct sigaction Default {};
    Default.sa_handler = SIG_DFL;
    for (int Signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT})
        sigaction(Signal, &Default, nullptr);
    if (Argc != 3 || (std::strcmp(Argv[1], "vst2") != 0 && std::strcmp(Argv[1], "vst3") != 0))
        return 2;
    const std::u16string File = Utf8ToUtf16(Argv[2]);
    TProbeAnswer Answer;
    const auto Log = [&Answer](const std::u16string& Line) { Answer.Log.push_back(Line); };
    Answer.Ok = std::strcmp(Argv[1], "vst3") == 0 ? ProbeVST3File(File, Answer.Results, Log)
                                                  : ProbeVST2File(File, Answer.Results, Log);
    const std::string Bytes = EncodeProbeAnswer(Answer);
    for (size_t Done = 0; Done < Bytes.size();) {
        const ssize_t N = write(3, Bytes.data() + Done, Bytes.size() - Done);
        if (N <= 0)
            _exit(1);
        Done += size_t(N);
    }
    // Plugins' destructors at exit are not run: the answer is all that counts.
    _exit(0);
}
