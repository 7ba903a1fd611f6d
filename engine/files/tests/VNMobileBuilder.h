/*
 * Writes the binary layouts that the mobile song reader takes in, so that a test can state a file
 * field by field and also get sizes or counts wrong on purpose. ByteBuilder appends little-endian
 * values to one growing vector and returns itself for chaining. MobileSong adds the file start and
 * static helpers that return the data of single chunks, which the caller then wraps with Chunk.
 * MobileSong17 supplies only the leading version number, since that layout has neither magic nor
 * chunks.
 */
#pragma once
// Builds mobile-edition song files and instrument definitions byte by byte for the tests and
// the fuzz seeds.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct ByteBuilder {
    std::vector<uint8_t> Bytes;

    ByteBuilder& U8(uint32_t v) { Bytes.push_back(uint8_t(v)); return *this; }
    // Low byte first, and the cast in U8 drops the higher bits: 0x1234 is written as 34 12.
    ByteBuilder& U16(uint32_t v) { return U8(v).U8(v >> 8); }
    ByteBuilder& U32(uint32_t v) { return U16(v).U16(v >> 16); }
    ByteBuilder& F32(float v)
    {
        // The float's bits are copied as they are, then written low byte first like an integer.
        uint32_t Bits;
        std::memcpy(&Bits, &v, 4);
        return U32(Bits);
    }
    ByteBuilder& Text(const std::string& s) { Bytes.insert(Bytes.end(), s.begin(), s.end()); return *this; }
    ByteBuilder& Utf16(const std::u16string& s)
    {
        // Neither a length nor an ending zero is written; a caller that needs one adds it.
        for (char16_t c : s)
            U16(c);
        return *this;
    }
    ByteBuilder& Raw(const std::vector<uint8_t>& b) { Bytes.insert(Bytes.end(), b.begin(), b.end()); return *this; }
    ByteBuilder& Zeros(size_t n) { Bytes.insert(Bytes.end(), n, 0); return *this; }
    // A 4-character id, the data's size (or Size when given) and the data.
    ByteBuilder& Chunk(const std::string& ID, const std::vector<uint8_t>& Data, int64_t Size = -1)
    {
        // The id is written unpadded, so it has to have exactly four characters or the size lands
        // in the wrong place.
        Text(ID).U32(Size < 0 ? uint32_t(Data.size()) : uint32_t(Size));
        return Raw(Data);
    }
};

// Chunked song files: the magic, 4 unread bytes, then chunks.
struct MobileSong : ByteBuilder {
    MobileSong() { U8(0x99).Text("VNM").U32(0); }

    struct Head {
        uint16_t Version = 4;
        uint16_t Resolution = 96;
        uint32_t Length = 1000;
        float Tempo = 120;
        uint8_t Numerator = 4, Denominator = 4, Looping = 0;
        uint32_t Left = 0, Right = 0;
        uint16_t Selected = 0;
    };
    static std::vector<uint8_t> HeadData(const Head& H)
    {
        ByteBuilder B;
        B.U16(H.Version).U32(0).U16(H.Resolution).U32(H.Length).F32(H.Tempo).U8(H.Numerator).U8(H.Denominator);
        B.U8(H.Looping).U32(0).U32(H.Left).U32(H.Right).U16(0).U16(H.Selected);
        return B.Bytes;
    }
    // Returns MobileSong&, while Chunk returns the base type. HEAD therefore comes first in a
    // chain, and a song with another chunk in front needs separate statements.
    MobileSong& HEAD(const Head& H) { Chunk("HEAD", HeadData(H)); return *this; }
    MobileSong& HEAD() { return HEAD(Head{}); }

    // Effect header of 17 bytes, then the effect's own data.
    static std::vector<uint8_t> EffectData(uint16_t Type, uint8_t BusKind, uint8_t Order, int16_t Bus,
                                           const std::vector<uint8_t>& Own, float Dry = 0.8f, float Wet = 0.6f)
    {
        ByteBuilder B;
        // The leading 17 counts the whole header with its own two bytes: 2 + 2 + 1 + 1 + 1 + 4 + 4
        // + 2. The fixed 1 after the order is the enabled flag.
        B.U16(17).U16(Type).U8(BusKind).U8(Order).U8(1).F32(Dry).F32(Wet).U16(uint16_t(Bus)).Raw(Own);
        return B.Bytes;
    }

    struct Send {
        int16_t Bus;
        uint8_t Enabled;
        float Level;
    };
    struct Info {
        uint8_t Number = 1, Type = 0, Beat = 0;
        uint32_t Instrument = 7, Color = 0xFF8000;
        uint8_t Mute = 0, Solo = 0, BusKind = 0;
        float Volume = 0.8f, Pan = -0.5f, Attack = 0.1f, Release = 0.2f, AttackOffset = 0.3f;
        std::u16string SoundFile;
        std::vector<Send> Sends;
        uint8_t Routing[2] = {0, 0};
    };
    static std::vector<uint8_t> InfoData(const Info& I, uint16_t Version)
    {
        ByteBuilder B;
        B.U8(I.Number).U8(0).U8(I.Type).U8(I.Beat).U32(I.Instrument).U32(I.Color).U8(I.Mute).U8(I.Solo);
        B.U8(I.BusKind).U8(0).F32(I.Volume).F32(I.Pan).F32(I.Attack).F32(I.Release).F32(I.AttackOffset);
        B.U16(uint16_t(I.SoundFile.size())).Utf16(I.SoundFile);
        // The sends exist from version 3 and the routing bytes from version 4. For lower versions
        // they are left out silently, even when the caller has filled them in.
        if (Version >= 3) {
            B.U8(uint8_t(I.Sends.size()));
            for (const Send& S : I.Sends)
                B.U16(uint16_t(S.Bus)).U8(S.Enabled).F32(S.Level);
        }
        if (Version >= 4)
            B.U8(I.Routing[0]).U8(I.Routing[1]);
        return B.Bytes;
    }

    struct Note {
        uint32_t Pos;
        uint16_t Length;
        uint8_t Key, Velocity;
        std::vector<std::pair<uint16_t, uint16_t>> Pitch;
    };
    static std::vector<uint8_t> NotesData(uint16_t Track, const std::vector<Note>& Notes, int64_t Count = -1)
    {
        ByteBuilder B;
        // Count changes only the number that is written, not the records, which lets a test claim
        // more notes than there are.
        B.U16(Track).U16(0).U32(Count < 0 ? uint32_t(Notes.size()) : uint32_t(Count));
        for (const Note& N : Notes) {
            // A note takes 12 bytes plus 4 for each pitch event, after a chunk header of 8 bytes.
            B.U32(N.Pos).U16(N.Length).U16(0).U8(N.Key).U8(N.Velocity).U16(uint16_t(N.Pitch.size()));
            for (auto [Pos, Pitch] : N.Pitch)
                B.U16(Pos).U16(Pitch);
        }
        return B.Bytes;
    }
};

// The 1.7 sequential layout, built field by field by the test.
struct MobileSong17 : ByteBuilder {
    MobileSong17() { F32(1.7f); }
};
