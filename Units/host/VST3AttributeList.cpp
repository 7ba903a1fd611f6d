/*
 * Stores message attributes in a map from ID to an entry that holds one kind of value at a time.
 * Setters go through EntryOfKind, getters through Find, which treats an entry of another kind as
 * absent. A getter that finds nothing returns kResultFalse and leaves its outputs as they were.
 * Texts and byte blocks are copied in, so the caller's memory is not needed afterwards.
 */
#include "Units/host/VST3AttributeList.h"

#include <algorithm>
#include <cstring>

tresult TVST3AttributeList::queryInterface(const TUID iid, void** obj)
{
    return AnswerOwnInterface(iid, IID_IAttributeList, obj);
}

TVST3AttributeList::TEntry& TVST3AttributeList::EntryOfKind(AttrID id, TKind Kind)
{
    TEntry& Entry = List[id];
    // A new entry starts as akInteger, so setInt on a new ID needs no reset; a reset also drops
    // the old text or bytes.
    if (Entry.Kind != Kind) {
        Entry = TEntry();
        Entry.Kind = Kind;
    }
    return Entry;
}

const TVST3AttributeList::TEntry* TVST3AttributeList::Find(AttrID id, TKind Kind) const
{
    const auto It = List.find(id);
    return It != List.end() && It->second.Kind == Kind ? &It->second : nullptr;
}

tresult TVST3AttributeList::setInt(AttrID id, int64_t value)
{
    EntryOfKind(id, akInteger).Int = value;
    return kResultOk;
}

tresult TVST3AttributeList::getInt(AttrID id, int64_t& value)
{
    const TEntry* Entry = Find(id, akInteger);
    if (!Entry)
        return kResultFalse;
    value = Entry->Int;
    return kResultOk;
}

tresult TVST3AttributeList::setFloat(AttrID id, double value)
{
    EntryOfKind(id, akFloat).Float = value;
    return kResultOk;
}

tresult TVST3AttributeList::getFloat(AttrID id, double& value)
{
    const TEntry* Entry = Find(id, akFloat);
    if (!Entry)
        return kResultFalse;
    value = Entry->Float;
    return kResultOk;
}

tresult TVST3AttributeList::setString(AttrID id, const TChar* string)
{
    EntryOfKind(id, akString).Text = string ? string : u"";
    return kResultOk;
}

tresult TVST3AttributeList::getString(AttrID id, TChar* string, uint32_t sizeInBytes)
{
    const TEntry* Entry = Find(id, akString);
    if (!Entry)
        return kResultFalse;
    std::memset(string, 0, sizeInBytes);
    // Whole characters only, and room kept for the terminator the plugin will look for.
    const size_t Room = sizeInBytes / sizeof(TChar);
    // Room 0 must be skipped, since Room - 1 would wrap around. With 6 bytes Room is 3, so "abcd"
    // arrives as "ab" and a terminator.
    if (Room > 0)
        std::copy_n(Entry->Text.data(), std::min(Entry->Text.size(), Room - 1), string);
    return kResultOk;
}

tresult TVST3AttributeList::setBinary(AttrID id, const void* data, uint32_t sizeInBytes)
{
    const auto* Bytes = static_cast<const uint8_t*>(data);
    // Null data makes an empty block, whatever the size says.
    EntryOfKind(id, akBinary).Data.assign(Bytes, Bytes + (Bytes ? sizeInBytes : 0));
    return kResultOk;
}

tresult TVST3AttributeList::getBinary(AttrID id, const void*& data, uint32_t& sizeInBytes)
{
    const TEntry* Entry = Find(id, akBinary);
    if (!Entry)
        return kResultFalse;
    // The pointer is good only until this ID is set again or the list is cleared or destroyed.
    data = Entry->Data.data();
    sizeInBytes = uint32_t(Entry->Data.size());
    return kResultOk;
}
