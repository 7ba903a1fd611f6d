#pragma once
// The generic controller mappings: every link of the built-in controller files and of the
// ports' user files, by name and by controller id, read from and written to the mapping
// folder. GUI thread; the program swaps a whole mapping in under the mixer lock.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "Units/base/QuickLists.h"
#include "engine/midi/GenericMidiWindowList.h"

// An open MIDI input as the built-in files need it.
struct TGenericMappingInput {
    int32_t PortNum = -1;
    int32_t CtrlType = -1;
};

constexpr int32_t FirstMappingPort = -1;
constexpr int32_t LastMappingPort = 255;

class TGenericMidiMapping {
public:
    TGenericMidiMapping() = default;
    TGenericMidiMapping(const TGenericMidiMapping&) = delete;
    TGenericMidiMapping& operator=(const TGenericMidiMapping&) = delete;

    TGenericMidiWindowList Links;
    // The links that have a port, ascending by ID, equal ids in the order they came.
    TQuickList LinksByPort;
    // Empty: every port.
    std::vector<int32_t> UsedMidiPorts;

    TGenericMidiLink* LinkByPort(int32_t Index) const { return static_cast<TGenericMidiLink*>(LinksByPort[Index]); }
    bool IsPortUsed(int32_t Port) const;

    // A user link replaces the built-in link of the same window parameter on its port and
    // channel. Returns the link added or updated.
    TGenericMidiLink* AddLink(TGenericMidiLinkKind Kind, const std::u16string& WindowName, int32_t WindowParam,
                              int32_t WindowID, TGenericLinkID SetCtrlID, int32_t CtrlType);
    void DeleteLink(TGenericMidiLink* Item);
    void Clear();

    // The first link of CtrlID; with a window name the first of that window (lower case) whose
    // parameter and identifier match where they are not negative. nullptr: none.
    TGenericMidiLink* FindLinkForID(TGenericLinkID CtrlID, const std::u16string& UseWindowName, int32_t ParamIdx,
                                    int32_t WindowID) const;
    TGenericMidiLink* FindLink(const std::u16string& WindowName, TGenericLinkID SetCtrlID) const
    {
        return FindLinkForID(SetCtrlID, WindowName, -1, -1);
    }
    // The last port link of the window's parameter (name exact), else the last built-in one.
    TGenericMidiLink* FindLinkForWindow(const std::u16string& WindowName, int32_t WindowParam) const;

    // Path is the mapping folder with its delimiter; Inputs the open MIDI inputs in list order.
    void LoadFromPath(const std::u16string& Path, const std::vector<TGenericMappingInput>& Inputs);
    // A file that cannot be read as a mapping of a used port is skipped.
    void AddFromFile(TGenericMidiLinkKind Kind, const std::u16string& FileName,
                     const std::vector<TGenericMappingInput>& Inputs);
    // One user file per port that has links; a used port's file that this mapping read or
    // wrote and that has no link left is deleted. False when a file could not be written or
    // deleted; Reason then names the first file that failed and why.
    bool SaveToPath(const std::u16string& Path, std::string& Reason);
    bool SaveToPath(const std::u16string& Path);

private:
    void IndexByPort(TGenericMidiLink* Link);
    // The index of a link with ID, -1 for none.
    int32_t SearchByPort(TGenericLinkID ID) const;
    // Ports whose user file this mapping read or wrote: only those files may be deleted.
    std::set<int32_t> FFilePorts;
};
