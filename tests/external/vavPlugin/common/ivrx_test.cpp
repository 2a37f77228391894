// The plug-in's save as the host drives it, against the plug-in's own
// library: the pixels the save takes from the host's channel ports band by
// band, converts and encodes reach the host's file as the very bytes the
// library writes of the same pixels converted at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "stand_in_host.h"
#include "support/files.h"
#include "support/temp_folder.h"
#include "vivirovar/bitmap_image.h"
#include "vivirovar/cmss/cms.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/init.h"
#include "vivirovar/internal_image.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/task_controller.h"

namespace {

using vov::image::_internal_image;
using vav_host::Document;
using vav_host::StandInHost;

// Gradients, an edge and a light source; B0 0.5.
std::unique_ptr<_internal_image> scene(int width, int height) {
    auto image = std::make_unique<_internal_image>(
        new vov::image::_internal_image_meta(width, height, 0.5f));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            const float u = float(x) / float(width), v = float(y) / float(height);
            image->channelb().data()[i] =
                1.5f + std::sin(u * 9.0f) * std::cos(v * 7.0f) + (u > 0.5f ? 0.8f : 0.0f) +
                3.0f * std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.3f) * (v - 0.3f)) * 60.0f);
            image->channele().data()[i] = 0.25f * std::sin((u + v) * 5.0f);
            image->channelf().data()[i] = 0.2f * std::cos(u * 6.0f) - 0.05f;
        }
    return image;
}

// The image as a Vav file of the library's, at the precision.
std::string vav_bytes(const _internal_image& image, float precision) {
    const vov::cmss::_cmss cmss(true);
    vov::io::vav_output::_vav_output_file file(false);
    file.set_precision(precision);
    std::ostringstream out;
    file.save(image, out, cmss, vov::g_task_controller_dummy);
    return out.str();
}

// The host's document converted by the library at once, as a float bitmap
// in the document's profile.
std::unique_ptr<_internal_image> converted(const Document& doc) {
    auto* meta = new vov::image::_bitmap_image_meta(
        doc.width, doc.height, vov::color::_colorspace_ICC::create(doc.profile));
    auto* bitmap = new vov::image::_bitmap_image_common<float>(meta);
    std::copy(doc.rgb.begin(), doc.rgb.end(), bitmap->get_raster().data());
    return std::unique_ptr<_internal_image>(
        vov::cmss::_cmss(true).convert_to_internal(bitmap, vov::cmss::_rendering_intent(0)));
}

TEST(PluginSave, WritesItsLibrarysBytesOfTheHostsPixels) {
    vov::init();
    const vov_test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // Heights of one band of the save and of several, the last one short.
    for (const int height : {40, 5 * 64 + 23}) {
        SCOPED_TRACE("height " + std::to_string(height));
        const std::string opened = folder.path() + "/scene.vav";
        const std::string saved = folder.path() + "/saved.vav";
        vov_test::write_bytes(opened, vav_bytes(*scene(150, height), 0.5f));

        StandInHost host(VAV_PLUGIN_PATH);
        const auto read = host.open(opened);
        ASSERT_FALSE(read.empty());
        ASSERT_EQ(read.back().result, 0);
        const Document doc = host.document();
        const auto calls = host.save(saved, doc, false);
        ASSERT_FALSE(calls.empty());
        ASSERT_EQ(calls.back().result, 0);

        // The save without the options dialog writes precision 1.0.
        const std::string expected = vav_bytes(*converted(doc), 1.0f);
        const std::string written = vov_test::read_file(saved);
        ASSERT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
    }
}

}  // namespace
