// Compiles the precompiled headers; no code of its own.
