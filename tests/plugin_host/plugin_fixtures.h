#pragma once
// Test support for the plug-in run by the stand-in host: Vav files written
// by the editor's library, and what the editor's library makes of them.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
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
#include "vivirovar/io/Vav_input.h"
#include "vivirovar/io/Vav_output.h"
#include "vivirovar/meta/meta_adapter_float.h"
#include "vivirovar/task_controller.h"

namespace vov_test {

using vov::image::_internal_image;

// Gradients, an edge and a light source; B0 0.5.
inline std::unique_ptr<_internal_image> scene_image(int width, int height) {
    auto image = std::make_unique<_internal_image>(
        new vov::image::_internal_image_meta(width, height, 0.5f));
    float* b = image->channelb().data();
    float* e = image->channele().data();
    float* f = image->channelf().data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(width) + std::size_t(x);
            const float u = float(x) / float(width), v = float(y) / float(height);
            b[i] = 1.5f + std::sin(u * 9.0f) * std::cos(v * 7.0f) + (u > 0.5f ? 0.8f : 0.0f) +
                   3.0f * std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.3f) * (v - 0.3f)) * 60.0f);
            e[i] = 0.25f * std::sin((u + v) * 5.0f);
            f[i] = 0.2f * std::cos(u * 6.0f) - 0.05f;
        }
    return image;
}

// A Vav file of the image written by the editor's library.
inline void write_vav(const std::string& path, const _internal_image& image,
                      const wchar_t* precision = L"0.5") {
    const vov::cmss::_cmss cmss(true);
    vov::io::vav_output::_vav_output_factory factory;
    std::unique_ptr<vov::io::_output_file_itf> file(factory.create_file(image.get_meta(), false));
    vov::configuration::_config_params params;
    params.set_string("precision", precision);
    file->set_parameters(params);
    std::ostringstream out;
    file->save(image, out, cmss, vov::g_task_controller_dummy);
    write_bytes(path, out.str());
}

// The Vav file read by the editor's library.
inline std::unique_ptr<_internal_image> read_vav(const std::string& path) {
    std::istringstream in(read_file(path));
    vov::io::vav_input::_input_vav_factory factory;
    std::unique_ptr<vov::io::_input_file_itf> file(factory.create_file(in));
    std::unique_ptr<vov::image::_generic_image> image(
        file->create_image(vov::g_task_controller_dummy));
    auto* internal = dynamic_cast<_internal_image*>(image.get());
    if (internal) image.release();
    return std::unique_ptr<_internal_image>(internal);
}

// The editor's library's rendering of the image into the profile: three
// floats a pixel.
inline std::unique_ptr<vov::image::_bitmap_image_common<float>> rendered(
    const _internal_image& image, const std::string& profile) {
    auto* meta = new vov::image::_bitmap_image_meta(image.get_width(), image.get_height(),
                                                    vov::color::_colorspace_ICC::create(profile));
    auto bitmap = std::make_unique<vov::image::_bitmap_image_common<float>>(meta);
    vov::cmss::_cmss(true).convert_from_internal(image, *bitmap, vov::cmss::_rendering_intent(0));
    return bitmap;
}

// The plug-in built beside the tests.
inline std::string plugin_path() { return VAV_PLUGIN_PATH; }

// The result codes of the calls.
inline std::vector<int16> results(const std::vector<vav_host::Call>& calls) {
    std::vector<int16> r;
    for (const auto& c : calls) r.push_back(c.result);
    return r;
}

inline bool has_line(const std::vector<std::string>& log, const std::string& line) {
    return std::find(log.begin(), log.end(), line) != log.end();
}

// The lines logged by the host during the last call of the selector.
inline std::vector<std::string> call_log(const std::vector<std::string>& log, int16 selector) {
    const auto start = std::find(log.rbegin(), log.rend(), "PluginMain " + std::to_string(selector));
    std::vector<std::string> lines;
    if (start == log.rend()) return lines;
    for (auto line = start.base(); line != log.end() && line->rfind("Result ", 0) != 0; ++line)
        lines.push_back(*line);
    return lines;
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old, m_had = true;
        setenv(name, value.c_str(), 1);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// The largest difference of the two images rendered into the profile,
// relative to the larger value of each sample (with a floor for the
// darkest ones).
inline float largest_relative_difference(const _internal_image& a, const _internal_image& b,
                                         const std::string& profile) {
    const auto ra = rendered(a, profile);
    const auto rb = rendered(b, profile);
    float worst = 0;
    for (int i = 0; i < ra->get_raster().size(); ++i) {
        const float x = ra->get_raster()[i], y = rb->get_raster()[i];
        worst = std::max(worst, std::abs(x - y) / std::max({std::abs(x), std::abs(y), 1e-3f}));
    }
    return worst;
}

// The codec's error at a precision, as largest_relative_difference sees it:
// half a quantisation step of log brightness (0.5 / (0.3 x 100 /
// precision)) and of the chromaticities, in the rendered pixels.
inline float codec_error(float precision) {
    const float q = 100.0f / precision;
    return 0.5f / (0.3f * q) + 4.0f * 0.5f / q;
}

// The precision stored in a Vav file.
inline float stored_precision(const std::string& path) {
    const auto image = read_vav(path);
    return vov::image::_meta_tag_read_float::get(
        image->get_meta().get_format("iVav").get_tag("iVavPrecision"));
}

// The plug-in run by a stand-in host, with its files in a folder of the
// test's own.
class PluginHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vov::init(); }

    void SetUp() override { ASSERT_FALSE(folder.path().empty()); }

    std::string file(const std::string& name) const { return folder.path() + "/" + name; }
    bool temp_dir_empty() const { return std::filesystem::is_empty(temp_dir); }
    // The names in the temporary folder, one a line.
    std::string temp_dir_listing() const {
        std::string names;
        for (const auto& entry : std::filesystem::directory_iterator(temp_dir))
            names += entry.path().filename().string() + "\n";
        return names;
    }

    // A 64 x 48 Vav written by the editor's library.
    std::string small_vav() {
        const std::string path = file("small.vav");
        if (!std::filesystem::exists(path)) write_vav(path, *scene_image(64, 48));
        return path;
    }

    TempFolder folder;
    // The plug-in's temporary files go into the test's folder.
    std::string temp_dir = folder.path() + "/tmp";
    bool made_temp_dir = std::filesystem::create_directory(temp_dir);
    ScopedEnv tmpdir{"TMPDIR", temp_dir};
};

}  // namespace vov_test
