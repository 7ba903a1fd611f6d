/*
 * Assembles a project stream in memory, event by event, through the same frame writer class that
 * lays out ids and sizes, with a version text of the test's choice in front. The calls chain and
 * append in call order, and Raw puts bytes past the writer. Bytes() finishes the frame and hands
 * out a copy of the whole stream.
 */
#pragma once
// Streams built byte by byte from the frame's layout, for fixtures of older files and damage.
#include <cstdint>
#include <string>
#include <vector>

#include "Units/base/FileTools.h"
#include "engine/files/frame/ProjectFormat.h"
#include "platform/vcl/Classes.h"

class TStateStreamBuilder {
public:
    // The version event (8-bit) comes first; later texts are UTF-16 when the version is above 11.5.4.
    TStateStreamBuilder(const std::string& Version, TStreamFormat Format = sfProject, uint16_t PPQ = 96)
        : FWriter(FStream, Format, 1, PPQ)
    {
        FWriter.Unicode = false;
        FWriter.StoreString(ID_Version, std::u16string(Version.begin(), Version.end()));
        // Set only after the version text is stored, because that one stays 8-bit whatever the
        // version is.
        FWriter.Unicode = VersionStrToInt(std::u16string(Version.begin(), Version.end())) > LastAnsiTextVersion;
    }
    TStateStreamBuilder& Byte(uint8_t ID, uint8_t V) { FWriter.StoreByte(ID, V); return *this; }
    TStateStreamBuilder& Word(uint8_t ID, uint16_t V) { FWriter.StoreWord(ID, V); return *this; }
    TStateStreamBuilder& Int(uint8_t ID, int32_t V) { FWriter.StoreInt(ID, V); return *this; }
    TStateStreamBuilder& Text(uint8_t ID, const std::u16string& S) { FWriter.StoreString(ID, S); return *this; }
    TStateStreamBuilder& Data(uint8_t ID, const std::vector<uint8_t>& B)
    {
        // An empty vector may have a null data(), so a zero-size event gets a real address
        // instead.
        static const uint8_t None = 0;
        FWriter.StoreBuffer(ID, B.empty() ? &None : B.data(), int64_t(B.size()));
        return *this;
    }
    TStateStreamBuilder& Raw(const std::vector<uint8_t>& B)
    {
        FStream.WriteBuffer(B.data(), int64_t(B.size()));
        return *this;
    }
    std::vector<uint8_t> Bytes()
    {
        // The position is put back after Finish, so events added after a Bytes() call carry on
        // where the last one ended.
        const int64_t End = FStream.GetPosition();
        FWriter.Finish();
        FStream.SetPosition(End);
        const auto* P = static_cast<const uint8_t*>(FStream.Memory());
        return {P, P + FStream.GetSize()};
    }

private:
    TMemoryStream FStream;
    // Built on FStream, so it must stay declared after it: members are constructed in order of
    // declaration.
    TStreamFrameWriter FWriter;
};

// Little-endian int32 values as bytes.
inline std::vector<uint8_t> LE32s(std::initializer_list<int32_t> Values)
{
    std::vector<uint8_t> B;
    // The value 5 becomes 05 00 00 00; the unsigned cast makes the shift of negative values plain
    // bit movement.
    for (int32_t V : Values)
        for (int I = 0; I < 4; ++I)
            B.push_back(uint8_t(uint32_t(V) >> (8 * I)));
    return B;
}
