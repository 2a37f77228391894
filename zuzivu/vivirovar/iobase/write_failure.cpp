/*
 * Keeps the errno value of the refusal beside the runtime error built from the same texts.
 */
#include "vivirovar/iobase/write_failure.h"

namespace vov::io {

_write_failure::_write_failure(const std::string& what, const std::string& why, const std::string& file, int line,
                               int system_error)
    : _brxerror_runtime(what, why, file, line), m_system_error(system_error) {}

_write_failure::~_write_failure() = default;

}  // namespace vov::io
