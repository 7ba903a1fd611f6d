#pragma once
// Initialises Google Benchmark with the cases taking turns, so that a busy machine's slow spells
// fall on each side alike.
#include <benchmark/benchmark.h>

#include <vector>

inline void InitializeInterleaved(int argc, char** argv)
{
    static char Interleave[] = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> Args(argv, argv + argc);
    Args.insert(Args.begin() + 1, Interleave);
    int ArgCount = int(Args.size());
    benchmark::Initialize(&ArgCount, Args.data());
}
