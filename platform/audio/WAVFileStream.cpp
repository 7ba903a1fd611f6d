/*
 * Writes played frames to a WAV file through a temporary one. OpenStream puts down a header with
 * size zero, Deliver appends frames and counts their bytes, and CloseStream rewrites the header
 * with the real size and renames the file. One failed write sticks in FFailed, so the close then
 * discards the temporary file instead of replacing the target.
 */
#include "platform/audio/WAVFileStream.h"

#include "platform/win/ByteOrder.h"
#include "platform/win/FileWrite.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr uint32_t WAVFileHeaderBytes = 44;

} // namespace

TWAVFileStream::TWAVFileStream(std::string FileName, TStreamPacing Pacing)
    : TPacedStream(Pacing), FFileName(std::move(FileName)), FTempName(FFileName + ".part")
{
}

TWAVFileStream::~TWAVFileStream()
{
    CloseStream();
}

bool TWAVFileStream::OpenStream(TStreamRing& Ring, int32_t SampleRate, std::string& Error)
{
    CloseStream();
    FFd = open(FTempName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    FFormat = Ring.Format();
    FRate = SampleRate;
    FDataBytes = 0;
    FFailed = false;
    if (FFd < 0 || !WriteHeader(0)) {
        Error = "Couldn't create the file " + FFileName;
        Discard();
        return false;
    }
    return TPacedStream::OpenStream(Ring, SampleRate, Error);
}

void TWAVFileStream::CloseStream()
{
    TPacedStream::CloseStream();
    if (FFd < 0)
        return;
    // A RIFF size cannot count past 4 GiB: what does not fit is cut at a whole frame.
    const uint32_t Block = StreamFrameBytes(FFormat);
    // Block is 4 or 8, and both give 4294967248 bytes, which leaves room for the 36 that the
    // header adds to the RIFF size.
    const uint64_t MaxData = (0xFFFFFFFFull - WAVFileHeaderBytes) / Block * Block;
    const uint32_t DataBytes = uint32_t(std::min(FDataBytes, MaxData));
    // The rename stands last in the chain, so the target's name is taken only after header, length
    // and sync have succeeded.
    if (FFailed || !WriteHeader(DataBytes) || ftruncate(FFd, off_t(WAVFileHeaderBytes + DataBytes)) != 0 ||
        fsync(FFd) != 0 || close(FFd) != 0 || std::rename(FTempName.c_str(), FFileName.c_str()) != 0) {
        FFailed = true;
        Discard();
        return;
    }
    FFd = -1;
}

void TWAVFileStream::Deliver(const uint8_t* Data, int32_t Frames)
{
    const size_t Bytes = size_t(Frames) * StreamFrameBytes(FFormat);
    if (FFailed || !WriteAllBytes(FFd, Data, Bytes)) {
        FFailed = true;
        return;
    }
    FDataBytes += Bytes;
}

bool TWAVFileStream::WriteHeader(uint32_t DataBytes)
{
    const bool Float = FFormat == TStreamSampleFormat::Float32;
    const uint32_t Bits = Float ? 32 : 16, Block = 2 * Bits / 8;
    uint8_t Header[WAVFileHeaderBytes];
    std::memcpy(Header, "RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 36 header bytes plus the data.
    PutLE32(Header + 4, WAVFileHeaderBytes - 8 + DataBytes);
    std::memcpy(Header + 8, "WAVEfmt ", 8);
    PutLE32(Header + 16, 16);
    PutLE16(Header + 20, Float ? 3 : 1);
    PutLE16(Header + 22, 2);
    PutLE32(Header + 24, uint32_t(FRate));
    PutLE32(Header + 28, uint32_t(FRate) * Block);
    PutLE16(Header + 32, Block);
    PutLE16(Header + 34, Bits);
    std::memcpy(Header + 36, "data", 4);
    PutLE32(Header + 40, DataBytes);
    // pwrite leaves the file offset alone, so the seek is what puts the first delivered frames
    // behind the header.
    return pwrite(FFd, Header, sizeof Header, 0) == ssize_t(sizeof Header) &&
           lseek(FFd, 0, SEEK_END) >= 0;
}

void TWAVFileStream::Discard()
{
    if (FFd >= 0)
        close(FFd);
    FFd = -1;
    unlink(FTempName.c_str());
}
