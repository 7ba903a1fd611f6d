#pragma once
// Named shared memory in the manner of a paging-file mapping: the first process to name an object
// creates it, the others open it. Objects live in /dev/shm as "vnb-" + the name, readable and
// writable by this user alone; one made by another user, or open to others, is refused. Within
// one process, openings of one object share a view (at least as large as asked): the process
// then sees one address for it, as its threads' synchronisation through it needs to be seen.
#include <cstdint>
#include <memory>
#include <string>

class TNamedMapping {
public:
    // Opens the object or creates it, grows it to Size bytes when it is shorter and maps Size
    // bytes read-write; null when the name cannot name an object, the object is not this
    // user's alone, or it cannot be mapped.
    static std::unique_ptr<TNamedMapping> OpenOrCreate(const std::string& Name, uint64_t Size);
    // The view goes with its last opening; the object itself stays until it is unlinked.
    ~TNamedMapping() = default;
    TNamedMapping(const TNamedMapping&) = delete;
    TNamedMapping& operator=(const TNamedMapping&) = delete;

    uint8_t* Memory() const;
    uint64_t Size() const { return FSize; }

    struct TView;

private:
    TNamedMapping(std::shared_ptr<TView> View, uint64_t Size) : FView(std::move(View)), FSize(Size) {}
    std::shared_ptr<TView> FView;
    uint64_t FSize;
};

// The object's name in the shm namespace ("/vnb-" + Name); empty when Name is empty, holds a
// "/" or is too long.
std::string NamedObjectPath(const std::string& Name);
// Opens (or with Create, creates) the object read-write and checks that it is this user's alone;
// -1 when not. The descriptor is closed on exec.
int OpenNamedObject(const std::string& Name, bool Create);
// Removes the name; mappings already made stay valid.
bool UnlinkNamedObject(const std::string& Name);
