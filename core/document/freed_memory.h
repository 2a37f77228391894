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
