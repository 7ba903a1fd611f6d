// VST2 plugins opened through our declarations, each in a child process: Debian's Linux plugins,
// and the in-tree test plugins, whose faults later tests count on.
#include <dlfcn.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "Units/host/tests/ChildProcess.h"
#include "Units/host/tests/plugins/VST2Faults.h"
#include "platform/vst/VST2Intf.h"
#include "platform/win/FloatState.h"
#include "testing/OutsideTools.h"
#include "testing/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The sub-plugin a shell is asked for while its entry point runs.
int32_t WantedShellID = 0;

// Handed to each entry point as the host callback. It gives the VST version as 2400, which stands
// for 2.4, names the sub-plugin wanted from a shell, and answers 0 to other requests.
extern "C" intptr_t TestHost(AEffect*, int32_t Opcode, int32_t, intptr_t, void*, float)
{
    switch (Opcode) {
    case audioMasterVersion: return 2400;
    case audioMasterCurrentId: return WantedShellID;
    default: return 0;
    }
}

// A plugin library loaded and its effect made, in the child; the effect is closed and the
// library unloaded at the end.
class TVST2Plug {
public:
    // RTLD_NOW resolves all symbols at once, so a missing one is reported here and not in the
    // middle of a later call.
    explicit TVST2Plug(const fs::path& File) : Library(dlopen(File.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!Library)
            throw std::runtime_error(std::string("cannot load: ") + dlerror());
        void* Entry = dlsym(Library, "VSTPluginMain");
        // Older plugins export their entry point as "main".
        if (!Entry)
            Entry = dlsym(Library, "main");
        if (!Entry)
            throw std::runtime_error("no entry point");
        // The plugin may already call TestHost from inside this call, so WantedShellID has to be
        // set beforehand.
        Effect = reinterpret_cast<VSTPluginMainProc>(Entry)(&TestHost);
        if (!Effect)
            throw std::runtime_error("no effect");
    }
    // effClose goes only to an effect whose effOpen came back. It has to precede dlclose, since
    // the code it runs lives in the library.
    ~TVST2Plug()
    {
        if (Opened)
            Dispatch(effClose);
        dlclose(Library);
    }
    TVST2Plug(const TVST2Plug&) = delete;
    TVST2Plug& operator=(const TVST2Plug&) = delete;

    intptr_t Dispatch(int32_t Opcode, int32_t Index = 0, intptr_t Value = 0, void* Ptr = nullptr, float Opt = 0)
    {
        return Effect->dispatcher(Effect, Opcode, Index, Value, Ptr, Opt);
    }
    void Open()
    {
        Dispatch(effOpen);
        // Set only after effOpen returns: when a plugin throws from it, no effClose follows.
        Opened = true;
        // Rate and block size are given while the effect is still off, and effMainsChanged then
        // switches it on. The 512 frames announced here are the most Process may be asked for.
        Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        Dispatch(effSetBlockSize, 0, 512);
        Dispatch(effMainsChanged, 0, 1);
    }
    std::string Text(int32_t Opcode, int32_t Index = 0)
    {
        char Buffer[kVstNameBufferSize] = {};
        Dispatch(Opcode, Index, 0, Buffer);
        // The length is bounded by the buffer, in case a plugin fills it without a closing zero.
        return std::string(Buffer, strnlen(Buffer, sizeof Buffer));
    }
    // Frames of stereo through processReplacing: In on both inputs (when there are any).
    std::vector<float> Process(const std::vector<float>& In, int32_t Frames)
    {
        const size_t Count = static_cast<size_t>(Frames);
        std::vector<float> L(In), R(In), OutL(Count), OutR(Count);
        // Shorter input is padded with silence, and longer input is cut to Frames.
        L.resize(Count);
        R.resize(Count);
        // Two pointers each way are all a plugin gets, so Process is for plugins with at most two
        // inputs and two outputs.
        float* Inputs[2] = {L.data(), R.data()};
        float* Outputs[2] = {OutL.data(), OutR.data()};
        Effect->processReplacing(Effect, Inputs, Outputs, Frames);
        // Only the left output is returned.
        return OutL;
    }

    void* Library;
    AEffect* Effect = nullptr;
    bool Opened = false;
};

fs::path TestVST(const std::string& Name) { return fs::path(VN_TEST_VST_PLUGINS) / (Name + ".so"); }

// Converted to unsigned first, so a negative value prints as its two's complement digits without a
// sign.
std::string Hex(int32_t V)
{
    std::ostringstream S;
    S << std::hex << uint32_t(V);
    return S.str();
}

} // namespace

TEST(VST2Plugins, DebiansPluginsOpenAndCloseThroughOurDeclarations)
{
    VN_REQUIRE_FILES("/usr/lib/vst/Kars-vst.so", "/usr/lib/vst/Nekobi-vst.so", "/usr/lib/vst/ProM.vst/ProM.so");
    std::vector<fs::path> Files;
    // Searched recursively because some plugins, such as ProM, sit in a folder of their own.
    for (const auto& Entry : fs::recursive_directory_iterator("/usr/lib/vst"))
        if (Entry.path().extension() == ".so")
            Files.push_back(Entry.path());
    ASSERT_GE(Files.size(), 15u);
    for (const fs::path& File : Files) {
        // One child per file, so a plugin that crashes or hangs fails under its own name and the
        // loop goes on.
        const vntest::TChildEnd End = vntest::RunInChild([&File](int Fd) {
            TVST2Plug P(File);
            // Said before Open, so the magic is still reported if opening brings the child down.
            vntest::ChildSay(Fd, Hex(P.Effect->magic));
            P.Open();
            vntest::ChildSay(Fd, P.Effect->flags & effFlagsIsSynth ? "synth" : "effect");
            vntest::ChildSay(Fd, std::to_string(P.Effect->numOutputs));
        }, 20000);
        const std::string Stem = File.stem().string();
        const bool Synth = Stem.starts_with("Kars") || Stem.starts_with("Nekobi");
        EXPECT_EQ(End.ExitCode, 0) << File << " signal " << End.Signal << (End.TimedOut ? " hung" : "");
        std::istringstream Lines(End.Output);
        // Fields the child never reported stay empty and fail below: atoi gives 0 for an empty
        // string, which is not a positive output count.
        std::string Magic, Kind, Outputs;
        Lines >> Magic >> Kind >> Outputs;
        EXPECT_EQ(Magic, "56737450") << File;
        EXPECT_EQ(Kind, Synth ? "synth" : "effect") << File;
        EXPECT_GT(std::atoi(Outputs.c_str()), 0) << File;
    }
}

TEST(VST2Plugins, TheTestPluginsDoWhatTheySay)
{
    // Set before the children start, as each works on its own copy of the memory.
    WantedShellID = 0x53684232;
    const struct {
        const char* Plugin;
        std::function<void(int)> Body;
        int DeadlineMs;
        std::string Output; // the lines the child reports
        int ExitCode;       // or -1
        int Signal;
        bool TimedOut;
    } Cases[] = {
        {"Effect", [](int Fd) {
             TVST2Plug P(TestVST("Effect"));
             P.Open();
             P.Effect->setParameter(P.Effect, 0, 0.25f);
             // Sample 1 is -2.0, and a gain of 0.25 makes it -0.5.
             vntest::ChildSay(Fd, std::to_string(P.Process({1.0f, -2.0f}, 2)[1]));
             void* Chunk = nullptr;
             const intptr_t Size = P.Dispatch(effGetChunk, 0, 0, &Chunk);
             // Copied at once, because the chunk's memory belongs to the plugin, which may reuse
             // it on later calls.
             const std::vector<char> Saved(static_cast<char*>(Chunk), static_cast<char*>(Chunk) + Size);
             // Moves the gain away from the saved value, so the 0.25 reported below must come from
             // the chunk.
             P.Effect->setParameter(P.Effect, 0, 1.0f);
             P.Dispatch(effSetChunk, 0, intptr_t(Saved.size()), const_cast<char*>(Saved.data()));
             vntest::ChildSay(Fd, std::to_string(P.Effect->getParameter(P.Effect, 0)) + " " + std::to_string(P.Effect->numParams) + " " +
                                      std::to_string(P.Effect->flags & effFlagsProgramChunks));
         }, 20000, "-0.500000\n0.250000 3 32\n", 0, 0, false},
        {"Shell", [](int Fd) {
             TVST2Plug P(TestVST("Shell"));
             P.Open();
             vntest::ChildSay(Fd, std::to_string(P.Dispatch(effGetPlugCategory)) + " " + Hex(P.Effect->uniqueID));
             // The shell hands out one sub-plugin a call. An ID of 0 or an empty name ends the
             // list.
             for (;;) {
                 char Name[kVstNameBufferSize] = {};
                 const intptr_t ID = P.Dispatch(effShellGetNextPlugin, 0, 0, Name);
                 if (ID == 0 || !Name[0])
                     break;
                 vntest::ChildSay(Fd, Hex(int32_t(ID)) + " " + Name);
             }
         }, 20000, "10 53684232\n53684131 Shell Alpha\n53684232 Shell Beta\n53684333 Shell Gamma\n", 0, 0, false},
        {"ThrowOnOpen", [](int Fd) {
             TVST2Plug P(TestVST("ThrowOnOpen"));
             try {
                 // Calls effOpen directly, as the case is about the exception crossing from the
                 // plugin into the caller's catch.
                 P.Dispatch(effOpen);
             } catch (const std::exception& E) {
                 vntest::ChildSay(Fd, std::string("caught ") + E.what());
             }
         }, 20000, "caught refuses to open\n", 0, 0, false},
        {"WrongMagic", [](int Fd) {
             TVST2Plug P(TestVST("WrongMagic"));
             // The same four bytes as the right magic, 56737450, in reverse order.
             vntest::ChildSay(Fd, Hex(P.Effect->magic));
         }, 20000, "50747356\n", 0, 0, false},
        {"CrashOnLoad", [](int) { TVST2Plug P(TestVST("CrashOnLoad")); }, 20000, "", -1, SIGSEGV, false},
        {"HangOnLoad", [](int) { TVST2Plug P(TestVST("HangOnLoad")); }, 2000, "", -1, 0, true},
        {"Faults passing", [](int Fd) {
             TVST2Plug P(TestVST("Faults"));
             P.Open();
             vntest::ChildSay(Fd, std::to_string(P.Process({0.5f}, 1)[0]));
         }, 20000, "0.500000\n", 0, 0, false},
        {"Faults crashing", [](int Fd) {
             TVST2Plug P(TestVST("Faults"));
             P.Open();
             P.Effect->setParameter(P.Effect, 0, FaultParam(FaultCrash));
             // Shows that the child got as far as processing. "processed" must not appear, or the
             // fault did not strike.
             vntest::ChildSay(Fd, "processing");
             P.Process({0.5f}, 1);
             vntest::ChildSay(Fd, "processed");
         }, 20000, "processing\n", -1, SIGSEGV, false},
        {"Faults hanging", [](int Fd) {
             TVST2Plug P(TestVST("Faults"));
             P.Open();
             // The hang is expected to use up its whole deadline, hence 2 seconds where most cases
             // allow 20.
             P.Effect->setParameter(P.Effect, 0, FaultParam(FaultHang));
             vntest::ChildSay(Fd, "processing");
             P.Process({0.5f}, 1);
             vntest::ChildSay(Fd, "processed");
         }, 2000, "processing\n", -1, 0, true},
        {"Faults sleeping", [](int Fd) {
             TVST2Plug P(TestVST("Faults"));
             P.Open();
             P.Effect->setParameter(P.Effect, 0, FaultParam(FaultSleep));
             // Parameter 1 sets how long the block sleeps: 0.3 stands for at least 300 ms,
             // measured with a clock that cannot be set back.
             P.Effect->setParameter(P.Effect, 1, 0.3f);
             const auto Start = std::chrono::steady_clock::now();
             P.Process({0.5f}, 1);
             const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count();
             vntest::ChildSay(Fd, Ms >= 300 ? "slept" : "returned after " + std::to_string(Ms) + " ms");
         }, 20000, "slept\n", 0, 0, false},
    };
    for (const auto& C : Cases) {
        // The same four results are checked for every case. A child that a signal or the deadline
        // ended has exit code -1, and Signal stays 0 for one that timed out.
        const vntest::TChildEnd End = vntest::RunInChild(C.Body, C.DeadlineMs);
        EXPECT_EQ(End.Output, C.Output) << C.Plugin;
        EXPECT_EQ(End.ExitCode, C.ExitCode) << C.Plugin;
        EXPECT_EQ(End.Signal, C.Signal) << C.Plugin;
        EXPECT_EQ(End.TimedOut, C.TimedOut) << C.Plugin;
    }
}

TEST(VST2Plugins, TheSynthPlaysA440HzSinePerNote69)
{
    VN_REQUIRE_TOOLS("python3-numpy");
    vntest::TTempFolder Temp;
    const fs::path Samples = fs::path(Temp.Folder) / "note69.f32";
    constexpr int32_t Frames = 44100;
    const vntest::TChildEnd End = vntest::RunInChild([&Samples](int Fd) {
        TVST2Plug P(TestVST("Synth"));
        P.Open();
        vntest::ChildSay(Fd, std::to_string(P.Effect->flags & effFlagsIsSynth));
        VstMidiEvent Note{};
        Note.type = kVstMidiType;
        Note.byteSize = sizeof Note;
        // Status 0x90 is a note-on for the first MIDI channel. The cast is there because midiData
        // holds plain chars and 0x90 does not fit a signed one.
        Note.midiData[0] = char(0x90);
        Note.midiData[1] = 69;
        Note.midiData[2] = 100;
        VstEvents Events{};
        Events.numEvents = 1;
        Events.events[0] = reinterpret_cast<VstEvent*>(&Note);
        // Sent before the first block with a frame offset of zero, so the note sounds from the
        // very first sample.
        P.Dispatch(effProcessEvents, 0, 0, &Events);
        std::vector<float> All;
        // 86 full blocks make 44032 frames, and the last block brings the remaining 68.
        for (int32_t Done = 0; Done < Frames; Done += 512) {
            const std::vector<float> Block = P.Process({}, std::min(512, Frames - Done));
            All.insert(All.end(), Block.begin(), Block.end());
        }
        // The samples go through a file, leaving the child's output for the reported lines. The
        // unnamed stream closes, and so flushes, at the end of this statement.
        std::ofstream(Samples, std::ios::binary).write(reinterpret_cast<const char*>(All.data()), std::streamsize(All.size() * sizeof(float)));
    }, 20000);
    ASSERT_EQ(End.ExitCode, 0) << End.Output;
    EXPECT_EQ(End.Output, "256\n");
    // The strongest bin of a Hann-windowed spectrum, refined by the neighbours' parabola.
    const std::string Script =
        "import numpy as n\n"
        "x = n.fromfile('" + Samples.string() + "', dtype=n.float32)\n"
        "s = n.abs(n.fft.rfft(x * n.hanning(len(x))))\n"
        "k = int(n.argmax(s)); a, b, c = n.log(s[k-1:k+2])\n"
        "print('%.2f %.3f' % ((k + 0.5 * (a - c) / (a - 2 * b + c)) * 44100 / len(x), n.abs(x).max()))\n";
    // The script stands in double quotes for the shell, so inside it only single quotes may be
    // used.
    std::istringstream Answer(vntest::ToolOutput("/usr/bin/python3 -c \"" + Script + "\""));
    double Frequency = 0, Peak = 0;
    ASSERT_TRUE(Answer >> Frequency >> Peak);
    // One second of sound gives bins 1 Hz apart. A tolerance of 0.1 Hz is finer than that, which
    // is why the peak is refined between bins.
    EXPECT_NEAR(Frequency, 440.0, 0.1);
    EXPECT_NEAR(Peak, 0.5, 0.001);
}

TEST(VST2Plugins, TheFloatStatePluginChangesMXCSRAndTheX87Word)
{
    const vntest::TChildEnd End = vntest::RunInChild([](int Fd) {
        const auto Words = [] {
            uint32_t Mxcsr = 0;
            uint16_t Control = 0;
            asm volatile("stmxcsr %0" : "=m"(Mxcsr));
            asm volatile("fnstcw %0" : "=m"(Control));
            // The masks keep the control bits only. The low six bits of MXCSR are sticky exception
            // flags that ordinary arithmetic sets, and they would spoil the comparison.
            return Hex(int32_t(Mxcsr & 0xFFC0)) + " " + Hex(Control & 0x0F3F);
        };
        const std::string Before = Words();
        {
            // Declared before the plugin, so it is destroyed after it and restores the state once
            // closing and unloading are done too.
            TKeepFloatState Keep;
            TVST2Plug P(TestVST("FloatChanger"));
            P.Open();
            vntest::ChildSay(Fd, Words());
        }
        vntest::ChildSay(Fd, Words() == Before ? "restored" : "kept " + Words());
    }, 20000);
    EXPECT_EQ(End.ExitCode, 0);
    // ff80 is flush-to-zero, rounding towards zero and all exceptions masked. c3f is the x87
    // counterpart: rounding towards zero, single precision, all exceptions masked.
    EXPECT_EQ(End.Output, "ff80 c3f\nrestored\n");
}
