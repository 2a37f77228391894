/*
 * Defines the record's virtual destructor out of line, as the default.
 */
#include "core/files/vov_file_type.h"

_vov_file_type::~_vov_file_type() = default;
