#pragma once
// The platform's stream hooks and its access to the host's files.

#include <cstddef>
#include <string>

#include "host_interface.h"

namespace vov::velmora {

void close_photoshop_ofstream(FormatRecord& record);
void restore_photoshop_ofstream(FormatRecord& record);

// The path of the file the host opened (the record's file reference).
std::string host_file_path(const FormatRecord& record);

// Writes the bytes at the start of the host's open file, looping over
// partial writes; the count written (less than size when a write failed).
std::size_t write_host_file(const FormatRecord& record, const void* bytes, std::size_t size);

}  // namespace vov::velmora
