#pragma once
// Where a mono signal's sound jumps up: the blocks of OnsetBlock frames from From, before Until,
// with four times the energy of the block before and above a floor; frames counted from From.
// The first block counts against silence when FirstCounts, else only as the one before.
#include <algorithm>
#include <cstddef>
#include <vector>

constexpr size_t OnsetBlock = 512;

inline std::vector<size_t> SoundOnsets(const std::vector<float>& X, size_t From, size_t Until, bool FirstCounts)
{
    std::vector<size_t> Found;
    double Before = FirstCounts ? 0 : -1;
    for (size_t At = From; At + OnsetBlock <= std::min(X.size(), Until); At += OnsetBlock) {
        double Energy = 0;
        for (size_t I = At; I < At + OnsetBlock; ++I)
            Energy += double(X[I]) * X[I];
        if (Before >= 0 && Energy > 4 * Before && Energy > 1e-2)
            Found.push_back(At - From);
        Before = Energy;
    }
    return Found;
}
