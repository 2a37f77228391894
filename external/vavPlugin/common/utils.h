#pragma once
// Pixels and ICC profiles between the host's record and the library's float
// bitmaps, and the temporary file of a save.
//
//   read_buffer(record, planes, 0, h); // the document's R, G, B into the planes
//   write_buffer(record, planes);      // the planes to the document
//   std::string icc = read_icc_profile(record);
//   write_icc_profile(record);         // the built-in profile to the host

#include <string>

#include "host_interface.h"
#include "planar_image.h"

namespace vov::velmora::utils {

// Fills rows [first, first + rows) of the image's planes from the first
// three composite channels of the record's document (of the image's size),
// each through its read port. A document with fewer channels, or a port
// that fails, raises _brxerror_runtime.
void read_buffer(FormatRecord& record, _planar_image& image, int first, int rows);

// Gives the image's planes to the host, each through the write port of one
// of the first three composite channels of the record's document. A
// document with fewer channels, or a port that fails, raises
// _brxerror_runtime.
void write_buffer(FormatRecord& record, const _planar_image& image);

// A pixel buffer of the plug-in for record.data, and its release (null
// does nothing); record.data is cleared.
void* allocate_data(std::size_t bytes);
void release_data(FormatRecord& record);
// The same for a buffer that is written whole at once (the rows a read
// renders into it): its pages on huge pages where the system has them, and
// faulted in on the library's pool, every thread clearing its share, rather
// than page by page by the rows' first writes.
void* allocate_written_data(std::size_t bytes);

// The document's ICC profile, or empty when the host offers none.
std::string read_icc_profile(FormatRecord& record);

// Hands the host a new handle holding the built-in profile and its size;
// the size is set only once the handle holds the profile.
void write_icc_profile(FormatRecord& record);

// A new, empty file of a unique name in TMPDIR (or /tmp); the caller
// removes it.
std::string get_temp_filename();

// The brightness B of the D65 white, and the reference mid-grey brightness.
float get_monitor_white_point();
float get_monitor_gray_point();

}  // namespace vov::velmora::utils

namespace vov::velmora::utils {

// The value in fixed notation with `digits` digits after the point, as wide
// text: to_string<float>(0.5f, 1) is L"0.5".
template <class T>
std::wstring to_string(T value, int digits);

}  // namespace vov::velmora::utils
