// The synthetic DNG files of the test support, as the raw reference tool
// sees them.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/command.h"
#include "support/synthetic_dng.h"
#include "support/temp_folder.h"

namespace {

TEST(SyntheticDng, RawIdentifySeesTheShot) {
    // The test is skipped rather than failed when raw-identify is not installed, so it only runs
    // where the reference reader exists.
    if (!vov_test::have_tool("raw-identify")) GTEST_SKIP() << "raw-identify missing";
    vov_test::TempFolder folder;
    vov_test::_dng_shot shot;
    shot.iso = 400;
    shot.exposure = 1.0 / 60;
    const std::string path = folder.path() + "/shot.dng";
    // The temporary ofstream is flushed and closed at the end of this statement, so the file is
    // complete before raw-identify reads it.
    std::ofstream(path, std::ios::binary) << vov_test::synthetic_dng(shot);
    const auto r = vov_test::run_command("raw-identify -v " + vov_test::quoted(path));
    ASSERT_EQ(r.status, 0) << r.out;
    // Each line is matched as a substring of the verbose output, and a miss prints the whole
    // output; the ISO and shutter lines follow from the fields set above.
    for (const char* expected : {"Camera: Acme Raw 1", "ISO speed: 400", "Shutter: 1/60.0",
                                 "Aperture: f/5.6", "Thumb size:    16 x 12", "Full size:     64 x 48",
                                 "Filter pattern: RGGBRGGB", "Raw colors: 3"}) {
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    }
}

}  // namespace
