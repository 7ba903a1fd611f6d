/*
 * Stores generic links under text keys built from the window name and the link ID. AddLink and
 * AddCtrlType differ in the key they build and the kind they pass, and both end in FindOrAdd.
 * IndexOfLink rebuilds the same keys from a link's own fields, so a change to either key function
 * must keep adding and finding in step.
 */
#include "engine/midi/GenericMidiWindowList.h"

#include "platform/vcl/SysUtils.h"
#include "platform/win/CodePage.h"

namespace {
std::u16string PortLinkKey(const std::u16string& WindowName, TGenericLinkID ID)
{
    return UpperCase(WindowName) + u"\\I" + Utf8ToUtf16(std::to_string(ID));
}

std::u16string CtrlTypeLinkKey(const std::u16string& WindowName, int32_t CtrlType, TGenericLinkID ID)
{
    // The port becomes -1 while channel and control stay, so the same control on ports 0 and 3
    // yields one key.
    const TGenericLinkID Unported = MakeGenericLinkID(-1, GenericLinkChannel(ID), GenericLinkControl(ID));
    return UpperCase(WindowName) + u"\\C" + Utf8ToUtf16(std::to_string(CtrlType)) + u"\\" +
           Utf8ToUtf16(std::to_string(Unported));
}
} // namespace

TGenericMidiLink* TGenericMidiWindowList::FindOrAdd(const std::u16string& Key, TGenericMidiLinkKind Kind)
{
    const int32_t Index = IndexOfName(Key);
    TGenericMidiLink* Link = Index >= 0 ? this->Link(Index) : new TGenericMidiLink;
    if (Index < 0)
        AddNamedObject(Key, Link);
    Link->Kind = Kind;
    return Link;
}

TGenericMidiLink* TGenericMidiWindowList::AddLink(const std::u16string& WindowName, TGenericLinkID ID)
{
    return FindOrAdd(PortLinkKey(WindowName, ID), gmlPort);
}

TGenericMidiLink* TGenericMidiWindowList::AddCtrlType(const std::u16string& WindowName, int32_t CtrlType,
                                                      TGenericLinkID ID)
{
    return FindOrAdd(CtrlTypeLinkKey(WindowName, CtrlType, ID), gmlCtrlType);
}

int32_t TGenericMidiWindowList::IndexOfLink(const TGenericMidiLink& Link) const
{
    const int32_t Index = IndexOfName(PortLinkKey(Link.WindowName(), Link.ID));
    // A negative CtrlType leaves no second key to try, so the first result stands even when it is
    // -1.
    if (Index >= 0 || Link.CtrlType < 0)
        return Index;
    return IndexOfName(CtrlTypeLinkKey(Link.WindowName(), Link.CtrlType, Link.ID));
}
