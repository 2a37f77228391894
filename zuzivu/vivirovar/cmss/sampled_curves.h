#pragma once
// Sampled channel curves, shared process-wide.
//
// A channel-curves element reads every curve through a table of 65536
// entries (elem_mdcurves.h). Colour conversions build the same few curves
// over and over (the sRGB curve both ways, the identity), so a sampled
// table is kept for the records met last and handed out again to every
// element made from an equal record, however many channels or conversions
// use it:
//
//   std::shared_ptr<const _sampled_curve> t = sampled_curve(record, curve, true);
//
// Records are equal when they give the same curve bit for bit: the same
// kind and the same bits of what that kind reads (-0 and +0 may give values
// of other signs); every record that is_identity_curve accepts is the
// identity. At most kSampledCurvesKept tables are kept (the one used
// longest ago goes first); a table handed out lives as long as its holders.
// Safe on several threads at once; two threads asking for a new record at
// the same moment may both sample it, and both get the same values.

#include <cstddef>
#include <memory>
#include <vector>

namespace vov::cmss {

struct _1dcurve;
namespace elem_mdcurves {
class _1d_basic;
}

// A curve's table and whether it is the identity within half a 16-bit
// step.
struct _sampled_curve {
    std::vector<float> values;
    bool identity;

    explicit _sampled_curve(std::vector<float> v);
};

// Tables the process keeps for reuse, 256 KB each: room for the sRGB and
// identity curves both ways beside a display profile's three curves both
// ways.
inline constexpr std::size_t kSampledCurvesKept = 12;

// The table of curve, made from record, sampled forward (entry j is
// curve.forward(j / 65535)) or backward (curve.backward): the kept one
// when there is one, else sampled now and kept.
std::shared_ptr<const _sampled_curve> sampled_curve(const _1dcurve& record,
                                                    const elem_mdcurves::_1d_basic& curve,
                                                    bool backward);

}  // namespace vov::cmss
