#pragma once
// Test support: the raw input run with another program in the camera raw
// decoder's place, for as long as the object lives: the stand-in decoder
// (vivirovar/io/raw_decoder_stand_in.cpp, VOV_RAW_DECODER_STAND_IN) started
// under the name of the way it misbehaves, or any other file.
//
//   const vov_test::StandInDecoder decoder("flag-7");
//   file->create_meta();                       // the stand-in answers
//   decoder.jobs();                            // {"probe", "meta 0"}
//
// and whether the test process has a child left, reaped or not.

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "support/temp_folder.h"
#include "vivirovar/io/raw_decoder_process.h"

namespace vov_test {

class StandInDecoder {
public:
    // The stand-in program, misbehaving as `mode` says.
    explicit StandInDecoder(const std::string& mode) : StandInDecoder(mode, true) {}
    // The file at `program` in the decoder's place.
    static StandInDecoder file(const std::string& program) { return StandInDecoder(program, false); }

    const std::string& program() const { return program_; }

    // The stand-in's runs so far, each its arguments as one line.
    std::vector<std::string> jobs() const {
        std::vector<std::string> lines;
        std::ifstream in(folder_.path() + "/jobs");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    StandInDecoder(const std::string& name, bool stand_in)
        : program_(stand_in ? folder_.path() + "/" + name : name), scope_(link(stand_in)) {}

    std::string link(bool stand_in) const {
        if (stand_in) std::filesystem::create_symlink(VOV_RAW_DECODER_STAND_IN, program_);
        return program_;
    }

    TempFolder folder_;
    std::string program_;
    vov::io::raw_input::_decoder_program_stand_in scope_;
};

// Whether the test process has no child, reaped or not.
inline bool no_child_left() {
    errno = 0;
    return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

}  // namespace vov_test
