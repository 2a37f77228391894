#pragma once
// The temporary output file through which every save goes.
//
// A format writes the whole file into a _tmpofile (an ordinary output
// stream on a new "zorl_" file in the temporary folder); only when that
// succeeded does rename_to() make it the content of the target:
//
//   std::unique_ptr<_tmpofile> out(_tmpofile::create());
//   format.save(image, *out, cmss, ctl);     // may fail: the target is untouched
//   out->rename_to(target);
//
// rename_to() checks that every byte reached the temporary file before the
// target is touched, moves an existing target aside to target + ".bak<N>"
// (N from 0 to 99), renames the temporary file over the target (or copies
// it when the temporary folder lies on another file system) and removes the
// backup. When the move or the copy fails, the backup is renamed back to the
// target's name before the error is thrown, so the user's file is never left
// missing. Deleting the object without a successful rename_to() removes the
// temporary file.
//
// The temporary folder is the one named by TMPDIR, or /tmp when TMPDIR is
// unset or empty. The file is created exclusively, with the permission bits
// 0666 less the file-creation mask.

#include <string>

#include "vivirovar/iobase/zorfstream.h"

namespace vov::io {

class _tmpofile : public _basic_zorofstream {
public:
    ~_tmpofile() override;

    // Makes the written content the content of the target. Meant to be
    // called once; throws _brxerror_runtime on failure, leaving the target's
    // previous content under its own name.
    virtual void rename_to(const std::wstring& target) = 0;

    // A new temporary file open for binary output, owned by the caller;
    // _brxerror_runtime "Can't create temporary file" when none can be made.
    static _tmpofile* create();

protected:
    _tmpofile() = default;
};

}  // namespace vov::io
