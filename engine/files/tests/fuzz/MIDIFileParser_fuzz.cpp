// MIDI files from outside: loading never crashes, no event holds more bytes than the file,
// and whatever loaded can be written. Seeds: csv0/csv1.mid made by csvmidi and mido0/1/2.mid by
// mido from the CSV texts and the script in MIDIFileTools_test.cpp; the others by hand:
// real-time bytes inside messages, a track cut short, a track without End of Track, SysEx and
// meta lengths of 2^28 - 1 and 2^32 - 1, tempos of 0, a time signature with exponent 200, and
// a header chunk whose length says 8.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/files/MIDIFileParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    TMidiStream Stream;
    TReadMemoryStream Input(Data, int64_t(Size));
    Stream.LoadFromStream(Input);
    for (int32_t T = 0; T < Stream.TrackCount(); ++T) {
        const TMidiTrack& Track = *Stream.Tracks(T);
        if (Track.FName.size() > Size || Track.FInstrument.size() > Size)
            std::abort();
        for (int32_t E = 0; E < Track.EventCount(); ++E) {
            const TMidiEvent* Event = Track.Events(E);
            const auto* SysEx = dynamic_cast<const TSysExEvent*>(Event);
            const auto* Meta = dynamic_cast<const TMidiFileEvent*>(Event);
            if ((SysEx && SysEx->FData.size() > Size) || (Meta && Meta->FData.size() > Size))
                std::abort();
        }
    }
    TMemoryStream Output;
    Stream.SaveToStream(Output, true);
    return 0;
}
