/*
 * Builds MIDI bytes for the tests and turns loaded models into text that can be compared. Header
 * and Track make the chunks, Load and Save pass bytes through a TMidiStream in memory, and
 * Describe prints the result. A second path avoids the reader: MidicsvListing and MidoListing run
 * an outside tool on a file and bring its output to one common TListing, and BuildFromListing
 * fills a model from that. If Describe gives the same text for both models, the reader and the
 * tool agree.
 */
#include "MIDIFileTesting.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "Units/base/Rounding.h"
#include "testing/OutsideTools.h"

namespace vnmidi {

namespace {

// Appends the low Count bytes of Value, most significant first, as MIDI files store numbers.
// Put(B, 500000, 3) adds 07 A1 20; higher bytes are dropped.
void Put(Bytes& B, uint32_t Value, int Count)
{
    for (int I = Count - 1; I >= 0; --I)
        B.push_back(uint8_t(Value >> (8 * I)));
}

std::string Hex(const uint8_t* Data, size_t Size)
{
    static const char Digits[] = "0123456789abcdef";
    std::string S;
    for (size_t I = 0; I < Size; ++I) {
        S += Digits[Data[I] >> 4];
        S += Digits[Data[I] & 15];
    }
    return S;
}

// The cast to uint8_t matters because char may be signed, and a byte from 0x80 up would then give
// a negative index into Digits.
std::string Hex(const std::string& Text) { return Hex(reinterpret_cast<const uint8_t*>(Text.data()), Text.size()); }

// mido's view of a file in the form of TListing: "header", "track", then "time hex" lines.
const char* const MidoScript = R"PY(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print('header', f.type, f.ticks_per_beat)
for tr in f.tracks:
    print('track')
    t = 0
    for m in tr:
        t += m.time
        if m.is_meta:
            if m.type == 'end_of_track':
                continue
            b = m.bytes()
            i = 2
            while b[i] & 0x80:
                i += 1
            raw = b[:2] + b[i + 1:]
        elif m.type == 'sysex':
            raw = [0xF0] + list(m.data) + [0xF7]
        else:
            raw = m.bytes()
        print(t, bytes(raw).hex() or '-')
)PY";

// Quotes a string as one shell word. A single quote can't stand inside single quotes, so each one
// closes the word, adds an escaped quote and opens it again: it's becomes 'it'\''s'. MidoScript
// depends on this, being full of single quotes.
std::string Quoted(const std::string& S)
{
    std::string Q = "'";
    for (char C : S)
        Q += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Q + "'";
}

struct TTempFolder {
    std::string Path;
    TTempFolder()
    {
        // mkdtemp writes the chosen name over the X's, so it needs a string of its own that it can
        // change.
        std::string Pattern = (std::filesystem::temp_directory_path() / "velvona-midi-XXXXXX").string();
        Path = mkdtemp(Pattern.data());
    }
    ~TTempFolder()
    {
        // With an error_code, remove_all reports a failure there instead of throwing out of the
        // destructor.
        std::error_code Ignored;
        std::filesystem::remove_all(Path, Ignored);
    }
};

// Splits a midicsv line at its commas and drops the spaces before each field. An empty line gives
// one empty field.
std::vector<std::string> SplitFields(const std::string& Line)
{
    std::vector<std::string> Fields;
    size_t Pos = 0;
    // The test is <= so that a comma at the very end still yields an empty last field.
    while (Pos <= Line.size()) {
        while (Pos < Line.size() && Line[Pos] == ' ')
            ++Pos;
        if (Pos < Line.size() && Line[Pos] == '"') {
            const size_t End = Line.rfind('"');
            Fields.push_back(Line.substr(Pos + 1, End - Pos - 1));
            break;
        }
        const size_t Comma = Line.find(',', Pos);
        Fields.push_back(Line.substr(Pos, Comma == std::string::npos ? std::string::npos : Comma - Pos));
        if (Comma == std::string::npos)
            break;
        Pos = Comma + 1;
    }
    return Fields;
}

// midicsv's record names and the bytes they stand for.
Bytes RawOfCsvRecord(const std::vector<std::string>& F)
{
    // Fields 0 to 2 are the track, the time and the record name; the record's own values start at
    // 3.
    const std::string& Type = F[2];
    auto N = [&](size_t I) { return uint8_t(std::stoi(F[I])); };
    struct TChannelRecord { const char* Name; uint8_t Status; int Data; };
    static const TChannelRecord Channel[] = {
        {"Note_off_c", 0x80, 2}, {"Note_on_c", 0x90, 2}, {"Poly_aftertouch_c", 0xA0, 2}, {"Control_c", 0xB0, 2},
        {"Program_c", 0xC0, 1}, {"Channel_aftertouch_c", 0xD0, 1}};
    // For these records field 3 is the channel, which goes into the low four bits of the status:
    // Note_on_c on channel 1 becomes 91.
    for (const auto& C : Channel)
        if (Type == C.Name)
            return C.Data == 2 ? Bytes{uint8_t(C.Status | N(3)), N(4), N(5)} : Bytes{uint8_t(C.Status | N(3)), N(4)};
    if (Type == "Pitch_bend_c") {
        // The 14-bit value is stored low seven bits first, so the centre, 8192, becomes 00 40.
        const int Value = std::stoi(F[4]);
        return {uint8_t(0xE0 | N(3)), uint8_t(Value & 0x7F), uint8_t(Value >> 7)};
    }
    if (Type == "System_exclusive") {
        Bytes Raw{0xF0};
        // Field 3 is the length, which the listing leaves out, so the data starts at 4.
        for (size_t I = 4; I < F.size(); ++I)
            Raw.push_back(N(I));
        return Raw;
    }
    struct TTextRecord { const char* Name; uint8_t Type; };
    static const TTextRecord Texts[] = {{"Text_t", 1}, {"Copyright_t", 2}, {"Title_t", 3}, {"Instrument_name_t", 4},
                                        {"Lyric_t", 5}, {"Marker_t", 6}, {"Cue_point_t", 7}};
    for (const auto& T : Texts)
        if (Type == T.Name) {
            Bytes Raw{0xFF, T.Type};
            Raw.insert(Raw.end(), F[3].begin(), F[3].end());
            return Raw;
        }
    if (Type == "Tempo") {
        Bytes Raw{0xFF, 0x51};
        Put(Raw, uint32_t(std::stoul(F[3])), 3);
        return Raw;
    }
    // The denominator stays the exponent that midicsv prints; AddMapEntry turns it into the real
    // one.
    if (Type == "Time_signature")
        return {0xFF, 0x58, N(3), N(4), N(5), N(6)};
    // The count of sharps is negative for flats, and the cast keeps its two's complement byte: -3
    // becomes FD.
    if (Type == "Key_signature")
        return {0xFF, 0x59, uint8_t(std::stoi(F[3])), uint8_t(F[4].find("minor") != std::string::npos)};
    // An unknown record stops the test, since skipping it would make the listing look as if the
    // event were not in the file.
    throw std::runtime_error("midicsv record not known to the test: " + Type);
}

} // namespace

// Length goes into the length field alone; six bytes follow it whatever it says, which lets a test
// state a wrong length.
Bytes Header(uint16_t Format, uint16_t Tracks, uint16_t Division, uint32_t Length)
{
    Bytes B{'M', 'T', 'h', 'd'};
    Put(B, Length, 4);
    Put(B, Format, 2);
    Put(B, Tracks, 2);
    Put(B, Division, 2);
    return B;
}

Bytes Track(const Bytes& Events, bool EndOfTrack)
{
    Bytes B{'M', 'T', 'r', 'k'};
    // The stated length includes the four End of Track bytes when they are written, so Track({})
    // states 4.
    Put(B, uint32_t(Events.size() + (EndOfTrack ? 4 : 0)), 4);
    B.insert(B.end(), Events.begin(), Events.end());
    if (EndOfTrack)
        B.insert(B.end(), {0x00, 0xFF, 0x2F, 0x00});
    return B;
}

void Load(TMidiStream& Stream, const Bytes& File)
{
    TReadMemoryStream Memory(File.data(), int64_t(File.size()));
    Stream.LoadFromStream(Memory);
}

Bytes Save(TMidiStream& Stream, bool Sort)
{
    TMemoryStream Memory;
    Stream.SaveToStream(Memory, Sort);
    const auto* P = static_cast<const uint8_t*>(Memory.Memory());
    // The bytes are copied out because Memory and its buffer end with this function.
    return Bytes(P, P + Memory.GetSize());
}

std::string Describe(TMidiStream& Stream)
{
    std::ostringstream S;
    S << "format " << Stream.FFormat << " division " << Stream.FDivision << "\n";
    for (TMIDTempo* T = Stream.TempoMap().First(); T; T = T->Next)
        S << "tempo " << T->Time << " " << T->Tempo << "\n";
    // The casts to int make the stream print numbers; byte-sized fields would come out as
    // characters.
    for (TMIDTimeSig* T = Stream.TimeSigMap().First(); T; T = T->Next)
        S << "timesig " << T->Time << " " << int(T->Numerator) << "/" << int(T->Denominator) << " " << int(T->Clocks)
          << " " << int(T->Num32ndsPerQuarter) << "\n";
    for (int32_t I = 0; I < Stream.TrackCount(); ++I) {
        TMidiTrack& Track = *Stream.Tracks(I);
        S << "track name " << Hex(Track.FName) << " instrument " << Hex(Track.FInstrument) << "\n";
        for (int32_t E = 0; E < Track.EventCount(); ++E) {
            TMidiEvent* Event = Track.Events(E);
            S << "  " << Event->Time() << " ";
            // An event of none of the four classes below prints its time alone.
            if (auto* C = dynamic_cast<TChannelEvent*>(Event)) {
                const uint8_t Raw[3] = {uint8_t(C->FStatus | C->FChannel), C->FData1, C->FData2};
                // FSize counts the data bytes. The limit of 2 keeps Hex inside Raw, and a message
                // without data, such as F8, prints its status alone.
                S << Hex(Raw, 1 + std::min<size_t>(C->FSize, 2));
            } else if (auto* M = dynamic_cast<TMidiFileEvent*>(Event)) {
                S << "meta " << Hex(&M->FStatus, 1) << " " << Hex(M->FData.data(), M->FData.size());
            } else if (auto* X = dynamic_cast<TSysExEvent*>(Event)) {
                S << "sysex " << Hex(X->FData.data(), X->FData.size());
            } else if (auto* K = dynamic_cast<TMarkerEvent*>(Event)) {
                S << "marker " << Hex(K->FName);
            }
            S << "\n";
        }
    }
    return S.str();
}

namespace {

// A listed tempo (FF 51) or time signature (FF 58) as its map entry.
void AddMapEntry(TMidiStream& Stream, int32_t Time, const Bytes& R)
{
    if (R[1] == 0x51) {
        // R holds FF, the type, then the data without its length, so the value starts at R[2]: 07
        // A1 20 is 500000, which becomes a tempo of 120.
        const uint32_t Us = uint32_t(R[2]) << 16 | R[3] << 8 | R[4];
        Stream.TempoMap().InsertByTime(Time)->Tempo = int32_t(Round(60000000.0 / Us));
        return;
    }
    TMIDTimeSig* Sig = Stream.TimeSigMap().InsertByTime(Time);
    Sig->Numerator = R[2];
    Sig->Denominator = uint8_t(1 << R[3]);
    Sig->Clocks = R[4];
    Sig->Num32ndsPerQuarter = R[5];
}

} // namespace

// Adds tracks and map entries but clears nothing, so Stream should be freshly made.
void BuildFromListing(TMidiStream& Stream, const TListing& Listing)
{
    Stream.FFormat = Listing.Format;
    Stream.FDivision = Listing.Division;
    for (size_t Index = 0; Index < Listing.Tracks.size(); ++Index) {
        const auto& Events = Listing.Tracks[Index];
        // Format 1 opens with the tempo track: with only the maps' entries in it, it adds no track.
        const bool MapsOnly = Listing.Format == 1 && Index == 0 &&
                              std::all_of(Events.begin(), Events.end(), [](const TListedEvent& E) {
                                  return E.Raw[0] == 0xFF && (E.Raw[1] == 0x51 || E.Raw[1] == 0x58);
                              });
        // all_of is true for no events, so an empty first track in format 1 adds no track either.
        if (MapsOnly) {
            for (const TListedEvent& E : Events)
                AddMapEntry(Stream, int32_t(E.Time), E.Raw);
            continue;
        }
        TMidiTrack& Track = *Stream.AddTrack();
        for (const TListedEvent& E : Events) {
            const int32_t Time = int32_t(E.Time);
            const Bytes& R = E.Raw;
            if (R[0] == 0xF0) {
                auto* X = static_cast<TSysExEvent*>(Track.AddEvent(mekSysExEvent));
                X->SetTime(Time);
                // The leading F0 is dropped and a closing F7 stays in the data.
                X->FData.assign(R.begin() + 1, R.end());
            } else if (R[0] == 0xFF) {
                const std::string Text(R.begin() + 2, R.end());
                // A name or instrument sets a field of the track and makes no event, so its time
                // is lost and a later one replaces an earlier one.
                if (R[1] == 3) {
                    Track.FName = Text;
                } else if (R[1] == 4) {
                    Track.FInstrument = Text;
                } else if (R[1] == 6) {
                    auto* K = static_cast<TMarkerEvent*>(Track.AddEvent(mekMarker));
                    K->SetTime(Time);
                    K->FName = Text;
                } else if (R[1] == 0x51 || R[1] == 0x58) {
                    // The maps belong to the whole stream, so entries found in a later track go
                    // there too.
                    AddMapEntry(Stream, Time, R);
                } else {
                    auto* M = static_cast<TMidiFileEvent*>(Track.AddEvent(mekMidiFileEvent));
                    M->SetTime(Time);
                    M->FStatus = R[1];
                    M->FData.assign(R.begin() + 2, R.end());
                }
            } else {
                auto* C = static_cast<TChannelEvent*>(Track.AddEvent(mekMidiEvent));
                C->SetTime(Time);
                // The split is the same for system messages: F2 becomes status F0 and channel 2,
                // which Describe joins again.
                C->FStatus = R[0] & 0xF0;
                C->FChannel = R[0] & 0x0F;
                C->FData1 = R.size() > 1 ? R[1] : 0;
                C->FData2 = R.size() > 2 ? R[2] : 0;
                C->FSize = uint8_t(R.size() - 1);
            }
        }
    }
}

// The folder is made at the first call and shared by all later ones, so files with the same name
// overwrite each other.
std::string TempFolder()
{
    static TTempFolder Folder;
    return Folder.Path;
}

void WriteFile(const std::string& Path, const Bytes& Data)
{
    std::ofstream F(Path, std::ios::binary);
    F.write(reinterpret_cast<const char*>(Data.data()), std::streamsize(Data.size()));
}

// The unnamed stream is closed at the end of the statement, so a tool started next finds the whole
// text.
void WriteText(const std::string& Path, const std::string& Text) { std::ofstream(Path) << Text; }

// A file that can't be opened gives empty Bytes, with no error.
Bytes ReadFile(const std::string& Path)
{
    std::ifstream F(Path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>());
}

// True only when the shell reports exit status 0. The redirection follows the text of Command, so
// in a list of commands it covers just the last one.
bool Run(const std::string& Command) { return std::system((Command + " >/dev/null 2>&1").c_str()) == 0; }

TListing MidicsvListing(const std::string& File)
{
    TListing L;
    std::istringstream In(vntest::ToolOutput("midicsv " + Quoted(File)));
    std::string Line;
    while (std::getline(In, Line)) {
        const auto F = SplitFields(Line);
        // Blank and short lines have no record name at F[2].
        if (F.size() < 3)
            continue;
        if (F[2] == "Header") {
            L.Format = std::stoi(F[3]);
            L.Division = std::stoi(F[5]);
        } else if (F[2] == "Start_track") {
            L.Tracks.emplace_back();
        } else if (F[2] != "End_track" && F[2] != "End_of_file") {
            // midicsv prints absolute times, so nothing is summed here. A Start_track must have
            // come first, or there is no track to add to.
            L.Tracks.back().push_back({std::stoll(F[1]), RawOfCsvRecord(F)});
        }
    }
    return L;
}

TListing MidoListing(const std::string& File)
{
    TListing L;
    std::istringstream In(vntest::ToolOutput("/usr/bin/python3 -c " + Quoted(MidoScript) + " " + Quoted(File)));
    std::string Word;
    // The script prints plain words, so the first word of a line tells its kind, and anything but
    // header and track is a time: 96 903c40 gives time 96 and the bytes 90 3C 40.
    while (In >> Word) {
        if (Word == "header") {
            In >> L.Format >> L.Division;
        } else if (Word == "track") {
            L.Tracks.emplace_back();
        } else {
            std::string H;
            In >> H;
            Bytes Raw;
            // The script prints - for an event without bytes, so that the read of H does not take
            // the next line's time; here it gives an empty Raw.
            for (size_t I = 0; H != "-" && I + 1 < H.size(); I += 2)
                Raw.push_back(uint8_t(std::stoi(H.substr(I, 2), nullptr, 16)));
            L.Tracks.back().push_back({std::stoll(Word), Raw});
        }
    }
    return L;
}

} // namespace vnmidi
