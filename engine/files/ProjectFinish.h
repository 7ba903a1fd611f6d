#pragma once
// The pass that makes a whole loaded project consistent: the upgrades of older files, derived
// sizes, the initial values, the windows refreshed and editors reopened, damaged clips
// repaired, and the question about missing files.
struct TStateReadContext;

void FinishProjectLoad(TStateReadContext& Context);
