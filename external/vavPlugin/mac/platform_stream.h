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

// Copies the whole named file to the start of the host's open file; false
// when a read or a write failed.
bool copy_to_host_file(const FormatRecord& record, const std::string& name);

}  // namespace vov::velmora
