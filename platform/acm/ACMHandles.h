#pragma once
// The compression manager's handles, for headers that pass one along without calling it.
struct TACMDriver;
struct TACMDriverOpen;
struct TACMStream;
using HACMDRIVERID = const TACMDriver*;
using HACMDRIVER = TACMDriverOpen*;
using HACMSTREAM = TACMStream*;
