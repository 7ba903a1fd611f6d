#include "Units/host/ProbeAnswer.h"

#include <algorithm>
#include <cstring>

#include "platform/vst/ClassID.h"
#include "platform/win/CodePage.h"

namespace {

constexpr char AnswerMagic[] = {'V', 'N', 'P', 'R', 1};
constexpr uint32_t MaxLogLines = 64;
constexpr uint32_t MaxResults = 1024;
constexpr uint32_t MaxTextBytes = 1024;
constexpr TPluginScanResultFlags KnownFlags = srfWasVerified | srfError | srfSkipped | srf64Bit;

void PutU32(std::string& Out, uint32_t V)
{
    for (int I = 0; I < 4; ++I)
        Out += char(uint8_t(V >> (8 * I)));
}

void PutText(std::string& Out, const std::u16string& Text)
{
    const std::string Bytes(Utf8Head(Utf16ToUtf8(Text), MaxTextBytes));
    PutU32(Out, uint32_t(Bytes.size()));
    Out += Bytes;
}

class TReader {
public:
    explicit TReader(std::string_view SetBytes) : Bytes(SetBytes) {}

    bool Take(void* Out, size_t Size)
    {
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
        V = uint32_t(B[0]) | uint32_t(B[1]) << 8 | uint32_t(B[2]) << 16 | uint32_t(B[3]) << 24;
        return true;
    }
    bool Text(std::u16string& Out)
    {
        uint32_t Size = 0;
        if (!U32(Size) || Size > MaxTextBytes || Bytes.size() - Pos < Size)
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

bool ClassFits(int8_t PlugClass, int32_t BaseClass)
{
    return BaseClass == 8 ? PlugClass == 7 || PlugClass == 8 : PlugClass == 0 || PlugClass == 4;
}

bool ReadResult(TReader& In, const std::u16string& FileName, int32_t BaseClass, TPluginScanResult& R)
{
    std::u16string Name, Category, Vendor;
    int8_t PlugClass = 0, NumInputs = 0, NumOutputs = 0;
    uint8_t Flags = 0;
    uint32_t Magic = 0;
    char ID[16];
    if (!In.Text(Name) || !In.I8(PlugClass) || !In.I8(NumInputs) || !In.I8(NumOutputs) || !In.U8(Flags) ||
        !In.U32(Magic) || !In.Take(ID, sizeof ID) || !In.Text(Category) || !In.Text(Vendor))
        return false;
    if (!ClassFits(PlugClass, BaseClass) || (Flags & ~KnownFlags) != 0)
        return false;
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
    const uint32_t Lines = uint32_t(std::min<size_t>(Answer.Log.size(), MaxLogLines));
    PutU32(Out, Lines);
    for (uint32_t I = 0; I < Lines; ++I)
        PutText(Out, Answer.Log[I]);
    const uint32_t Count = uint32_t(std::min<size_t>(Answer.Results.size(), MaxResults));
    PutU32(Out, Count);
    for (uint32_t I = 0; I < Count; ++I) {
        const TPluginScanResult& R = Answer.Results[I];
        PutText(Out, R.Name);
        Out += char(R.PlugClass);
        Out += char(R.NumInputs);
        Out += char(R.NumOutputs);
        Out += char(R.Flags);
        PutU32(Out, uint32_t(R.Magic));
        const TUIDValue ID = GUIDToTUID(R.GUID);
        Out.append(ID.data(), ID.size());
        PutText(Out, R.Category);
        PutText(Out, R.VendorName);
    }
    return Out;
}

bool DecodeProbeAnswer(std::string_view Bytes, const std::u16string& FileName, int32_t BaseClass, TProbeAnswer& Out)
{
    Out = TProbeAnswer();
    TProbeAnswer A;
    TReader In(Bytes);
    char Magic[sizeof AnswerMagic];
    uint8_t Ok = 0;
    uint32_t Lines = 0, Count = 0;
    if (!In.Take(Magic, sizeof Magic) || std::memcmp(Magic, AnswerMagic, sizeof Magic) != 0 || !In.U8(Ok) || Ok > 1 ||
        !In.U32(Lines) || Lines > MaxLogLines)
        return false;
    A.Ok = Ok;
    A.Log.resize(Lines);
    for (std::u16string& Line : A.Log)
        if (!In.Text(Line))
            return false;
    if (!In.U32(Count) || Count > MaxResults)
        return false;
    A.Results.resize(Count);
    for (TPluginScanResult& R : A.Results)
        if (!ReadResult(In, FileName, BaseClass, R))
            return false;
    if (!In.AtEnd())
        return false;
    Out = std::move(A);
    return true;
}
