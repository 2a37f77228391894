#pragma once
// Test support: files the fuzzers found that no generator writes, kept in
// tests/vivirovar/io/data (VOV_TEST_DATA_DIR, set by the build for the
// programs that read them).

#include <string>

namespace vov_test::found {

// A camera raw file of 1 KB on which LibRaw 0.20 overflows a fixed buffer
// while it reads the camera's model name: glibc's check of the copy ends the
// process that reads it ("buffer overflow detected").
inline std::string raw_model_name_overflow() { return VOV_TEST_DATA_DIR "/raw-model-name-overflow.3fr"; }

}  // namespace vov_test::found
