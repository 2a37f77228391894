#pragma once
// Memory the process no longer uses, given back to the system when a
// document closes.
//
// The library keeps the blocks of freed image planes for the next planes
// of the same size, and the C library keeps freed heap pages; both are what
// the next document would reuse, but after a close the process should
// shrink to what it holds, not stay at its peak:
//
//   document.close(); view.closeImage();
//   give_back_freed_memory();

// Releases the library's kept blocks and the C library's free heap pages.
void give_back_freed_memory();
