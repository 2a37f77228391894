#pragma once
// The stack of every thread the editor runs library calls on (a task's
// worker thread, the batch's file workers): the library's recursive and
// stack-hungry routines need more than a thread's default.

inline constexpr unsigned kWorkerStackSize = 32u << 20;
