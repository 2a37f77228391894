// Look-up tables and channel curves built from arbitrary records (as a
// damaged profile would give them) and run on arbitrary pixel values: either
// the record is refused with the library's error, or every run stays inside
// its tables.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "vivirovar/cmss/cmss_line.h"
#include "vivirovar/cmss/elem_mdcurves.h"
#include "vivirovar/cmss/elem_mdlut.h"
#include "vivirovar/zorerror.h"

namespace {

using namespace vov::cmss;

// Hands out the fuzz bytes in order. Past the end every byte reads as 0, so a short input still
// drives each step to its end instead of stopping early.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // Takes the next four bytes as the float's raw bits in memory order, so NaNs, infinities and
    // denormals reach the tables as well as ordinary values.
    float number() {
        std::uint8_t raw[4] = {byte(), byte(), byte(), byte()};
        float f;
        std::memcpy(&f, raw, sizeof f);
        return f;
    }
    bool empty() const { return m_pos >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

void run_pixels(const _transformation_op_itf& e, Input& in) {
    // Between 1 and 64 pixels: a byte of 200 gives 1 + 200 % 64 = 9.
    _cmss_line line(1 + in.byte() % 64);
    for (std::uint64_t i = 0; i < line.size(); ++i)
        for (std::uint64_t k = 0; k < _cmss_line::CHANNELS; ++k) line.pixel(i)[k] = in.number();
    e.run(line);
}

void fuzz_lut(Input& in) {
    _lutdata lut;
    lut.n_in = in.byte() % 7;  // 0 and 6 are out of the small range on purpose
    lut.n_out = in.byte() % 18;
    std::uint64_t nodes = 1;
    // Each of the 16 grid sizes is 0 to 6, but only the first n_in enter the node count. A zero
    // size gives no nodes, and n_in of 0 leaves one node; n_in 2 with sizes 3 and 4 and n_out 3
    // needs 36 values.
    for (std::uint64_t d = 0; d < 16; ++d) {
        lut.grid[d] = in.byte() % 7;
        if (d < lut.n_in) nodes *= lut.grid[d];
    }
    std::uint64_t count = nodes * lut.n_out;
    // A skew of 1 or 2 makes the value count one more or one fewer than the grid needs, so
    // create_mdlut sees mismatched records. An empty count is not lowered, which would wrap the
    // unsigned value.
    const std::uint8_t skew = in.byte();
    if (skew == 1) ++count;
    if (skew == 2 && count) --count;
    if (count > (1u << 20)) return;
    lut.values.resize(count);
    for (float& v : lut.values) v = in.number();

    std::unique_ptr<elem_mdlut::_mdlut> e;
    try {
        e.reset(create_mdlut(lut));
    } catch (const vov::_brxerror_runtime&) {
        return;
    }
    run_pixels(*e, in);
    // The scale and matrix take three channels, so they only follow a LUT with at least three
    // outputs. The second run then uses the values folded into the table.
    if (lut.n_out >= 3) {
        e->account_before_scale3(in.number(), in.number(), in.number());
        _genmatrix m(9);
        for (float& v : m) v = in.number();
        e->account_before_matrix3(m);
        run_pixels(*e, in);
    }
}

void fuzz_curves(Input& in) {
    _mdcurve curves(in.byte() % 4);
    for (auto& c : curves) {
        // The byte is read as signed, so the remainder runs from -3 to 3, and kinds outside 0 to 3
        // reach create_mdcurves.
        c.kind = static_cast<std::int8_t>(in.byte()) % 4;
        c.g = in.number();
        c.a = in.number();
        c.b = in.number();
        c.e = in.number();
        c.c = in.number();
        c.f = in.number();
        c.d = in.number();
        // 0 to 39 table entries.
        c.table.resize(in.byte() % 40);
        for (float& v : c.table) v = in.number();
    }
    std::unique_ptr<elem_mdcurves::_elem_mdcurve> e;
    try {
        e.reset(create_mdcurves(curves));
    } catch (const vov::_brxerror_runtime&) {
        return;
    }
    run_pixels(*e, in);
    // The low bit chooses whether the second run goes through the inverse curves.
    if (in.byte() & 1) e->invert();
    if (!curves.empty()) e->account_before_scale3(in.number(), in.number(), in.number());
    run_pixels(*e, in);
    e->is_identity();
}

}  // namespace

// The low bit of the first byte chooses the curves or the LUT; every later byte feeds the chosen
// one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    if (in.byte() & 1)
        fuzz_curves(in);
    else
        fuzz_lut(in);
    return 0;
}
