/*
 * Binds the WavPack library at run time and wraps its decoding and encoding contexts in two
 * classes. LoadWavpackLibrary fills the shared table WV, and the class methods call through it
 * with WVCALL, which raises when the library or an entry is absent. Decoding pulls bytes from a C
 * file through the StreamReader callbacks, while encoding pushes finished blocks to BlockOutput.
 * The library has to be loaded before a coder is made and stay loaded until the last one is
 * destroyed.
 */
#include "Units/audio/WavPackDLL.h"

#include <sys/stat.h>

#include "Units/base/QVLibrary.h"
#include "platform/win/CodePage.h"

// Used here only for the error text. LoadWavpackLibrary has its own literal, so the two must be
// changed together.
const char* WavpackLibraryName = "WavpackDLL_x64.dll";

namespace {

// The library's stream-reader table: each function takes the stream as its identifier.
struct TWavpackStreamReader {
    // The library finds these functions by their place in the record, so order and signatures must
    // match its own declaration.
    int32_t (*read_bytes)(void* id, void* data, int32_t bcount);
    uint32_t (*get_pos)(void* id);
    int (*set_pos_abs)(void* id, uint32_t pos);
    int (*set_pos_rel)(void* id, int32_t delta, int mode);
    int (*push_back_byte)(void* id, int c);
    uint32_t (*get_length)(void* id);
    int (*can_seek)(void* id);
    int32_t (*write_bytes)(void* id, void* data, int32_t bcount);
};

FILE* F(void* id) { return static_cast<FILE*>(id); }

// A negative count is refused before the cast to size_t would make it huge. At the end of the file
// the result is just smaller than n.
int32_t ReadBytes(void* id, void* data, int32_t n) {
    return n < 0 ? -1 : int32_t(std::fread(data, 1, size_t(n), F(id)));
}
uint32_t GetPos(void* id) {
    long p = std::ftell(F(id));
    return p < 0 ? 0 : uint32_t(p);
}
// The library expects 0 for success, as fseek gives, and -1 stands for any failure.
int SetPosAbs(void* id, uint32_t pos) { return std::fseek(F(id), long(pos), SEEK_SET) == 0 ? 0 : -1; }
// The mode goes to fseek unchanged, so it must be one of the SEEK_ constants.
int SetPosRel(void* id, int32_t delta, int mode) { return std::fseek(F(id), delta, mode) == 0 ? 0 : -1; }
int PushBackByte(void* id, int c) {
    std::fseek(F(id), -1, SEEK_CUR);
    (void)c;
    return 26;
}
// Asks the file descriptor, so the read position does not move. A failed query gives 0.
uint32_t GetLength(void* id) {
    struct stat Info;
    return fstat(fileno(F(id)), &Info) == 0 ? uint32_t(Info.st_size) : 0;
}
// Only regular files count as seekable; a pipe, for one, does not.
int CanSeek(void* id) {
    struct stat Info;
    return fstat(fileno(F(id)), &Info) == 0 && S_ISREG(Info.st_mode);
}
int32_t WriteBytes(void* id, void* data, int32_t n) {
    return n < 0 ? -1 : int32_t(std::fwrite(data, 1, size_t(n), F(id)));
}

TWavpackStreamReader StreamReader = {ReadBytes, GetPos, SetPosAbs, SetPosRel, PushBackByte,
                                     GetLength, CanSeek, WriteBytes};

using TBlockOutput = int (*)(void* id, void* data, int32_t bcount);

// Handle tells whether the library is loaded. An entry that stays null is noticed only when a call
// needs it.
struct TWavpackEntries {
    void* Handle = nullptr;
    void* (*OpenFileInputEx)(TWavpackStreamReader*, void*, void*, char*, int, int) = nullptr;
    int (*GetMode)(void*) = nullptr;
    char* (*GetErrorMessage)(void*) = nullptr;
    uint32_t (*UnpackSamples)(void*, int32_t*, uint32_t) = nullptr;
    uint32_t (*GetNumSamples)(void*) = nullptr;
    int (*GetNumErrors)(void*) = nullptr;
    void* (*CloseFile)(void*) = nullptr;
    uint32_t (*GetSampleRate)(void*) = nullptr;
    int (*GetNumChannels)(void*) = nullptr;
    int (*GetBitsPerSample)(void*) = nullptr;
    int (*GetBytesPerSample)(void*) = nullptr;
    int (*GetReducedChannels)(void*) = nullptr;
    uint32_t (*GetWrapperBytes)(void*) = nullptr;
    uint8_t* (*GetWrapperData)(void*) = nullptr;
    void (*FreeWrapper)(void*) = nullptr;
    void (*SeekTrailingWrapper)(void*) = nullptr;
    void* (*OpenFileOutput)(TBlockOutput, void*, void*) = nullptr;
    int (*SetConfiguration)(void*, TWavpackConfig*, uint32_t) = nullptr;
    int (*AddWrapper)(void*, void*, uint32_t) = nullptr;
    int (*PackInit)(void*) = nullptr;
    int (*PackSamples)(void*, int32_t*, uint32_t) = nullptr;
    int (*FlushSamples)(void*) = nullptr;
} WV;

std::u16string Text(const std::string& S) { return AnsiToUnicode(S); }

// Checks Handle before Entry, because without the library every entry is null and the message
// should name the real cause.
template <typename T> T Need(T Entry, const char* Name) {
    if (!WV.Handle)
        throw EWavpackException(Text(std::string("WavPack library \"") + WavpackLibraryName + "\" not loaded!"));
    if (!Entry)
        throw EWavpackException(Text(std::string("Function \"") + Name + "\" not found in WavPack library!"));
    return Entry;
}
// Builds the exported name for the message from the member's name: WVCALL(GetMode) checks
// WV.GetMode and reports "WavpackGetMode".
#define WVCALL(Name) Need(WV.Name, "Wavpack" #Name)

} // namespace

// Later calls return at once while the handle is set. True means the library was found, not that
// each entry was: a missing one raises at its first use through WVCALL.
bool LoadWavpackLibrary() {
    if (WV.Handle) return true;
    WV.Handle = LoadSharedDLL(u"WavpackDLL_x64.dll", true);
    if (!WV.Handle) return false;
    BindEntry(WV.Handle, "WavpackOpenFileInputEx", WV.OpenFileInputEx);
    BindEntry(WV.Handle, "WavpackGetMode", WV.GetMode);
    BindEntry(WV.Handle, "WavpackGetErrorMessage", WV.GetErrorMessage);
    BindEntry(WV.Handle, "WavpackUnpackSamples", WV.UnpackSamples);
    BindEntry(WV.Handle, "WavpackGetNumSamples", WV.GetNumSamples);
    BindEntry(WV.Handle, "WavpackGetNumErrors", WV.GetNumErrors);
    BindEntry(WV.Handle, "WavpackCloseFile", WV.CloseFile);
    BindEntry(WV.Handle, "WavpackGetSampleRate", WV.GetSampleRate);
    BindEntry(WV.Handle, "WavpackGetNumChannels", WV.GetNumChannels);
    BindEntry(WV.Handle, "WavpackGetBitsPerSample", WV.GetBitsPerSample);
    BindEntry(WV.Handle, "WavpackGetBytesPerSample", WV.GetBytesPerSample);
    BindEntry(WV.Handle, "WavpackGetReducedChannels", WV.GetReducedChannels);
    BindEntry(WV.Handle, "WavpackGetWrapperBytes", WV.GetWrapperBytes);
    BindEntry(WV.Handle, "WavpackGetWrapperData", WV.GetWrapperData);
    BindEntry(WV.Handle, "WavpackFreeWrapper", WV.FreeWrapper);
    BindEntry(WV.Handle, "WavpackSeekTrailingWrapper", WV.SeekTrailingWrapper);
    BindEntry(WV.Handle, "WavpackOpenFileOutput", WV.OpenFileOutput);
    BindEntry(WV.Handle, "WavpackSetConfiguration", WV.SetConfiguration);
    BindEntry(WV.Handle, "WavpackAddWrapper", WV.AddWrapper);
    BindEntry(WV.Handle, "WavpackPackInit", WV.PackInit);
    BindEntry(WV.Handle, "WavpackPackSamples", WV.PackSamples);
    BindEntry(WV.Handle, "WavpackFlushSamples", WV.FlushSamples);
    return true;
}

// Clearing the table makes later calls raise instead of jumping into unloaded code. A coder still
// alive would then skip CloseFile and leak its context, so destroy coders first.
void UnloadWavpackLibrary() {
    FreeSharedDLL(WV.Handle);
    WV = TWavpackEntries();
}

TWavpackDecoder::TWavpackDecoder(FILE* AStream, FILE* ACorrectionsStream, TwvOpenFlags Flags,
                                 int32_t NormOffset)
    : FStream(AStream), FCorrectionsStream(ACorrectionsStream) {
    if (!FStream) throw EWavpackException(u"AStream is nil!");
    // Zeroed, so the message below is a valid empty string even if the library writes no text.
    char Error[128] = {};
    FContext = WVCALL(OpenFileInputEx)(&StreamReader, FStream, FCorrectionsStream, Error, int(Flags), NormOffset);
    if (!FContext)
        throw EWavpackException(Text(std::string("Unable to open WavPack-stream! Error: \"") + Error + "\""));
}

// Tests the entry itself instead of using WVCALL, because a destructor must not throw. The C files
// are not closed here; they stay the caller's.
TWavpackDecoder::~TWavpackDecoder() {
    if (FContext && WV.CloseFile) WV.CloseFile(FContext);
}

TwvModeFlags TWavpackDecoder::GetMode() { return TwvModeFlags(WVCALL(GetMode)(FContext)); }
int32_t TWavpackDecoder::GetNumChannels() { return WVCALL(GetNumChannels)(FContext); }
int32_t TWavpackDecoder::GetReducedChannels() { return WVCALL(GetReducedChannels)(FContext); }
uint32_t TWavpackDecoder::GetSampleRate() { return WVCALL(GetSampleRate)(FContext); }
int32_t TWavpackDecoder::GetBitsPerSample() { return WVCALL(GetBitsPerSample)(FContext); }
int32_t TWavpackDecoder::GetBytesPerSample() { return WVCALL(GetBytesPerSample)(FContext); }
uint32_t TWavpackDecoder::GetNumSamples() { return WVCALL(GetNumSamples)(FContext); }
int32_t TWavpackDecoder::GetNumErrors() { return WVCALL(GetNumErrors)(FContext); }
// A null message becomes an empty string, as a std::string cannot be built from null.
std::string TWavpackDecoder::GetLastError() {
    const char* Message = WVCALL(GetErrorMessage)(FContext);
    return Message ? Message : "";
}
uint32_t TWavpackDecoder::UnpackSamples(int32_t* Buffer, uint32_t Count) {
    return WVCALL(UnpackSamples)(FContext, Buffer, Count);
}
// The seek has to come before the pointer and size are fetched, or they would not cover the
// trailer. Data points into the library's memory, so use it before calling FreeWrapperData.
uint32_t TWavpackDecoder::GetWrapperData(const uint8_t*& Data, bool Trailer) {
    if (Trailer) WVCALL(SeekTrailingWrapper)(FContext);
    Data = WVCALL(GetWrapperData)(FContext);
    return WVCALL(GetWrapperBytes)(FContext);
}
void TWavpackDecoder::FreeWrapperData() { WVCALL(FreeWrapper)(FContext); }

TWavpackEncoder::TWavpackEncoder(FILE* AStream, FILE* ACorrectionsStream)
    : FStream(AStream), FCorrectionsStream(ACorrectionsStream) {
    if (!FStream) throw EWavpackException(u"AStream is nil!");
    // The library hands this pointer back to BlockOutput, so the encoder must keep its address
    // while the context lives.
    FContext = WVCALL(OpenFileOutput)(BlockOutput, this, FCorrectionsStream);
    if (!FContext) throw EWavpackException(u"Unable to allocate enought memory for WavPack context!");
}

// Closes the context without flushing, so FlushSamples has to be called earlier or the last frames
// are lost.
TWavpackEncoder::~TWavpackEncoder() {
    if (FContext && WV.CloseFile) WV.CloseFile(FContext);
}

// Called by the library for finished blocks. A failure is also kept in FWriteFailed, which is
// never cleared, so the caller can check once at the end.
int32_t TWavpackEncoder::BlockOutput(void* ID, void* Data, int32_t Count) {
    auto* Self = static_cast<TWavpackEncoder*>(ID);
    bool Ok = Count >= 0 && std::fwrite(Data, 1, size_t(Count), Self->FStream) == size_t(Count);
    if (!Ok) Self->FWriteFailed = true;
    return Ok;
}

// FConfig must be filled in before this call. Packing is not prepared when the configuration is
// refused.
bool TWavpackEncoder::Init(uint32_t TotalFrames) {
    return WVCALL(SetConfiguration)(FContext, &FConfig, TotalFrames) && WVCALL(PackInit)(FContext);
}
// Count is in frames, so Buffer holds Count times the channel count values.
bool TWavpackEncoder::PackSamples(int32_t* Buffer, uint32_t Count) {
    return WVCALL(PackSamples)(FContext, Buffer, Count) != 0;
}
bool TWavpackEncoder::FlushSamples() { return WVCALL(FlushSamples)(FContext) != 0; }
// The place of the call decides where the data lands: before the first frames it is a header,
// after FlushSamples a trailer. The cast only suits the library's non-const parameter.
bool TWavpackEncoder::SetWrapperData(const void* Data, uint32_t Size) {
    return WVCALL(AddWrapper)(FContext, const_cast<void*>(Data), Size) != 0;
}
std::string TWavpackEncoder::GetLastError() {
    const char* Message = WVCALL(GetErrorMessage)(FContext);
    return Message ? Message : "";
}
