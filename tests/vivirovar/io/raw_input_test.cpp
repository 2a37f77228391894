// The camera raw input over synthetic DNG files, against LibRaw's own tools
// (dcraw_emu develops, raw-identify describes).

#include "vivirovar/io/RAW_input.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vivirovar/color_setup.h"
#include "support/command.h"
#include "support/synthetic_dng.h"
#include "support/temp_folder.h"
#include "vivirovar/io/tiff_fixtures.h"
#include "vivirovar/config_params.h"
#include "vivirovar/zorraw.h"

namespace {

using namespace vov::io::raw_input;
using vov::image::_bitmap_image_common;
using vov::image::_generic_image;
using vov::image::_generic_image_meta;

// A synthetic shot written to a temporary file, and the same bytes in
// memory for the driver.
class RawFile {
public:
    explicit RawFile(const vov_test::_dng_shot& shot = {})
        : bytes_(vov_test::synthetic_dng(shot)), path_(folder_.path() + "/shot.dng"), stream_(bytes_) {
        std::ofstream(path_, std::ios::binary) << bytes_;
    }

    const std::string& path() const { return path_; }

    std::unique_ptr<vov::io::_input_file_itf> open(const vov::configuration::_config_params& params = {}) {
        std::unique_ptr<vov::io::_input_file_itf> file(_input_raw_factory().create_file(stream_));
        file->set_parameters(params);
        return file;
    }

    // What dcraw_emu develops with the driver's options and `extra` ones.
    tiff_fixture::libtiff_image developed_by_tool(const std::string& extra = "") const {
        const auto r = vov_test::run_command("dcraw_emu -4 -q 0 -W -o 0 " + extra + " -T " +
                                             vov_test::quoted(path_) + " 2>&1");
        EXPECT_EQ(r.status, 0) << r.out;
        return tiff_fixture::read_with_libtiff(path_ + ".tiff");
    }

private:
    vov_test::TempFolder folder_;
    std::string bytes_;
    std::string path_;
    std::istringstream stream_;
};

vov::configuration::_config_params params(bool libraw, bool camwb = false, int shot = 0) {
    vov::configuration::_config_params p;
    p.set_bool(RAW_LIBRAW_NAME, libraw);
    p.set_bool(RAW_CAM_WB_NAME, camwb);
    p.set_int(RAW_SHOT_NAME, shot);
    return p;
}

void expect_same_pixels(const _bitmap_image_common<unsigned short>& img, const tiff_fixture::libtiff_image& ref) {
    ASSERT_EQ(ref.bits, 16u);
    ASSERT_EQ(ref.samples, 3u);
    ASSERT_EQ(int(ref.width), img.get_meta().get_width());
    ASSERT_EQ(int(ref.height), img.get_meta().get_height());
    const unsigned short* raster = img.get_raster().data();
    std::size_t differ = 0, first = 0;
    for (std::size_t k = 0; k < ref.values.size(); ++k)
        if (raster[k] != ref.values[k] && differ++ == 0) first = k;
    EXPECT_EQ(differ, 0u) << "first at sample " << first << ": " << raster[first] << " vs " << ref.values[first];
}

class RawInput : public ::testing::Test {
protected:
    void SetUp() override {
        vov::testing::init_color_model();
        if (!vov_test::have_tool("dcraw_emu") || !vov_test::have_tool("raw-identify"))
            GTEST_SKIP() << "LibRaw's tools missing";
    }
};

TEST_F(RawInput, StandardPathDevelopsAsLibRawsTool) {
    for (bool camwb : {false, true}) {
        SCOPED_TRACE(camwb ? "camera white" : "daylight white");
        RawFile raw;
        auto file = raw.open(params(true, camwb));
        std::unique_ptr<_generic_image> img(file->create_image(vov::g_task_controller_dummy));
        EXPECT_EQ(img->get_type(), vov::image::IMGTYPE_BITMAP);
        auto* bitmap = dynamic_cast<_bitmap_image_common<unsigned short>*>(img.get());
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(dynamic_cast<vov::raw::_raw_image*>(img.get()), nullptr);
        expect_same_pixels(*bitmap, raw.developed_by_tool(camwb ? "-w" : ""));
    }
}

}  // namespace
