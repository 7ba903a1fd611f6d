#pragma once
// A scan tree for verifying scans: the probe program and the built test plugins linked into it.
#include <initializer_list>
#include <string>

#include "Units/host/ProbeProcess.h"
#include "Units/host/tests/PluginScanTree.h"

namespace scan_tree {

// The probe program and the test plugins, linked into the tree where a verifying scan finds them.
inline void LayVerifyingTree(const TScanTree& T, std::initializer_list<const char*> VST2Plugins)
{
    T.Link("System/Tools/Bridge/64bit/PluginProbe", Utf16ToUtf8(ProbeProgramPath(Utf8ToUtf16(VN_PROGRAM_FOLDER))));
    for (const char* Name : VST2Plugins)
        T.Link(std::string("Plugins/VST/Fakes/") + Name + ".so", std::string(VN_TEST_VST_PLUGINS) + Name + ".so");
}

} // namespace scan_tree
