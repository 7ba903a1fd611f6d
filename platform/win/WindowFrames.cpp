/*
 * Turns requests and answers into length-prefixed byte frames and back, with no I/O of its own.
 * The encoders build a body and Framed puts the head before it. On the receiving side TFrameReader
 * gathers a stream's bytes until a body is whole, and the decoders accept a body only when its
 * size matches its fields exactly.
 */
#include "platform/win/WindowFrames.h"

#include <algorithm>

#include "platform/win/ByteOrder.h"

namespace wincore {

namespace {

constexpr size_t CopyDataHead = 1 + 8 + 4;
constexpr size_t RegisteredFixed = 1 + 2 + 8 + 8;
constexpr size_t MaxBody = MaxFrameBytes - FrameHeadBytes;

std::vector<uint8_t> Framed(std::vector<uint8_t> Body)
{
    // A real frame has at least its four head bytes, so an empty result can only mean failure.
    if (Body.size() > MaxBody)
        return {};
    std::vector<uint8_t> Frame(FrameHeadBytes);
    PutLE32(Frame.data(), uint32_t(Body.size()));
    Frame.insert(Frame.end(), Body.begin(), Body.end());
    return Frame;
}

} // namespace

std::vector<uint8_t> EncodeRequest(const TFrameRequest& R)
{
    std::vector<uint8_t> Body{uint8_t(R.Kind)};
    switch (R.Kind) {
    case TFrameRequest::CopyData:
        // Refused before the copy, which also keeps the 32-bit count exact. The 13 head bytes are
        // not counted yet: 65,530 bytes pass here, then make a body of 65,543 that Framed refuses.
        if (R.Bytes.size() > MaxBody)
            return {};
        Body.resize(CopyDataHead);
        PutLE64(&Body[1], R.DataId);
        PutLE32(&Body[9], uint32_t(R.Bytes.size()));
        Body.insert(Body.end(), R.Bytes.begin(), R.Bytes.end());
        break;
    case TFrameRequest::Registered:
        if (R.Name.empty() || R.Name.size() > UINT16_MAX)
            return {};
        // For a name of 3 units the body is 25 bytes: the name at 3, WParam at 9, LParam at 17.
        Body.resize(RegisteredFixed + 2 * R.Name.size());
        PutLE16(&Body[1], uint32_t(R.Name.size()));
        for (size_t I = 0; I < R.Name.size(); ++I)
            PutLE16(&Body[3 + 2 * I], R.Name[I]);
        PutLE64(&Body[3 + 2 * R.Name.size()], uint64_t(R.WParam));
        PutLE64(&Body[11 + 2 * R.Name.size()], uint64_t(R.LParam));
        break;
    case TFrameRequest::Present:
        break;
    }
    return Framed(std::move(Body));
}

std::vector<uint8_t> EncodeAnswer(int64_t Result)
{
    std::vector<uint8_t> Body(8);
    PutLE64(Body.data(), uint64_t(Result));
    return Framed(std::move(Body));
}

std::optional<TFrameRequest> DecodeRequest(const uint8_t* Body, size_t Size)
{
    if (Size == 0 || Size > MaxBody)
        return std::nullopt;
    TFrameRequest R;
    switch (Body[0]) {
    case TFrameRequest::CopyData: {
        // The size test comes first: it keeps the read of the count inside the body and the
        // subtraction from wrapping.
        if (Size < CopyDataHead || GetLE32(Body + 9) != Size - CopyDataHead)
            return std::nullopt;
        R.Kind = TFrameRequest::CopyData;
        R.DataId = GetLE64(Body + 1);
        R.Bytes.assign(Body + CopyDataHead, Body + Size);
        return R;
    }
    case TFrameRequest::Registered: {
        if (Size < RegisteredFixed)
            return std::nullopt;
        const size_t Units = GetLE16(Body + 1);
        if (Units == 0 || Size != RegisteredFixed + 2 * Units)
            return std::nullopt;
        R.Kind = TFrameRequest::Registered;
        for (size_t I = 0; I < Units; ++I)
            R.Name.push_back(char16_t(GetLE16(Body + 3 + 2 * I)));
        R.WParam = int64_t(GetLE64(Body + 3 + 2 * Units));
        R.LParam = int64_t(GetLE64(Body + 11 + 2 * Units));
        return R;
    }
    case TFrameRequest::Present:
        if (Size != 1)
            return std::nullopt;
        R.Kind = TFrameRequest::Present;
        return R;
    default:
        return std::nullopt;
    }
}

std::optional<int64_t> DecodeAnswer(const uint8_t* Body, size_t Size)
{
    if (Size != 8)
        return std::nullopt;
    return int64_t(GetLE64(Body));
}

TFrameReader::TState TFrameReader::Feed(const uint8_t* Data, size_t Size, size_t& Used)
{
    Used = 0;
    if (FState == Bad)
        return Bad;
    // The finished body stays readable until this call drops it; Bad has no such way back.
    if (FState == Complete) {
        FState = NeedMore;
        FHeadHave = 0;
        FBody.clear();
    }
    if (FHeadHave < FrameHeadBytes) {
        const size_t Take = std::min(Size, FrameHeadBytes - FHeadHave);
        std::copy(Data, Data + Take, FHead + FHeadHave);
        FHeadHave += Take;
        Used = Take;
        if (FHeadHave < FrameHeadBytes)
            return NeedMore;
        FWant = GetLE32(FHead);
        // Checked before the reserve, so a head cannot claim more memory than one frame needs.
        if (FWant > MaxBody)
            return FState = Bad;
        FBody.reserve(FWant);
    }
    // Stops at the frame's end: given 20 bytes that start a frame with an 8-byte body, Used is 12
    // and the other 8 are left to the caller. An announced length of 0 completes the frame with
    // its head.
    const size_t Take = std::min(Size - Used, FWant - FBody.size());
    FBody.insert(FBody.end(), Data + Used, Data + Used + Take);
    Used += Take;
    if (FBody.size() == FWant)
        FState = Complete;
    return FState;
}

} // namespace wincore
