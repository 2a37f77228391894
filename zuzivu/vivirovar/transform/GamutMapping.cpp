/*
 * Gamut clipping and gamut mapping. Clipping needs no parameters; mapping builds a target colour
 * space, sRGB when no profile is named or else an ICC space from the profile file's bytes, and
 * passes it to the algorithm, which converts every pixel.
 */
#include "vivirovar/transform/GamutMapping.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "vivirovar/colorspace.h"
#include "vivirovar/transform/impl/gamut.h"
#include "vivirovar/transform/refusal.h"
#include "vivirovar/utils/charconv.h"

namespace vov::transformation {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/transform/GamutMapping";

// The bytes of the profile file. Only a regular file below the limit is read:
// a device or a pipe could block or never end.
std::string read_profile(const std::wstring& name) {
    // The wide file name is turned into a multibyte path for stat and ifstream.
    const std::string path = utils::_charconv::wcs2mbs(name);
    // Zero-initialised so no field is read unset when stat fails.
    struct stat st {};
    const bool readable = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                          st.st_size < _gamutmapping::m_profile_limit;
    VOV_REFUSE_UNLESS(readable, "Can't open ICC profile");
    std::ifstream in(path, std::ios::binary);
    VOV_REFUSE_UNLESS(in.is_open(), "Can't open ICC profile");
    // The whole file is read into one string; the size limit above bounds it.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // bad() catches a read that failed part way; reaching end of file is normal here.
    VOV_REFUSE_UNLESS(!in.bad(), "Can't open ICC profile");
    VOV_REFUSE_UNLESS(!bytes.empty(), "Empty ICC profile file");
    return bytes;
}

}  // namespace

void _gamutclip::run(image::_internal_image& image, const configuration::_config_params&,
                     _task_controller& controller) const {
    // The parameters are not read, so any values given are ignored.
    gamut_clip_implementation(image, controller);
}

configuration::_config_node _gamutclip::get_schema() const {
    return transform_schema(m_name, m_desc);
}

void _gamutmapping::run(image::_internal_image& image,
                        const configuration::_config_params& params,
                        _task_controller& controller) const {
    const std::wstring profile = m_profile.get(params);
    // Owns the colour space for the call and frees it when run ends, also when the algorithm
    // throws.
    std::unique_ptr<color::_colorspace> target;
    if (profile.empty())
        target.reset(color::_colorspace_sRGB::create(true));
    else
        target.reset(color::_colorspace_ICC::create(read_profile(profile)));
    gamut_mapping_implementation(image, controller, *target);
}

configuration::_config_node _gamutmapping::get_schema() const {
    return transform_schema(m_name, m_desc, m_profile);
}

}  // namespace vov::transformation
