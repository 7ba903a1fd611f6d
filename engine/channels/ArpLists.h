#pragma once
// The lists of a colour group that the audio thread fills: the voices held and the arpeggio
// cycle. Each keeps its usual room inside itself, so that a channel (sixteen groups) is made
// with one allocation instead of two per group.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Units/host/BrivoPlugIntf.h"

inline constexpr int32_t MaxHeldVoices = 132;  // one per note

class TArpVoice;

// At most MaxHeldVoices voices, in order; never allocates.
class THeldVoiceList {
public:
    using iterator = TArpVoice**;
    using const_iterator = TArpVoice* const*;

    size_t size() const { return FCount; }
    static constexpr size_t capacity() { return MaxHeldVoices; }
    bool empty() const { return FCount == 0; }
    void clear() { FCount = 0; }
    iterator begin() { return FItems.data(); }
    iterator end() { return FItems.data() + FCount; }
    const_iterator begin() const { return FItems.data(); }
    const_iterator end() const { return FItems.data() + FCount; }
    TArpVoice* operator[](size_t I) const { return FItems[I]; }
    TArpVoice* back() const { return FItems[FCount - 1]; }
    // The callers check the room first.
    void push_back(TArpVoice* V) { FItems[FCount++] = V; }
    void insert(iterator At, TArpVoice* V)
    {
        std::copy_backward(At, end(), end() + 1);
        *At = V;
        ++FCount;
    }
    void erase(iterator At)
    {
        std::copy(At + 1, end(), At);
        --FCount;
    }

private:
    std::array<TArpVoice*, MaxHeldVoices> FItems; // the first FCount are set
    size_t FCount = 0;
};

// One arpeggio cycle. Room for a cycle over the held notes is inside; wider settings move it to
// the heap, on the GUI thread.
class TArpSteps {
public:
    size_t size() const { return FCount; }
    size_t capacity() const { return FWide.empty() ? FInline.size() : FWide.size(); }
    bool empty() const { return FCount == 0; }
    void clear() { FCount = 0; }
    // GUI thread: grows only, keeping the steps.
    void reserve(size_t N)
    {
        if (N <= capacity())
            return;
        std::vector<TLevelParams> Wider(N);
        std::copy(begin(), end(), Wider.begin());
        FWide.swap(Wider);
    }
    const TLevelParams* begin() const { return Data(); }
    const TLevelParams* end() const { return Data() + FCount; }
    const TLevelParams& operator[](size_t I) const { return Data()[I]; }
    const TLevelParams& back() const { return Data()[FCount - 1]; }
    // Within the room reserved.
    void push_back(const TLevelParams& Step) { Data()[FCount++] = Step; }

private:
    TLevelParams* Data() { return FWide.empty() ? FInline.data() : FWide.data(); }
    const TLevelParams* Data() const { return FWide.empty() ? FInline.data() : FWide.data(); }

    std::array<TLevelParams, MaxHeldVoices> FInline; // the first FCount are set, while FWide is empty
    std::vector<TLevelParams> FWide;
    size_t FCount = 0;
};
