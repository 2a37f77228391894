#pragma once
// The temporary output file through which every save goes.
//
// A format writes the whole file into a _tmpofile (an ordinary output
// stream on a new "zorl_" file in the temporary folder); only when that
// succeeded does rename_to() make it the content of the target:
//
//   std::unique_ptr<_tmpofile> out(_tmpofile::create(target));
//   out->fill(target, [&] { format.save(image, *out, cmss, ctl); });  // may fail: the target is untouched
//   out->rename_to(target);
//
// rename_to() checks that every byte reached the temporary file and flushes
// it to the disk before the target is touched (unless told the target is
// scratch, see _flush). An existing target keeps its
// name throughout: it gets a second name, target + ".bak<N>" (N from 0 to
// 99), by a hard link (a copy where the file system has none), the
// temporary file is renamed over the target in one step, the folder is
// flushed and the backup removed. When the temporary folder lies on another
// file system, the content is first copied into a new "zorl_" file beside
// the target, flushed, and that file is renamed over the target. So the
// target's name always holds either the complete previous content or the
// complete new one, also when the process is killed or the power fails
// midway; a failure leaves the previous content and removes the backup. A
// process killed midway may leave a "zorl_" file behind (in the temporary
// folder or beside the target) and the backup.
// Deleting the object without a successful rename_to() removes the
// temporary file.
//
// The content's modification time is the moment rename_to() was called, not
// that of its last write.
//
// Protection: the new content takes the permission bits and, where this
// process may set it, the group of the file it replaces; a new target gets
// the usual bits of a new file, 0666 less the file-creation mask. They are
// set before the file takes the target's name. Until then the temporary
// file and the copy beside the target are readable and writable by their
// owner alone, so the content is never open to more people than the
// target's.
//
// The temporary folder is the one named by TMPDIR, or /tmp when TMPDIR is
// unset or empty. The file is created exclusively.
//
// Every failure that the system refused (a full disk, a read-only file
// system, a folder that refuses the file) is a _write_failure carrying the
// error number, whose text names the target and the system's reason:
//   Can't save file '/photos/dusk.vav': No space left on device
// and, when the refusal concerned the temporary folder, that folder too:
//   Can't save file '/photos/dusk.vav': No space left on device (temporary folder '/tmp/')
// The target keeps its previous content on every failure.

#include <ostream>
#include <string>

#include "vivirovar/zorerror.h"

namespace vov::io {

class _tmpofile : public std::ostream {
public:
    ~_tmpofile() override;

    // What rename_to() flushes to the disk.
    enum class _flush {
        // The content before the rename and the folder after it: the
        // target survives a power cut.
        to_disk,
        // Nothing: for a scratch target whose bytes are read back and
        // passed on at once, by a caller that flushes what it keeps.
        none,
    };

    // Makes the written content the content of the target. Meant to be
    // called once; throws _brxerror_runtime on failure (a _write_failure
    // when the system refused), leaving the target's previous content under
    // its own name. Every write is checked whatever is flushed.
    virtual void rename_to(const std::wstring& target, _flush flush = _flush::to_disk) = 0;

    // For a writer that gave up with an error of its own: when the system
    // refused a write into the temporary file (its folder is full, say),
    // throws the _write_failure that names the target and the reason, which
    // says more than a format's "can't write"; returns otherwise.
    virtual void throw_if_refused(const std::wstring& target) const = 0;

    // Runs `write`, which writes the whole content into this stream (a
    // format's save). When it fails after the system refused a write (a
    // format says only that it could not write), the failure is the
    // refusal's _write_failure naming `target`; cancellation and every
    // other failure pass unchanged.
    template <class Write>
    void fill(const std::wstring& target, Write&& write) {
        try {
            write();
        } catch (const _brxerror_cancelled&) {
            throw;
        } catch (...) {
            throw_if_refused(target);
            throw;
        }
    }

    // A new temporary file open for binary output, owned by the caller. When
    // none can be made, throws the _write_failure that names `target`, the
    // file the save is for, with the system's reason.
    static _tmpofile* create(const std::wstring& target);

protected:
    _tmpofile();
};

}  // namespace vov::io
