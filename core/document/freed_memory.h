#pragma once
// Memory the process no longer uses, given back to the system when a
// document closes, when a new state enters the undo history and when a
// batch run or a batch merge ends.
//
// The library keeps the blocks of freed image planes for the next planes
// of the same size, and the C library keeps freed heap pages; both are what
// the next edit or document would reuse, but between edits and after a
// close the process should shrink to what it holds (the current state and
// its display image), not stay at the peak of the last operation:
//
//   document.close(); view.closeImage();
//   give_back_freed_memory();

// Releases the library's kept blocks and the C library's free heap pages,
// those of every thread's heap.
void give_back_freed_memory();

// How the C library keeps freed heap memory, set once when the library
// starts, before threads work on images: blocks of 32 MiB and more are
// mapped apart and go back as they are freed, and a heap keeps no more than
// 4 MiB free at its end. The C library's own thresholds grow with the
// blocks a program frees, until each thread's heap keeps up to 64 MiB at
// its end, which nothing gives back (give_back_freed_memory() reaches the
// free blocks inside a heap, not its end): after a batch whose images went
// side by side, that was over 250 MB of the idle editor's.
void limit_kept_heap_memory();
