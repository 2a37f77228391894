#pragma once
// Processor queries of the library.
//
// The library keeps no processor-specific code paths: vectorisation is left
// to the compiler, so every query answers as for a plain processor (no MMX
// or SSE flags, one processor). init() is part of library start-up and sets
// nothing.

namespace vov::sysinfo {

void init();

bool have_mmx();
bool have_sse();
bool have_sse2();
bool have_sse3();
int cpus();

}  // namespace vov::sysinfo
