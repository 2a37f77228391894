#pragma once
// Runs of the camera raw decoder program (raw_decoder_record.h) for the raw
// input: LibRaw reads files from outside in a process of its own, so that a
// file that crashes LibRaw costs that process and is refused like any
// unreadable file.
//
//   _decoder_input input(stream);                 // the file's bytes, once
//   const _decoder_output out =
//       run_decoder(decoder_program(), {DECODER_META, "0"}, input, nullptr);
//   out.read(out.result().thumbnail_offset, length, buffer);
//
// Each run starts the program with the input, its result file and a
// progress pipe, passes the progress it writes to a watch, and waits until
// it says its result is complete or ends. A watch that asks to stop has the
// program killed. A program that failed is reaped before run_decoder
// throws; one that completed its result, while it ends, is reaped with the
// output.

#include <chrono>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "vivirovar/io/raw_decoder_record.h"
#include "vivirovar/iobase/input_factories.h"

namespace vov::io::raw_input {

// The bytes the decoder program reads, and the file's name for messages:
// the file itself, opened again by its name, when the stream is a file
// opened by name; else a copy of the stream in shared memory.
class _decoder_input {
public:
    // Takes the file, or copies the stream from offset 0 to its end, where
    // it leaves it. _decoder_failure when the system gives no shared memory.
    explicit _decoder_input(std::istream& stream);
    ~_decoder_input();
    _decoder_input(const _decoder_input&) = delete;
    _decoder_input& operator=(const _decoder_input&) = delete;

    int fd() const { return m_fd; }
    // The file's name (UTF-8) when the stream is a file opened by name, else
    // empty.
    const std::string& name() const { return m_name; }

private:
    int m_fd = -1;
    std::string m_name;
};

// The caller's side of a run.
class _decoder_watch {
public:
    virtual ~_decoder_watch() = default;
    // A progress record arrived; false stops the run.
    virtual bool progress(const _decoder_progress& record) = 0;
    // DECODER_IDLE_MS passed without a record; false stops the run.
    virtual bool idle() = 0;
};

// How long a run waits for a progress record before it asks the watch.
inline constexpr int DECODER_IDLE_MS = 100;

// How long a run that nobody watches (the probe, the metadata: LibRaw reads
// a file's headers in milliseconds) may take before the program is taken
// for hung on the file.
inline constexpr std::chrono::milliseconds DECODER_UNWATCHED_LIMIT{60000};

// What a run handed back: the result file's record, and the file to read
// the bytes the record points at.
class _decoder_output {
public:
    _decoder_output(_decoder_output&& other) noexcept;
    _decoder_output& operator=(_decoder_output&&) = delete;
    ~_decoder_output();

    const _decoder_result& result() const { return *m_result; }
    // Reads the `length` bytes at `offset` of the result file into `into`;
    // _decoder_failure (no complete result) when the file does not hold
    // them.
    void read(std::uint64_t offset, std::uint64_t length, void* into) const;

private:
    friend _decoder_output run_decoder(const std::string&, const std::vector<std::string>&, const _decoder_input&,
                                       _decoder_watch*, std::chrono::milliseconds);
    // Reads the record of the file the descriptor reads; the descriptor is
    // the object's once it is made.
    _decoder_output(int fd, std::uint64_t size, std::string name);

    int m_fd;
    // The program, still to be reaped.
    int m_program = -1;
    std::uint64_t m_size;
    std::string m_name;
    std::unique_ptr<_decoder_result> m_result;
};

// Runs `program` with `args` (after its own name) on the input, and waits
// for its end, passing its progress to `watch` (null: nothing is watched).
// - A stopped run: the program is killed, _brxerror_cancelled.
// - A run without a watch that has not ended within `unwatched_limit`: the
//   program is killed, _decoder_failure naming the input's file.
// - A program that ends on a signal, with a code other than 0 or without a
//   complete result: _decoder_failure naming the input's file (when it has
//   a name) and how the program ended.
// - A program that cannot be started: _decoder_failure naming it.
_decoder_output run_decoder(const std::string& program, const std::vector<std::string>& args,
                            const _decoder_input& input, _decoder_watch* watch,
                            std::chrono::milliseconds unwatched_limit = DECODER_UNWATCHED_LIMIT);

// The decoder program: the one beside the running program (the installed
// editor, or the build tree's), else the one the build wrote.
const std::string& decoder_program();

}  // namespace vov::io::raw_input
