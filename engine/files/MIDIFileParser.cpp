/*
 * Builds and owns the tracks and events of the MIDI model. AddEvent picks the class by kind and is
 * also what Assign uses, so a copied track owns separate events.
 */
#include "engine/files/MIDIFileParser.h"

TMidiEvent* TMidiTrack::AddEvent(TMidiEventKind Kind)
{
    std::unique_ptr<TMidiEvent> Event;
    switch (Kind) {
    case mekMidiEvent: Event = std::make_unique<TChannelEvent>(); break;
    case mekMidiFileEvent: Event = std::make_unique<TMidiFileEvent>(); break;
    case mekSysExEvent: Event = std::make_unique<TSysExEvent>(); break;
    case mekMarker: Event = std::make_unique<TMarkerEvent>(); break;
    case mekSpecificEvent: return nullptr;
    }
    if (!Event)
        return nullptr;
    if (!FEvents.empty())
        Event->SetTime(FEvents.back()->Time());
    FEvents.push_back(std::move(Event));
    return FEvents.back().get();
}

void TMidiTrack::Assign(const TMidiTrack& Source)
{
    FName = Source.FName;
    FInstrument = Source.FInstrument;
    // Source must be another track: on itself, this would empty the list before it is copied.
    ClearEvents();
    FEvents.reserve(Source.FEvents.size());
    for (const auto& Event : Source.FEvents)
        AddEvent(Event->Kind())->Assign(*Event);
    Tag = Source.Tag;
}

void TMidiTrack::ClearEvents() { FEvents.clear(); }

void TMidiTrack::SortEventsByTime() { StableSortByTime(FEvents); }

TMidiStream::TMidiStream()
{
    // The map keeps one entry per tick, so a file's signature at tick 0 overwrites this default
    // instead of adding a second entry.
    TMIDTimeSig* Sig = FTimeSigMap.InsertByTime(0);
    Sig->Numerator = 4;
    Sig->Denominator = 4;
    Sig->Clocks = 24;
    Sig->Num32ndsPerQuarter = 8;
}

TMidiTrack* TMidiStream::AddTrack()
{
    FTracks.push_back(std::make_unique<TMidiTrack>(this));
    return FTracks.back().get();
}

void TMidiStream::ClearTracks() { FTracks.clear(); }
