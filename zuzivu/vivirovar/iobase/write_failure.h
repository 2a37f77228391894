#pragma once
// A write that the system refused: a _brxerror_runtime whose text names the
// file the caller asked for and the system's reason, carrying the system's
// error number so that a caller can tell a full disk or a vanished folder
// from a refusal that concerns one file only:
//
//   try {
//       driver.save_image(cms, image, params, ctl);
//   } catch (const vov::io::_write_failure& e) {
//       if (e.system_error() == ENOSPC) ...   // no file will fit any more
//   }

#include <string>

#include "vivirovar/zorerror.h"

namespace vov::io {

class _write_failure : public _brxerror_runtime {
public:
    // `system_error` is the errno value of the refusal, 0 when the system
    // gave none.
    _write_failure(const std::string& what, const std::string& why, const std::string& file, int line,
                   int system_error);
    ~_write_failure() override;

    int system_error() const noexcept { return m_system_error; }

private:
    int m_system_error;
};

}  // namespace vov::io
