// Fuzzes the rebuilding of a colour space from the "External Colorspace"
// block of a metadata document: the kind ("Type"), the base64 ICC profile,
// the primaries and white of a linear RGB space and the highlight. Any
// document either gives a descriptor whose copy is equal to it, or fails
// with the library's error (short primaries with std::out_of_range).
//
//   ninja -C build-fuzz fuzz_seeds
//   ./build-fuzz/fuzz/colorspace_meta_fuzz corpus/colorspace_meta build-fuzz/fuzz/seeds/colorspace_meta_fuzz -max_total_time=300 -malloc_limit_mb=256

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "vivirovar/color.h"
#include "vivirovar/colorspace.h"
#include "vivirovar/generic_meta.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov;

void check(bool condition) {
    if (!condition) std::abort();
}

class FuzzMeta : public image::_generic_image_meta {
public:
    FuzzMeta() : _generic_image_meta(1, 1) {}
    const color::_colorspace& get_colorspace() const override {
        throw _brxerror_logic("no colour space", "", "fuzz", 0);
    }
};

bool same_float(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void exercise(const color::_colorspace& cs) {
    check(cs.datacount() >= 1 && cs.datacount() <= 15);
    (void)cs.get_white();
    const std::unique_ptr<color::_colorspace> copy(cs.clone());
    check(std::strcmp(copy->id(), cs.id()) == 0);
    check(copy->get_dataspace() == cs.get_dataspace());
    check(same_float(copy->get_highlight(), cs.get_highlight()));
    // Primaries are written back from the matrix, rounded to the text form.
    if (std::strcmp(cs.id(), "Linear RGB") != 0) check(copy->to_meta() == cs.to_meta());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    color::color_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzMeta meta;
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try {
        image::_generic_image_meta::deserialize(in, meta);
    } catch (const _brxerror_runtime&) {
        return 0;  // not a metadata document
    }
    const auto& blocks = meta.get_format_blocks();
    const auto block = blocks.find("External Colorspace");
    if (block == blocks.end()) return 0;
    try {
        const std::unique_ptr<color::_colorspace> cs(color::_colorspace::from_meta(block->second));
        exercise(*cs);
    } catch (const _brxerror&) {
        // An unknown kind, a missing or unreadable tag, a bad profile.
    } catch (const std::out_of_range&) {
        // Primaries or white with fewer than two values.
    }
    return 0;
}
