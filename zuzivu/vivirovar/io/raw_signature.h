#pragma once
// Whether a stream holds a camera raw file, told from its structure alone,
// without LibRaw: what the raw input goes by when its decoder program
// cannot run, to tell a camera raw file (which only the decoder reads, and
// whose embedded preview no other format may pass off as the picture) from
// a file of another format.
//
//   if (camera_raw_signature(stream)) ...   // a RAF, ORF, CR2, DNG ...
//
// The containers of their own are known by their first bytes: Fujifilm RAF,
// Olympus ORF, Panasonic RW2, Canon CRW and CR3, Minolta MRW, Sigma X3F.
// Of TIFF containers, Canon's CR2 marks itself after the header; the others
// (DNG, NEF, PEF, ARW, 3FR ...) are those with a DNG version in a
// directory, or a directory of colour-filter-array or linear raw samples in
// the chain or among the sub-directories. Anything unreadable is no camera
// raw file. The stream is read from offset 0 and left in any state.

#include <istream>

namespace vov::io::raw_input {

bool camera_raw_signature(std::istream& stream);

}  // namespace vov::io::raw_input
