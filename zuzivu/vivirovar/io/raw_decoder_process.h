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
// it says its result is complete or ends. The program is ended once it says
// its result is complete (it has nothing left to do), and killed when a
// watch asks to stop, when it does not answer in time and when it closes
// its pipe without ending. No run leaves a program behind: one that failed
// is reaped before run_decoder throws, one that completed its result with
// the output.
//
// A program whose memory a file corrupted can write anything: its record,
// the sizes and offsets in it and the way it ends are checked like a file's
// bytes.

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
    // it leaves it. _decoder_unavailable when the system gives no shared
    // memory.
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

// How long a program whose end of the progress pipe closed may take to end.
// A program closes it by ending, which takes it microseconds; one that is
// still there after this closed it and lives on, and is killed.
inline constexpr std::chrono::milliseconds DECODER_END_LIMIT{2000};

// What a run handed back: the result file's record, and the file to read
// the bytes the record points at.
class _decoder_output {
public:
    // The result file the descriptor reads (taken over: closed with the
    // object, or at once when the record is refused), of the file named
    // `name` (empty: a stream without a name). run_decoder makes the
    // output of a run so; a result file written earlier reads back the same
    // way. _decoder_failure, naming the file: "no complete result" when the
    // file is shorter than the record or holds another record, "a malformed
    // result" when a flag or one of LibRaw's enumerations in the record
    // holds none of the values the program writes there.
    _decoder_output(int fd, std::string name);
    _decoder_output(_decoder_output&& other) noexcept;
    _decoder_output& operator=(_decoder_output&&) = delete;
    ~_decoder_output();

    // The record, its flags and enumerations checked.
    const _decoder_result& result() const { return *m_result; }
    // The size of the result file, record included.
    std::uint64_t size() const { return m_size; }
    // _decoder_failure (no complete result) unless the result file holds
    // `length` bytes at `offset`: the check to make before any memory is
    // taken for them.
    void require(std::uint64_t offset, std::uint64_t length) const;
    // Reads the `length` bytes at `offset` of the result file into `into`,
    // after the same check.
    void read(std::uint64_t offset, std::uint64_t length, void* into) const;
    // Refuses the file for a result that contradicts itself (sizes that
    // disagree): _decoder_failure "a malformed result", naming the file.
    [[noreturn]] void refuse() const;

private:
    friend _decoder_output run_decoder(const std::string&, const std::vector<std::string>&, const _decoder_input&,
                                       _decoder_watch*, std::chrono::milliseconds);

    int m_fd;
    // The ended program, still to be reaped.
    int m_program = -1;
    std::uint64_t m_size = 0;
    std::string m_name;
    std::unique_ptr<_decoder_result> m_result;
};

// Runs `program` with `args` (after its own name) on the input, and waits
// for its result, passing its progress to `watch` (null: nothing is
// watched).
// - A stopped run: the program is killed, _brxerror_cancelled.
// - A run without a watch that has not ended within `unwatched_limit`: the
//   program is killed, _decoder_failure naming the input's file.
// - A program that ends on a signal, with a code other than 0 or without a
//   complete result, or that closes its progress pipe and is still there
//   DECODER_END_LIMIT later (it is killed): _decoder_failure naming the
//   input's file (when it has a name) and how the program ended.
// - A program that cannot be started, or that could not be loaded (exit
//   status 127), and a call of the system that fails: _decoder_unavailable.
_decoder_output run_decoder(const std::string& program, const std::vector<std::string>& args,
                            const _decoder_input& input, _decoder_watch* watch,
                            std::chrono::milliseconds unwatched_limit = DECODER_UNWATCHED_LIMIT);

// The decoder program: the one beside the running program (the installed
// editor's). A program of the build tree (the build's editor, test and fuzz
// programs) without one beside it takes the one the build wrote; any other
// program has none: _decoder_unavailable "Can't start the camera raw
// decoder '<path beside the program>': the camera raw decoder is not
// installed beside the program".
std::string decoder_program();

// While it lives, decoder_program() gives `program` instead: a stand-in
// that the tests make misbehave, or a file that cannot be run. Only code
// linked into the process makes one; nothing outside it chooses the
// program.
class _decoder_program_stand_in {
public:
    explicit _decoder_program_stand_in(std::string program);
    ~_decoder_program_stand_in();
    _decoder_program_stand_in(const _decoder_program_stand_in&) = delete;
    _decoder_program_stand_in& operator=(const _decoder_program_stand_in&) = delete;

private:
    std::string m_previous;
};

}  // namespace vov::io::raw_input
