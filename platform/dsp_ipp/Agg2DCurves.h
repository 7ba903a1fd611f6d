#pragma once
// The curves of a path as lines. Each curve is cut into as many equal steps as keep it within the
// tolerance of its chords (by the bound on its second differences) and walked by forward
// differences: a control outline's many small corners cost a few additions a point, where
// AGG's recursive subdivision spends hundreds of instructions on each.
#include <agg_path_storage.h>

// Flat := Path with every quadric and cubic curve made lines that stay within Tolerance of it.
void FlattenCurves(const agg::path_storage& Path, double Tolerance, agg::path_storage& Flat);
