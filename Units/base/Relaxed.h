#pragma once
#include <atomic>

// A value another thread writes without a lock; copied as a plain value (moves of its owner
// happen under that owner's lock).
template <class T>
class TRelaxed {
public:
    TRelaxed(T V = T()) : FValue(V) {}
    TRelaxed(const TRelaxed& Other) : FValue(Other.load()) {}
    TRelaxed& operator=(const TRelaxed& Other) { store(Other.load()); return *this; }
    TRelaxed& operator=(T V) { store(V); return *this; }
    operator T() const { return load(); }
    T load(std::memory_order Order = std::memory_order_relaxed) const { return FValue.load(Order); }
    void store(T V, std::memory_order Order = std::memory_order_relaxed) { FValue.store(V, Order); }
    // For code that takes the atomic itself.
    std::atomic<T>& Atomic() { return FValue; }

private:
    std::atomic<T> FValue;
};

