/*
 * Turns a probe's answer into bytes and back. The order is the mark, the success byte, the counted
 * log lines and the counted results; numbers are little-endian and texts are UTF-8 with their byte
 * length in front. The encoder cuts to the same limits that the decoder enforces. Any change to
 * the fields or their order must be made on both sides.
 */
#include "Units/host/ProbeAnswer.h"

#include <algorithm>
#include <cstring>

#include "platform/vst/ClassID.h"
#include "platform/win/CodePage.h"

namespace {

// An array without a terminating zero, so sizeof is exactly the five bytes written and compared.
constexpr char AnswerMagic[] = {'V', 'N', 'P', 'R', 1};
constexpr uint32_t MaxAnswerLogLines = 64;
constexpr uint32_t MaxAnswerResults = 1024;
constexpr uint32_t MaxAnswerTextBytes = 1024;
// A result with any other bit set is refused, so a new flag the probe is to send must be added
// here too.
constexpr TPluginScanResultFlags AnswerKnownFlags = srfWasVerified | srfError | srfSkipped | srf64Bit;

// Lowest byte first: 0x01020304 is written as 04 03 02 01.
void PutAnswerU32(std::string& Out, uint32_t V)
{
    for (int I = 0; I < 4; ++I)
        Out += char(uint8_t(V >> (8 * I)));
}

void PutAnswerText(std::string& Out, const std::u16string& Text)
{
    // Cut before the length is taken, so that the length matches the bytes that follow.
    const std::string Bytes(Utf8Head(Utf16ToUtf8(Text), MaxAnswerTextBytes));
    PutAnswerU32(Out, uint32_t(Bytes.size()));
    Out += Bytes;
}

class TProbeAnswerReader {
public:
    explicit TProbeAnswerReader(std::string_view SetBytes) : Bytes(SetBytes) {}

    bool Take(void* Out, size_t Size)
    {
        // Pos never passes the end, so this subtraction cannot wrap, whereas Pos + Size could for
        // a huge Size. On failure nothing is consumed.
        if (Bytes.size() - Pos < Size)
            return false;
        std::memcpy(Out, Bytes.data() + Pos, Size);
        Pos += Size;
        return true;
    }
    bool U8(uint8_t& V) { return Take(&V, 1); }
    bool I8(int8_t& V) { return Take(&V, 1); }
    bool U32(uint32_t& V)
    {
        uint8_t B[4];
        if (!Take(B, 4))
            return false;
        // Bytes 2C 01 00 00 give 300. B is unsigned, so a byte from 0x80 up does not spread its
        // sign into the higher bits.
        V = uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24;
        return true;
    }
    bool Text(std::u16string& Out)
    {
        uint32_t Size = 0;
        // The length is checked against both the limit and the bytes left before any text is
        // taken.
        if (!U32(Size) || Size > MaxAnswerTextBytes || Bytes.size() - Pos < Size)
            return false;
        const std::string_view Raw = Bytes.substr(Pos, Size);
        if (!IsValidUtf8(Raw))
            return false;
        Out = Utf8ToUtf16(Raw);
        Pos += Size;
        return true;
    }
    bool AtEnd() const { return Pos == Bytes.size(); }

private:
    std::string_view Bytes;
    size_t Pos = 0;
};

// Ties the claimed class to the kind of file probed: base class 8 accepts 7 and 8, any other
// accepts 0 and 4.
bool AnswerClassFits(int8_t PlugClass, int32_t BaseClass)
{
    return BaseClass == 8 ? PlugClass == 7 || PlugClass == 8 : PlugClass == 0 || PlugClass == 4;
}

bool ReadAnswerResult(TProbeAnswerReader& In, const std::u16string& FileName, int32_t BaseClass, TPluginScanResult& R)
{
    std::u16string Name, Category, Vendor;
    int8_t PlugClass = 0, NumInputs = 0, NumOutputs = 0;
    uint8_t Flags = 0;
    uint32_t Magic = 0;
    char ID[16];
    // The order of these reads is the format, and the first failure stops the chain. The channel
    // counts are signed bytes, so 0xFF reads as -1.
    if (!In.Text(Name) || !In.I8(PlugClass) || !In.I8(NumInputs) || !In.I8(NumOutputs) || !In.U8(Flags) ||
        !In.U32(Magic) || !In.Take(ID, sizeof ID) || !In.Text(Category) || !In.Text(Vendor))
        return false;
    if (!AnswerClassFits(PlugClass, BaseClass) || (Flags & ~AnswerKnownFlags) != 0)
        return false;
    // R is touched only after every check has passed. Init comes before the assignments, so that
    // it cannot undo them.
    R.Init(FileName, Flags & srf64Bit, BaseClass);
    R.Name = Name;
    R.PlugClass = PlugClass;
    R.NumInputs = NumInputs;
    R.NumOutputs = NumOutputs;
    R.Flags = Flags;
    R.Magic = int32_t(Magic);
    R.GUID = TUIDToGUID(ID);
    R.Category = Category;
    R.VendorName = Vendor;
    return true;
}

} // namespace

std::string EncodeProbeAnswer(const TProbeAnswer& Answer)
{
    std::string Out(AnswerMagic, sizeof AnswerMagic);
    Out += char(Answer.Ok ? 1 : 0);
    // The same capped number is written and used for the loop, so the count matches the lines that
    // follow.
    const uint32_t Lines = uint32_t(std::min<size_t>(Answer.Log.size(), MaxAnswerLogLines));
    PutAnswerU32(Out, Lines);
    for (uint32_t I = 0; I < Lines; ++I)
        PutAnswerText(Out, Answer.Log[I]);
    const uint32_t Count = uint32_t(std::min<size_t>(Answer.Results.size(), MaxAnswerResults));
    PutAnswerU32(Out, Count);
    for (uint32_t I = 0; I < Count; ++I) {
        const TPluginScanResult& R = Answer.Results[I];
        PutAnswerText(Out, R.Name);
        Out += char(R.PlugClass);
        Out += char(R.NumInputs);
        Out += char(R.NumOutputs);
        Out += char(R.Flags);
        PutAnswerU32(Out, uint32_t(R.Magic));
        const TUIDValue ID = GUIDToTUID(R.GUID);
        // The raw identifier has no length in front; the reader takes exactly 16 bytes.
        Out.append(ID.data(), ID.size());
        PutAnswerText(Out, R.Category);
        PutAnswerText(Out, R.VendorName);
    }
    return Out;
}

bool DecodeProbeAnswer(std::string_view Bytes, const std::u16string& FileName, int32_t BaseClass, TProbeAnswer& Out)
{
    Out = TProbeAnswer();
    // Everything is read into A and moved to Out only at the end, so a failure halfway leaves no
    // partial answer.
    TProbeAnswer A;
    TProbeAnswerReader In(Bytes);
    char Magic[sizeof AnswerMagic];
    uint8_t Ok = 0;
    uint32_t Lines = 0, Count = 0;
    if (!In.Take(Magic, sizeof Magic) || std::memcmp(Magic, AnswerMagic, sizeof Magic) != 0 || !In.U8(Ok) || Ok > 1 ||
        !In.U32(Lines) || Lines > MaxAnswerLogLines)
        return false;
    A.Ok = Ok;
    // Lines is at most 64 here, so a false count cannot cause a large allocation; the same holds
    // for the 1024 results below.
    A.Log.resize(Lines);
    for (std::u16string& Line : A.Log)
        if (!In.Text(Line))
            return false;
    if (!In.U32(Count) || Count > MaxAnswerResults)
        return false;
    A.Results.resize(Count);
    for (TPluginScanResult& R : A.Results)
        if (!ReadAnswerResult(In, FileName, BaseClass, R))
            return false;
    if (!In.AtEnd())
        return false;
    Out = std::move(A);
    return true;
}
