/*
 * Keeps the links in two lists: Links holds every link, and LinksByPort points to those with a
 * port, sorted by id for binary search. Adding and deleting go through AddLink and DeleteLink,
 * which keep the two in step. Lookups by controller use the sorted list, lookups by window walk
 * through Links.
 */
#include "engine/midi/GenericMidiMapping.h"

#include <algorithm>

#include "platform/vcl/SysUtils.h"

bool TGenericMidiMapping::IsPortUsed(int32_t Port) const
{
    return UsedMidiPorts.empty() || std::find(UsedMidiPorts.begin(), UsedMidiPorts.end(), Port) != UsedMidiPorts.end();
}

TGenericMidiLink* TGenericMidiMapping::AddLink(TGenericMidiLinkKind Kind, const std::u16string& WindowName,
                                               int32_t WindowParam, int32_t WindowID, TGenericLinkID SetCtrlID,
                                               int32_t CtrlType)
{
    TGenericMidiLink* Link;
    if (Kind == gmlPort) {
        TGenericMidiLink* Existing = FindLinkForWindow(WindowName, WindowParam);
        // The control may differ: a user link on control 20 removes the built-in link on control 7
        // if port, channel and window parameter agree.
        if (Existing && Existing->Kind == gmlCtrlType &&
            GenericLinkPortChannel(Existing->ID) == GenericLinkPortChannel(SetCtrlID))
            DeleteLink(Existing);
        Link = Links.AddLink(WindowName, SetCtrlID);
    } else {
        Link = Links.AddCtrlType(WindowName, CtrlType, SetCtrlID);
    }
    // Links may return a link that is already indexed, and inserting it again would list it twice.
    const bool Indexed = LinksByPort.IndexOf(Link) >= 0;
    Link->SetWindowName(WindowName);
    Link->WindowParameter = WindowParam;
    Link->WindowIdentifier = WindowID;
    Link->ID = SetCtrlID;
    Link->CtrlType = CtrlType;
    // The fields are set first, because HasPort and the sorted insertion both read the id.
    if (!Indexed && Link->HasPort())
        IndexByPort(Link);
    return Link;
}

void TGenericMidiMapping::IndexByPort(TGenericMidiLink* Link)
{
    int32_t Low = 0, High = LinksByPort.Count() - 1;
    for (;;) {
        // Once Low has passed High this equals Low, the place to insert. For 25 into 10, 20, 30
        // the probes are 20 and 30, then Mid is 2. An empty list gives 0, which equals the count
        // and is caught before any access.
        const int32_t Mid = Low + (High - Low + 1) / 2;
        if (Mid == LinksByPort.Count() || Low > High) {
            LinksByPort.Insert(Mid, Link);
            return;
        }
        const TGenericMidiLink* Probe = LinkByPort(Mid);
        if (Probe->ID < Link->ID) {
            Low = Mid + 1;
        } else if (Probe->ID > Link->ID) {
            High = Mid - 1;
        } else {
            // A link equal to the one the search landed on is not indexed and stays only in Links.
            if (!Probe->SameAs(*Link)) {
                // After every link of the same id, so that equal ids keep the order they came in.
                int32_t At = Mid + 1;
                while (At < LinksByPort.Count() && LinkByPort(At)->ID == Link->ID)
                    ++At;
                LinksByPort.Insert(At, Link);
            }
            return;
        }
    }
}

void TGenericMidiMapping::DeleteLink(TGenericMidiLink* Item)
{
    // Leaves the index first, so that the index never points to a link already deleted. Item must
    // be in Links.
    LinksByPort.Remove(Item);
    Links.Delete(Links.IndexOfLink(*Item));
}

void TGenericMidiMapping::Clear()
{
    LinksByPort.Clear();
    Links.Clear();
}

// With several links of the same id it returns whichever the search meets first, so callers must
// look at the neighbours too.
int32_t TGenericMidiMapping::SearchByPort(TGenericLinkID ID) const
{
    int32_t Low = 0, High = LinksByPort.Count() - 1;
    for (;;) {
        const int32_t Mid = Low + (High - Low + 1) / 2;
        if (Mid == LinksByPort.Count() || Low > High)
            return -1;
        const TGenericLinkID Probe = LinkByPort(Mid)->ID;
        if (Probe == ID)
            return Mid;
        if (Probe < ID)
            Low = Mid + 1;
        else
            High = Mid - 1;
    }
}

TGenericMidiLink* TGenericMidiMapping::FindLinkForID(TGenericLinkID CtrlID, const std::u16string& UseWindowName,
                                                     int32_t ParamIdx, int32_t WindowID) const
{
    int32_t Index = SearchByPort(CtrlID);
    if (Index < 0)
        return nullptr;
    // Goes back to the start of the run of equal ids, so that the earliest link added wins.
    while (Index > 0 && LinkByPort(Index - 1)->ID == CtrlID)
        --Index;
    // Without a window name, ParamIdx and WindowID are not looked at.
    if (UseWindowName.empty())
        return LinkByPort(Index);
    const std::u16string Lower = LowerCase(UseWindowName);
    for (; Index < LinksByPort.Count() && LinkByPort(Index)->ID == CtrlID; ++Index) {
        TGenericMidiLink* Link = LinkByPort(Index);
        if (Link->WindowNameLower == Lower && (ParamIdx < 0 || Link->WindowParameter == ParamIdx) &&
            (WindowID < 0 || Link->WindowIdentifier == WindowID))
            return Link;
    }
    return nullptr;
}

TGenericMidiLink* TGenericMidiMapping::FindLinkForWindow(const std::u16string& WindowName, int32_t WindowParam) const
{
    TGenericMidiLink *PortLink = nullptr, *CtrlTypeLink = nullptr;
    for (int32_t I = 0; I < Links.Count(); ++I) {
        TGenericMidiLink* Link = Links.Link(I);
        // Letter case counts here, unlike in FindLinkForID.
        if (Link->WindowName() != WindowName || Link->WindowParameter != WindowParam)
            continue;
        (Link->Kind == gmlPort ? PortLink : CtrlTypeLink) = Link;
    }
    // The loop runs to the end, so a later match replaces an earlier one of its kind.
    return PortLink ? PortLink : CtrlTypeLink;
}
