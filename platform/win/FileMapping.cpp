#include "platform/win/FileMapping.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/CodePage.h"

namespace {

// Live views, found by the SIGBUS handler without locks. A slot is claimed by moving Base from
// 0 to the reserved value 1, then published with its end and real base.
struct TViewSlot {
    std::atomic<uintptr_t> Base{0};
    std::atomic<uintptr_t> End{0};
    std::atomic<bool> Faulted{false};
};
constexpr int ViewSlotCount = 4096;
TViewSlot ViewSlots[ViewSlotCount];
std::atomic<int> NextSlotHint{0};

struct sigaction PreviousBusAction;
long PageSize = 4096;

void OnBusError(int Signal, siginfo_t* Info, void* Context) {
    const auto Address = reinterpret_cast<uintptr_t>(Info->si_addr);
    for (TViewSlot& Slot : ViewSlots) {
        const uintptr_t Base = Slot.Base.load(std::memory_order_acquire);
        if (Base <= 1 || Address < Base || Address >= Slot.End.load(std::memory_order_relaxed))
            continue;
        // The file shrank under the view: put a zero page in place of the missing one.
        const uintptr_t Page = Address & ~uintptr_t(PageSize - 1);
        if (mmap(reinterpret_cast<void*>(Page), size_t(PageSize), PROT_READ,
                 MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
            break;
        Slot.Faulted.store(true, std::memory_order_relaxed);
        return;
    }
    // Not one of ours: let the previous disposition act on it.
    if (PreviousBusAction.sa_flags & SA_SIGINFO) {
        if (PreviousBusAction.sa_sigaction) {
            PreviousBusAction.sa_sigaction(Signal, Info, Context);
            return;
        }
    } else if (PreviousBusAction.sa_handler != SIG_DFL && PreviousBusAction.sa_handler != SIG_IGN) {
        PreviousBusAction.sa_handler(Signal);
        return;
    }
    signal(SIGBUS, SIG_DFL); // the faulting access repeats and ends the process as usual
}

void InstallBusHandler() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        PageSize = sysconf(_SC_PAGESIZE);
        struct sigaction Action = {};
        Action.sa_sigaction = OnBusError;
        Action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&Action.sa_mask);
        sigaction(SIGBUS, &Action, &PreviousBusAction);
    });
}

TViewSlot* ClaimSlot() {
    const int Start = NextSlotHint.load(std::memory_order_relaxed);
    for (int i = 0; i < ViewSlotCount; ++i) {
        TViewSlot& Slot = ViewSlots[(Start + i) % ViewSlotCount];
        uintptr_t Free = 0;
        if (Slot.Base.compare_exchange_strong(Free, 1, std::memory_order_acquire)) {
            NextSlotHint.store((Start + i + 1) % ViewSlotCount, std::memory_order_relaxed);
            return &Slot;
        }
    }
    return nullptr;
}

TViewSlot* FindSlot(const void* View) {
    const auto Base = reinterpret_cast<uintptr_t>(View);
    for (TViewSlot& Slot : ViewSlots)
        if (Slot.Base.load(std::memory_order_acquire) == Base)
            return &Slot;
    return nullptr;
}

} // namespace

uint32_t AllocationGranularity() {
    // Views keep Windows' 64 KB allocation granularity (or the page size where that is
    // larger), so that nearby small reads share one view.
    static const uint32_t Granularity = [] {
        const long Page = sysconf(_SC_PAGESIZE);
        return uint32_t(Page > 65536 ? Page : 65536);
    }();
    return Granularity;
}

std::shared_ptr<TFileMapping> TFileMapping::OpenForReading(const std::u16string& FileName) {
    InstallBusHandler();
    // Without O_NONBLOCK opening a pipe or a device named as a file would wait for it.
    const int Handle = open(Utf16ToUtf8(FileName).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Handle < 0)
        return nullptr;
    struct stat Info;
    if (fstat(Handle, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        close(Handle);
        return nullptr;
    }
    posix_fadvise(Handle, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::shared_ptr<TFileMapping>(new TFileMapping(Handle, uint64_t(Info.st_size)));
}

TFileMapping::~TFileMapping() { close(FHandle); }

const uint8_t* TFileMapping::MapView(uint64_t Offset, uint64_t Length) const {
    // Bounded by the size at opening, not the present one: of a file cut short since, what
    // remains reads as it was and the pages past its end read as zeros (see OnBusError).
    if (Length == 0 || Offset % AllocationGranularity() != 0 || Offset > FSize || Length > FSize - Offset)
        return nullptr;
    TViewSlot* Slot = ClaimSlot();
    if (!Slot)
        return nullptr;
    void* View = mmap(nullptr, size_t(Length), PROT_READ, MAP_SHARED, FHandle, off_t(Offset));
    if (View == MAP_FAILED) {
        Slot->Base.store(0, std::memory_order_release);
        return nullptr;
    }
    Slot->Faulted.store(false, std::memory_order_relaxed);
    Slot->End.store(reinterpret_cast<uintptr_t>(View) + Length, std::memory_order_relaxed);
    Slot->Base.store(reinterpret_cast<uintptr_t>(View), std::memory_order_release);
    return static_cast<const uint8_t*>(View);
}

void TFileMapping::UnmapView(const void* View) {
    TViewSlot* Slot = View ? FindSlot(View) : nullptr;
    if (!Slot)
        return;
    const uintptr_t End = Slot->End.load(std::memory_order_relaxed);
    Slot->Base.store(0, std::memory_order_release);
    munmap(const_cast<void*>(View), End - reinterpret_cast<uintptr_t>(View));
}

bool TFileMapping::ViewFaulted(const void* View) {
    const TViewSlot* Slot = View ? FindSlot(View) : nullptr;
    return Slot && Slot->Faulted.load(std::memory_order_relaxed);
}
