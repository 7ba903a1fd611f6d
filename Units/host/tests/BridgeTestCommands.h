#pragma once
// Commands the bridge tests and their peer program (tests/programs/BridgePeer.cpp) send each
// other, above the transport's own.
#include <cstdint>

namespace vntest {
// Params[1] := Params[0] * 2 and "!" appended to the text: what the handler left comes back.
constexpr uint32_t cmdEcho = 0x1000;
// The peer calls back with cmdCallBack (Params[0] depth, Params[1] 1: bmfGUIThread, Params[2]
// token) and answers with the callback's Params[3].
constexpr uint32_t cmdCallMeBack = 0x1001;
// The tests' side: Params[3] := Params[2] + 1, after calling the peer again when depth > 0.
constexpr uint32_t cmdCallBack = 0x1002;
// The peer prints "note Params[0]".
constexpr uint32_t cmdNote = 0x1003;
// The tests' handler throws.
constexpr uint32_t cmdThrow = 0x1004;
// Block size of the peer's data share 3 at start.
constexpr int64_t PeerDataShareSize = 64;
} // namespace vntest
