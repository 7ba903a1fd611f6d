#pragma once
// Read-only file mappings in the role of a file-mapping handle and its views. A view that
// reaches beyond the end of a file that shrank after it was mapped reads zeros there (and is
// marked as faulted) instead of killing the process with SIGBUS.
#include <cstdint>
#include <memory>
#include <string>

// Views start at multiples of this many bytes.
uint32_t AllocationGranularity();

class TFileMapping {
public:
    // Opens the file for reading with the sequential-scan hint; null when it cannot be opened.
    static std::shared_ptr<TFileMapping> OpenForReading(const std::u16string& FileName);
    ~TFileMapping();
    TFileMapping(const TFileMapping&) = delete;
    TFileMapping& operator=(const TFileMapping&) = delete;

    uint64_t Size() const { return FSize; } // when opened
    // A read-only view of Length bytes at Offset (a multiple of the granularity); null when the
    // span is empty, does not lie inside the file as it was opened, or cannot be mapped. Pages
    // past the end of a file cut short since read as zeros and mark the view faulted.
    const uint8_t* MapView(uint64_t Offset, uint64_t Length) const;
    static void UnmapView(const void* View);
    // True once a read of the view went beyond the end of its file.
    static bool ViewFaulted(const void* View);

private:
    TFileMapping(int Handle, uint64_t Size) : FHandle(Handle), FSize(Size) {}
    int FHandle;
    uint64_t FSize;
};
