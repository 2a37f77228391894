#pragma once
// The editor's printf-style trace hook. Its body is empty on purpose: trace
// calls stay in the code as notes of what happens where, and cost nothing.
inline void IPCTRACE(const char*, ...) {}
