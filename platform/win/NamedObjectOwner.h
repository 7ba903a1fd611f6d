#pragma once
// Named objects outlive their processes until they are unlinked. The process that makes a family
// of them (every name that starts with Address + "_") holds the family's lock, an flock on the
// object Address + ".lock", while it lives; releasing it unlinks the family. A sweep removes
// every object of ours whose family lock no live process holds: what a killed owner left.
#include <string>
#include <vector>

class TNamedObjectOwner {
public:
    TNamedObjectOwner() = default;
    ~TNamedObjectOwner() { Release(); }
    TNamedObjectOwner(const TNamedObjectOwner&) = delete;
    TNamedObjectOwner& operator=(const TNamedObjectOwner&) = delete;

    // False when the address cannot name objects or another process holds its lock.
    bool Acquire(const std::string& Address);
    // Unlinks every object of the family and the lock; safe to call twice.
    void Release();
    const std::string& Address() const { return FAddress; }

private:
    std::string FAddress;
    int FLock = -1;
};

// Removes the family's objects (not its lock).
void UnlinkNamedObjectFamily(const std::string& Address);
// Removes every object of ours that no live family lock covers, stale locks included.
void SweepNamedObjects();
// The names (without the "vnb-" prefix) of this user's objects that start with Start.
std::vector<std::string> ListNamedObjects(const std::string& Start = {});
