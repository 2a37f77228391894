#pragma once
// The local average of a plane by one of the library's three averaging
// filters, with or without a weight mask: the choice every tone operation
// with a "2" or "3" variant makes.

#include "vivirovar/average.h"
#include "vivirovar/task_controller.h"
#include "zuzivu/channel.h"

namespace vov::transformation {

struct _average_choice {
    enum _kind { gauss, advanced, fast_advanced } kind = gauss;
    float radius = 0.f;
    float sigma = 0.f;          // advanced and fast advanced
    float maskthreshold = 0.f;  // fast advanced
    float gridradius = 0.f;     // fast advanced
};

inline image::_raster_channel<float> local_average(const image::_raster_channel<float>& plane,
                                                   _task_controller& ctl,
                                                   const _average_choice& c,
                                                   const image::_raster_channel<float>* mask) {
    using namespace image;
    switch (c.kind) {
        case _average_choice::advanced:
            return mask ? _advanced_average(plane, ctl, c.radius, c.sigma, *mask)
                        : _advanced_average(plane, ctl, c.radius, c.sigma);
        case _average_choice::fast_advanced:
            return mask ? _fast_advanced_average(plane, ctl, c.radius, c.sigma, c.maskthreshold,
                                                 c.gridradius, *mask)
                        : _fast_advanced_average(plane, ctl, c.radius, c.sigma, c.maskthreshold,
                                                 c.gridradius);
        case _average_choice::gauss:
        default:
            return mask ? _gauss_average(plane, ctl, c.radius, *mask)
                        : _gauss_average(plane, ctl, c.radius);
    }
}

}  // namespace vov::transformation
