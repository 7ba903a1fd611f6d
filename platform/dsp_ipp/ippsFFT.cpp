// Real FFTs on FFTW3. FFTW gives N/2 + 1 complex bins; the packed layout is that array shifted
// by one value (the zero imaginary parts at DC and N/2 dropped), so a transform is one FFTW
// execution into the work buffer plus one pass that copies, and scales when the flag asks.
#include "platform/dsp_ipp/ipps.h"

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace {

// Largest order whose work size still fits an int in double precision: order 27 needs 16 * (2^26 +
// 1) + 64 = 1073741904 bytes, while order 28 would pass 2^31 - 1.
constexpr int MaxOrder = 27;
// Must stay a power of two, because AlignedWork rounds with a bit mask.
constexpr uintptr_t WorkAlign = 64;

// Maps a sample type to FFTW's matching API. The primary template has no definition, so any type
// but float and double fails to compile.
template <typename T> struct Fftw;

template <> struct Fftw<float> {
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;
    static void* Malloc(size_t n) { return fftwf_malloc(n); }
    static void Free(void* p) { fftwf_free(p); }
    static Plan R2C(int n, float* in, Complex* out, unsigned flags) { return fftwf_plan_dft_r2c_1d(n, in, out, flags); }
    static Plan C2R(int n, Complex* in, float* out, unsigned flags) { return fftwf_plan_dft_c2r_1d(n, in, out, flags); }
    static void Destroy(Plan p) { fftwf_destroy_plan(p); }
    // Runs a plan on arrays other than those it was planned with. FFTW then requires the same
    // length, the same out-of-place arrangement and, unless planned with FFTW_UNALIGNED, the same
    // alignment.
    static void Exec(Plan p, float* in, Complex* out) { fftwf_execute_dft_r2c(p, in, out); }
    static void Exec(Plan p, Complex* in, float* out) { fftwf_execute_dft_c2r(p, in, out); }
    static int AlignmentOf(const float* p) { return fftwf_alignment_of(const_cast<float*>(p)); }
};

template <> struct Fftw<double> {
    using Plan = fftw_plan;
    using Complex = fftw_complex;
    static void* Malloc(size_t n) { return fftw_malloc(n); }
    static void Free(void* p) { fftw_free(p); }
    static Plan R2C(int n, double* in, Complex* out, unsigned flags) { return fftw_plan_dft_r2c_1d(n, in, out, flags); }
    static Plan C2R(int n, Complex* in, double* out, unsigned flags) { return fftw_plan_dft_c2r_1d(n, in, out, flags); }
    static void Destroy(Plan p) { fftw_destroy_plan(p); }
    static void Exec(Plan p, double* in, Complex* out) { fftw_execute_dft_r2c(p, in, out); }
    static void Exec(Plan p, Complex* in, double* out) { fftw_execute_dft_c2r(p, in, out); }
    static int AlignmentOf(const double* p) { return fftw_alignment_of(const_cast<double*>(p)); }
};

// The four plans of one length: forward and inverse, for SIMD-aligned real arrays and for any.
// The complex side is always our aligned work buffer.
template <typename T> struct PlanSet {
    // Index 0 needs a real array whose AlignmentOf is 0; index 1 takes any address. Forward and
    // Inverse choose by testing the caller's pointer.
    typename Fftw<T>::Plan Fwd[2];
    typename Fftw<T>::Plan Inv[2];
};

// Plans are kept until the process ends: a set-up made again for a known length costs no
// planning. The lock guards the cache and our own planning.
std::mutex PlannerLock;

// aubio plans single-precision transforms with the same FFTW under a lock of its own, and
// FFTW's planner is not re-entrant: let FFTW serialise every planner in the process.
const bool FloatPlannerShared = (fftwf_make_planner_thread_safe(), true);

template <typename T> struct PlanCache {
    // Keyed by order, not by length. Inserting into a std::map does not move its nodes, so the
    // PlanSet pointers kept in specs stay valid as the cache grows.
    std::map<int, PlanSet<T>> Sets;
    ~PlanCache()
    {
        for (auto& [Order, Set] : Sets)
            for (auto Plan : {Set.Fwd[0], Set.Fwd[1], Set.Inv[0], Set.Inv[1]})
                Fftw<T>::Destroy(Plan);
    }
};

// Returns the cached plans for an order, making them on first use, or null if allocation or
// planning fails. Order must already be range-checked, since it is used as a shift count.
template <typename T>
const PlanSet<T>* GetPlans(int Order)
{
    using F = Fftw<T>;
    // One cache per precision, as each instantiation has its own static; both share PlannerLock.
    static PlanCache<T> Cache;
    // Held from the lookup to the insertion, so two threads asking for a new order cannot both
    // plan it.
    std::lock_guard<std::mutex> Guard(PlannerLock);
    auto It = Cache.Sets.find(Order);
    if (It != Cache.Sets.end())
        return &It->second;
    const int N = 1 << Order;
    // The extra value lets Real + 1 start a full array of N values that is off the SIMD boundary,
    // for the plans of index 1.
    T* Real = static_cast<T*>(F::Malloc(sizeof(T) * (N + 1)));
    auto* Cplx = static_cast<typename F::Complex*>(F::Malloc(sizeof(typename F::Complex) * (N / 2 + 1)));
    if (!Real || !Cplx) {
        F::Free(Real);
        F::Free(Cplx);
        return nullptr;
    }
    PlanSet<T> Set{};
    // Estimated plans: planning measures nothing, so set-up is quick and results repeatable.
    const unsigned Flags = FFTW_ESTIMATE;
    Set.Fwd[0] = F::R2C(N, Real, Cplx, Flags);
    // The inverse may overwrite its complex input. That is harmless because Inverse feeds it the
    // work buffer, not the caller's data.
    Set.Inv[0] = F::C2R(N, Cplx, Real, Flags | FFTW_DESTROY_INPUT);
    Set.Fwd[1] = F::R2C(N, Real + 1, Cplx, Flags | FFTW_UNALIGNED);
    Set.Inv[1] = F::C2R(N, Cplx, Real + 1, Flags | FFTW_UNALIGNED | FFTW_DESTROY_INPUT);
    // The arrays served only to show FFTW the layout and alignment; each execution passes its own.
    F::Free(Real);
    F::Free(Cplx);
    if (!Set.Fwd[0] || !Set.Inv[0] || !Set.Fwd[1] || !Set.Inv[1]) {
        // Drops whatever was planned. Nothing enters the cache, so a later call for this order
        // tries again.
        for (auto Plan : {Set.Fwd[0], Set.Fwd[1], Set.Inv[0], Set.Inv[1]})
            if (Plan)
                F::Destroy(Plan);
        return nullptr;
    }
    return &Cache.Sets.emplace(Order, Set).first->second;
}

// State of one transform, not changed after InitAlloc. Plans is borrowed from the cache and shared
// by specs of equal order; OwnBuffer belongs to the spec.
template <typename T> struct FFTSpec {
    int Order;
    int N;
    T FwdScale;
    T InvScale;
    const PlanSet<T>* Plans;
    // Used when the caller passes no buffer. Threads sharing one spec must then each pass their
    // own, or they would overwrite each other's work.
    Ipp8u* OwnBuffer;
};

// Room for N/2 + 1 complex values plus slack for rounding the start up. For float and N = 8 that
// is 4 * 2 * 5 + 64 = 104 bytes.
template <typename T>
int WorkBytes(int N)
{
    return int(sizeof(T) * 2 * (N / 2 + 1) + WorkAlign);
}

// Builds a spec and hands ownership to the caller, to be released with Free. T is read from the
// spec's own scale field. After the null check, *ppSpec is null on every failure.
template <typename TSpec, typename T = decltype(TSpec::FwdScale)>
IppStatus InitAlloc(TSpec** ppSpec, int Order, int Flag)
{
    if (!ppSpec)
        return ippStsNullPtrErr;
    *ppSpec = nullptr;
    if (Order < 0 || Order > MaxOrder)
        return ippStsFftOrderErr;
    const int N = 1 << Order;
    T FwdScale = 1, InvScale = 1;
    // FFTW does not normalise, so forward then inverse multiplies by N. For N = 8 the first two
    // flags put 1/8 on one side, the third puts about 0.3536 on both, and the fourth leaves the
    // factor of 8 in.
    switch (Flag) {
    case IPP_FFT_DIV_FWD_BY_N: FwdScale = T(1) / T(N); break;
    case IPP_FFT_DIV_INV_BY_N: InvScale = T(1) / T(N); break;
    case IPP_FFT_DIV_BY_SQRTN: FwdScale = InvScale = T(1 / std::sqrt(double(N))); break;
    case IPP_FFT_NODIV_BY_ANY: break;
    default: return ippStsFftFlagErr;
    }
    const PlanSet<T>* Plans = GetPlans<T>(Order);
    auto* Own = Plans ? static_cast<Ipp8u*>(std::malloc(size_t(WorkBytes<T>(N)))) : nullptr;
    TSpec* Setup = nullptr;
    try {
        // The inner braces initialise the FFTSpec base, in the order of its fields.
        if (Own)
            Setup = new TSpec{{Order, N, FwdScale, InvScale, Plans, Own}};
    } catch (const std::bad_alloc&) {
    }
    // Reached when planning, malloc or new failed. Own may be null here, which free accepts; plans
    // already made stay cached.
    if (!Setup) {
        std::free(Own);
        return ippStsMemAllocErr;
    }
    *ppSpec = Setup;
    return ippStsNoErr;
}

template <typename TSpec>
IppStatus Free(TSpec* pSpec)
{
    if (!pSpec)
        return ippStsNullPtrErr;
    // Plans are left alone: the cache owns them and other specs may be using them.
    std::free(pSpec->OwnBuffer);
    delete pSpec;
    return ippStsNoErr;
}

template <typename T>
IppStatus GetBufSize(const FFTSpec<T>* pSpec, int* pSize)
{
    if (!pSpec || !pSize)
        return ippStsNullPtrErr;
    *pSize = WorkBytes<T>(pSpec->N);
    return ippStsNoErr;
}

// Rounds the start of the caller's buffer, or of the spec's own, up to a multiple of 64: address
// 100 becomes (100 + 63) & ~63 = 128. At most 63 bytes are skipped, which WorkBytes allows for, so
// a caller's buffer needs no alignment.
template <typename T>
T* AlignedWork(const FFTSpec<T>& Setup, Ipp8u* pBuffer)
{
    const uintptr_t P = reinterpret_cast<uintptr_t>(pBuffer ? pBuffer : Setup.OwnBuffer);
    return reinterpret_cast<T*>((P + WorkAlign - 1) & ~(WorkAlign - 1));
}

// Transforms into the work buffer, then packs into pDst. The source is no longer needed once
// packing starts, so pSrc and pDst may be the same array.
template <typename T>
IppStatus Forward(const T* pSrc, T* pDst, const FFTSpec<T>* pSpec, Ipp8u* pBuffer)
{
    using F = Fftw<T>;
    if (!pSrc || !pDst || !pSpec)
        return ippStsNullPtrErr;
    const FFTSpec<T>& Setup = *pSpec;
    T* __restrict Work = AlignedWork(Setup, pBuffer);
    // FFTW preserves the input of an out-of-place real-to-complex transform.
    const int Plan = F::AlignmentOf(pSrc) == 0 ? 0 : 1;
    F::Exec(Setup.Plans->Fwd[Plan], const_cast<T*>(pSrc), reinterpret_cast<typename F::Complex*>(Work));
    const int N = Setup.N;
    const T S = Setup.FwdScale;
    T* __restrict Dst = pDst;
    // Work holds re, im pairs. For N = 8, Work[0] goes to Dst[0], Work[2..7] to Dst[1..6] and
    // Work[8] to Dst[7]; Work[1] and Work[9] are dropped.
    const T Nyquist = Work[N];
    Dst[0] = Work[0] * S;
    // The guard matters for N = 1, where N - 2 is negative and would become a huge size_t.
    if (S == T(1))
        std::memcpy(Dst + 1, Work + 2, sizeof(T) * size_t(N > 2 ? N - 2 : 0));
    else
        for (int i = 1; i < N - 1; i++)
            Dst[i] = Work[i + 1] * S;
    // With N = 1 this slot is Dst[0], which already holds the DC value.
    if (N > 1)
        Dst[N - 1] = Nyquist * S;
    return ippStsNoErr;
}

// Unpacks into the work buffer, then transforms into pDst. Scaling the spectrum first gives the
// scaled output, as the transform is linear, and saves a pass over the result. Only the copy is
// destroyed, so a separate pSrc is left intact and in-place use works.
template <typename T>
IppStatus Inverse(const T* pSrc, T* pDst, const FFTSpec<T>* pSpec, Ipp8u* pBuffer)
{
    using F = Fftw<T>;
    if (!pSrc || !pDst || !pSpec)
        return ippStsNullPtrErr;
    const FFTSpec<T>& Setup = *pSpec;
    T* __restrict Work = AlignedWork(Setup, pBuffer);
    const int N = Setup.N;
    const T S = Setup.InvScale;
    const T* __restrict Src = pSrc;
    Work[0] = Src[0] * S;
    Work[1] = 0;
    if (S == T(1))
        std::memcpy(Work + 2, Src + 1, sizeof(T) * size_t(N > 2 ? N - 2 : 0));
    else
        for (int i = 1; i < N - 1; i++)
            Work[i + 1] = Src[i] * S;
    // For N = 1 the buffer has one complex value: Work[N] would be its imaginary part and Work[N +
    // 1] would lie past it.
    if (N > 1) {
        Work[N] = Src[N - 1] * S;
        Work[N + 1] = 0;
    }
    // Here the real array is the output, so pDst decides the plan.
    const int Plan = F::AlignmentOf(pDst) == 0 ? 0 : 1;
    F::Exec(Setup.Plans->Inv[Plan], reinterpret_cast<typename F::Complex*>(Work), pDst);
    return ippStsNoErr;
}

} // namespace

// Complete types for the public handles. They add no fields, so the templates above can work on
// the FFTSpec base.
struct IppsFFTSpec_R_32f : FFTSpec<float> {};
struct IppsFFTSpec_R_64f : FFTSpec<double> {};

// The algorithm hint is ignored; plans depend on the order alone.
IppStatus ippsFFTInitAlloc_R_32f(IppsFFTSpec_R_32f** ppFFTSpec, int order, int flag, IppHintAlgorithm)
{
    return InitAlloc(ppFFTSpec, order, flag);
}
IppStatus ippsFFTFree_R_32f(IppsFFTSpec_R_32f* pFFTSpec) { return Free(pFFTSpec); }
IppStatus ippsFFTGetBufSize_R_32f(const IppsFFTSpec_R_32f* pFFTSpec, int* pBufferSize)
{
    return GetBufSize<float>(pFFTSpec, pBufferSize);
}
IppStatus ippsFFTFwd_RToPack_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
{
    return Forward<float>(pSrc, pDst, pFFTSpec, pBuffer);
}
IppStatus ippsFFTFwd_RToPack_32f_I(Ipp32f* pSrcDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
{
    return Forward<float>(pSrcDst, pSrcDst, pFFTSpec, pBuffer);
}
IppStatus ippsFFTInv_PackToR_32f(const Ipp32f* pSrc, Ipp32f* pDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
{
    return Inverse<float>(pSrc, pDst, pFFTSpec, pBuffer);
}
IppStatus ippsFFTInv_PackToR_32f_I(Ipp32f* pSrcDst, const IppsFFTSpec_R_32f* pFFTSpec, Ipp8u* pBuffer)
{
    return Inverse<float>(pSrcDst, pSrcDst, pFFTSpec, pBuffer);
}

IppStatus ippsFFTInitAlloc_R_64f(IppsFFTSpec_R_64f** ppFFTSpec, int order, int flag, IppHintAlgorithm)
{
    return InitAlloc(ppFFTSpec, order, flag);
}
IppStatus ippsFFTFree_R_64f(IppsFFTSpec_R_64f* pFFTSpec) { return Free(pFFTSpec); }
IppStatus ippsFFTGetBufSize_R_64f(const IppsFFTSpec_R_64f* pFFTSpec, int* pBufferSize)
{
    return GetBufSize<double>(pFFTSpec, pBufferSize);
}
IppStatus ippsFFTFwd_RToPack_64f(const Ipp64f* pSrc, Ipp64f* pDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
{
    return Forward<double>(pSrc, pDst, pFFTSpec, pBuffer);
}
IppStatus ippsFFTFwd_RToPack_64f_I(Ipp64f* pSrcDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
{
    return Forward<double>(pSrcDst, pSrcDst, pFFTSpec, pBuffer);
}
IppStatus ippsFFTInv_PackToR_64f(const Ipp64f* pSrc, Ipp64f* pDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
{
    return Inverse<double>(pSrc, pDst, pFFTSpec, pBuffer);
}
IppStatus ippsFFTInv_PackToR_64f_I(Ipp64f* pSrcDst, const IppsFFTSpec_R_64f* pFFTSpec, Ipp8u* pBuffer)
{
    return Inverse<double>(pSrcDst, pSrcDst, pFFTSpec, pBuffer);
}
