/*
 * Builds the Bradford adaptation matrix. Both whites are taken into cone space with B, each cone
 * component is scaled by the target-to-source ratio, and the result is mapped back with the
 * inverse of B.
 */
#include "vivirovar/cmss/bradford.h"

#include <memory>
#include <vector>

#include "vivirovar/cmss/elem_matrix3.h"

namespace vov::cmss {

const float BRADFORD[9] = {
    0.8951f,  0.2664f, -0.1614f,  //
    -0.7502f, 1.7135f, 0.0367f,   //
    0.0389f,  -0.0685f, 1.0296f,
};

_elem_matrix3_itf* build_bradford(const _xyz& src, const _xyz& dst) {
    // The table is copied into a vector for create_matrix3. Two matrices are made from it because
    // invert is applied to b_inverse alone.
    const std::vector<float> cone(BRADFORD, BRADFORD + 9);
    const std::unique_ptr<_elem_matrix3_itf> b(create_matrix3(cone));
    const std::unique_ptr<_elem_matrix3_itf> b_inverse(create_matrix3(cone));
    b_inverse->invert();

    const _xyz cs = b->mult(src);
    const _xyz cd = b->mult(dst);
    // Each cone component is scaled by target over source; a source response twice the target's in
    // one component halves that component.
    const std::unique_ptr<_elem_matrix3_itf> scale(
        create_matrix3(cd.X / cs.X, cd.Y / cs.Y, cd.Z / cs.Z));

    // R = B^-1 * D * B: multby multiplies on the right.
    std::unique_ptr<_elem_matrix3_itf> result(create_matrix3());
    result->multby(*b_inverse);
    result->multby(*scale);
    result->multby(*b);
    return result.release();
}

}  // namespace vov::cmss
