#pragma once
// Binding of the vector DSP layer. Here the layer is part of the process's platform library, so
// binding loads nothing: it switches on flush-to-zero and denormals-are-zero for the calling
// thread and restores the program's floating-point state.
bool BindIPPLibrary();
// The handle of the library holding the layer (for symbol look-ups), or nil.
void* GetIPPLibHandle();
