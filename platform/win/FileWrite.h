#pragma once
// Writes every byte to a file descriptor, retrying short and interrupted writes.
#include <cstddef>

bool WriteAllBytes(int Fd, const void* Data, size_t Size); // false (errno set) when a write fails
