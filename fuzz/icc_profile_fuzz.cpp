// Fuzzes the ICC profile reader: any input either reads into a profile whose
// records keep their invariants or fails with the library's error.
//
//   mkdir -p corpus && cp /usr/share/color/icc/*.icc /usr/share/color/icc/*/*.icc corpus/
//   ./build-fuzz/fuzz/icc_profile_fuzz corpus -max_total_time=300 -malloc_limit_mb=64

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vivirovar/cmss/icc_profile.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;

void check(bool condition) {
    if (!condition) std::abort();
}

// With may_be_absent, an input count of zero means the record has no table, so the output count
// and values must be empty too. Otherwise both counts lie in 1..15, every grid dimension has at
// least two points, and values holds n_out times the product of the grid sizes. For example, grids
// 2, 3, 4 with 3 outputs need 72 values. The product is taken in 64 bits.
void check_lut(const _lutdata& lut, bool may_be_absent) {
    if (may_be_absent && lut.n_in == 0) {
        check(lut.n_out == 0 && lut.values.empty());
        return;
    }
    check(lut.n_in >= 1 && lut.n_in <= 15 && lut.n_out >= 1 && lut.n_out <= 15);
    std::uint64_t n = lut.n_out;
    for (std::uint64_t d = 0; d < lut.n_in; ++d) {
        check(lut.grid[d] >= 2);
        n *= lut.grid[d];
    }
    check(lut.values.size() == n);
}

}  // namespace

// A profile that fails to read must throw the library's error, which is caught below. Any other
// exception, or a failed check, ends the run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const _icc_profile profile(std::string(reinterpret_cast<const char*>(data), size));
        check(profile.adaptation.size() == 9);
        check(profile.pcs == vov::color::_colorspace::SPACE_XYZ ||
              profile.pcs == vov::color::_colorspace::SPACE_LAB);
        // The channel count must match the count that the data colour space gives.
        check(profile.channels ==
              std::uint64_t(vov::color::_colorspace::datacount(profile.data_space)));
        for (const auto& [tag, record] : profile.tags) {
            check(record != nullptr);
            check(record->signature().size() == 4);
            if (const auto* xyz = dynamic_cast<const _type_xyz*>(record.get())) check(!xyz->empty());
            if (const auto* lut = dynamic_cast<const _type_mdlut2*>(record.get())) {
                check_lut(lut->lut, false);
                check(lut->input_curves.size() == lut->lut.n_in);
                check(lut->output_curves.size() == lut->lut.n_out);
            }
            if (const auto* lut = dynamic_cast<const _type_lutAB*>(record.get())) {
                check_lut(lut->lut, true);
                check(lut->matrix.empty() || lut->matrix.size() == 9);
                // There are three offsets alongside a nine-entry matrix, and none without one.
                check(lut->offset.size() == (lut->matrix.empty() ? 0u : 3u));
            }
        }
    } catch (const vov::_brxerror&) {
    }
    return 0;
}
