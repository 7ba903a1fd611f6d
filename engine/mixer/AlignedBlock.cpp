/*
 * Manages an aligned heap block that is replaced instead of resized: the new memory is obtained
 * before the old is freed, so a failed allocation leaves the block intact.
 */
#include "engine/mixer/AlignedBlock.h"

#include <cstdlib>
#include <new>

TAlignedBlock::~TAlignedBlock()
{
    Free();
}

void TAlignedBlock::Reserve(size_t Bytes)
{
    if (Bytes <= FCapacity)
        return;
    // std::aligned_alloc wants a multiple of the alignment: 33 bytes become 64.
    const size_t Size = (Bytes + MixAlignment - 1) & ~(MixAlignment - 1);
    void* NewData = std::aligned_alloc(MixAlignment, Size);
    if (!NewData)
        throw std::bad_alloc();
    Free();
    FData = static_cast<uint8_t*>(NewData);
    FCapacity = Size;
}

void TAlignedBlock::Free()
{
    std::free(FData);
    FData = nullptr;
    FCapacity = 0;
}
