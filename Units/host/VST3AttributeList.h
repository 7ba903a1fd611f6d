#pragma once
// The attributes of a VST3 message, kept by ID: integers, floats, UTF-16 texts and byte blocks.
// Setting an ID again with another kind replaces its entry.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Units/host/VST3HostObject.h"
#include "platform/vst/VST3HostIntf.h"

class TVST3AttributeList : public TVST3HostObject<IAttributeList> {
public:
    TVST3AttributeList() : TVST3HostObject(1) {}

    tresult queryInterface(const TUID iid, void** obj) override;
    tresult setInt(AttrID id, int64_t value) override;
    tresult getInt(AttrID id, int64_t& value) override;
    tresult setFloat(AttrID id, double value) override;
    tresult getFloat(AttrID id, double& value) override;
    tresult setString(AttrID id, const TChar* string) override;
    // Always leaves a terminator in the destination, cutting the text to fit.
    tresult getString(AttrID id, TChar* string, uint32_t sizeInBytes) override;
    tresult setBinary(AttrID id, const void* data, uint32_t sizeInBytes) override;
    // The bytes stay the list's.
    tresult getBinary(AttrID id, const void*& data, uint32_t& sizeInBytes) override;

    void Clear() { List.clear(); }

private:
    enum TKind { akInteger, akFloat, akString, akBinary };
    struct TEntry {
        TKind Kind = akInteger;
        int64_t Int = 0;
        double Float = 0;
        std::u16string Text;
        std::vector<uint8_t> Data;
    };
    // The entry of that ID, made afresh unless it already has that kind.
    TEntry& EntryOfKind(AttrID id, TKind Kind);
    const TEntry* Find(AttrID id, TKind Kind) const;

    std::map<std::string, TEntry> List;
};
