/*
 * Wraps IPP's real FFT for 32-bit or 64-bit float, with spectra in IPP's Pack layout. Init creates
 * one of two specs, and the transforms choose their precision by the spec that exists. Null signal
 * buffers fall back on a block the object owns, allocated on first use, whereas an own work buffer
 * exists only after AllocWorkBuffer.
 */
#include "Units/audio/FFT.h"

#include "Units/audio/IPPLibrary.h"
#include "platform/dsp_ipp/ipps.h"

TFFT::TFFT()
{
    BindIPPLibrary();
}

TFFT::~TFFT()
{
    DeInit();
}

bool TFFT::Init(int32_t SetOrder, TWAVFormat SetFormat, int32_t Hint, int32_t Flag)
{
    // Checked before DeInit, so an unsupported format leaves the previous setup usable. A failed
    // allocation further down does not.
    if (SetFormat != WF_32F && SetFormat != WF_64F)
        return false;
    DeInit();
    const auto AlgHint = static_cast<IppHintAlgorithm>(Hint);
    const IppStatus Status = SetFormat == WF_32F ? ippsFFTInitAlloc_R_32f(&FFTSpec32, SetOrder, Flag, AlgHint)
                                                 : ippsFFTInitAlloc_R_64f(&FFTSpec64, SetOrder, Flag, AlgHint);
    if (Status != ippStsNoErr)
        return false;
    FOrder = SetOrder;
    FFormat = SetFormat;
    return true;
}

void TFFT::DeInit()
{
    if (FFTSpec32)
        ippsFFTFree_R_32f(FFTSpec32);
    if (FFTSpec64)
        ippsFFTFree_R_64f(FFTSpec64);
    FFTSpec32 = nullptr;
    FFTSpec64 = nullptr;
    // Both buffers are sized for the old order and format, so they go with the spec.
    // AllocWorkBuffer has to be called again after each Init.
    FBuffer = {};
    FWorkBuffer = {};
}

void* TFFT::BufferOrOwn(void* Block)
{
    if (Block)
        return Block;
    if (FBuffer.empty())
        FBuffer.assign(size_t(Length()) * size_t(WAVBytesPerSample(FFormat)), 0);
    return FBuffer.data();
}

void* TFFT::WorkOrOwn(void* Block)
{
    // With a null work buffer IPP allocates a temporary one itself on each call that needs it.
    return Block ? Block : (FWorkBuffer.empty() ? nullptr : FWorkBuffer.data());
}

void TFFT::Process(void* SourceBuffer, void* DestBuffer, void* WorkBuffer)
{
    // When both arguments are null, source and destination become the same own block and the
    // in-place branch runs.
    void* Src = BufferOrOwn(SourceBuffer);
    void* Dst = BufferOrOwn(DestBuffer);
    auto* Work = static_cast<Ipp8u*>(WorkOrOwn(WorkBuffer));
    if (FFTSpec32) {
        if (Src == Dst)
            ippsFFTFwd_RToPack_32f_I(static_cast<Ipp32f*>(Dst), FFTSpec32, Work);
        else
            ippsFFTFwd_RToPack_32f(static_cast<const Ipp32f*>(Src), static_cast<Ipp32f*>(Dst), FFTSpec32, Work);
    } else if (FFTSpec64) {
        if (Src == Dst)
            ippsFFTFwd_RToPack_64f_I(static_cast<Ipp64f*>(Dst), FFTSpec64, Work);
        else
            ippsFFTFwd_RToPack_64f(static_cast<const Ipp64f*>(Src), static_cast<Ipp64f*>(Dst), FFTSpec64, Work);
    }
}

void TFFT::InvProcess(void* SourceBuffer, void* DestBuffer, void* WorkBuffer)
{
    void* Src = BufferOrOwn(SourceBuffer);
    void* Dst = BufferOrOwn(DestBuffer);
    auto* Work = static_cast<Ipp8u*>(WorkOrOwn(WorkBuffer));
    if (FFTSpec32) {
        if (Src == Dst)
            ippsFFTInv_PackToR_32f_I(static_cast<Ipp32f*>(Dst), FFTSpec32, Work);
        else
            ippsFFTInv_PackToR_32f(static_cast<const Ipp32f*>(Src), static_cast<Ipp32f*>(Dst), FFTSpec32, Work);
    } else if (FFTSpec64) {
        if (Src == Dst)
            ippsFFTInv_PackToR_64f_I(static_cast<Ipp64f*>(Dst), FFTSpec64, Work);
        else
            ippsFFTInv_PackToR_64f(static_cast<const Ipp64f*>(Src), static_cast<Ipp64f*>(Dst), FFTSpec64, Work);
    }
}

int32_t TFFT::GetWorkBufferSize() const
{
    int Size = 0;
    IppStatus Status = ippStsNullPtrErr;
    if (FFTSpec32)
        Status = ippsFFTGetBufSize_R_32f(FFTSpec32, &Size);
    else if (FFTSpec64)
        Status = ippsFFTGetBufSize_R_64f(FFTSpec64, &Size);
    // 0 stands for a missing spec as well as for a transform that needs no work buffer.
    return Status == ippStsNoErr ? Size : 0;
}

void TFFT::AllocWorkBuffer()
{
    FWorkBuffer.assign(size_t(GetWorkBufferSize()), 0);
}

int32_t GetFFTOrder(int32_t Length)
{
    int32_t N = 1;
    // Finds the smallest order whose length is enough: 1000 and 1024 give 10, 1025 gives 11, and 2
    // or less gives 1. The limit of 30 keeps the shift within int32_t, so longer lengths also get
    // 30.
    while (N < 30 && (int32_t(1) << N) < Length)
        ++N;
    return N;
}
