#pragma once
// One colour conversion ready to run: an optimised chain of pipeline
// elements that carries pixel values from one state of a colour space to
// another state of the same space.
//
//   _transformation to_def(RI_PERCEPTUAL, srgb_device, srgb_in_def_state, true);
//   to_def.run(line);                  // any number of threads, one line each
//
// The source space decides which builder makes the stages (XYZ, linear RGB,
// sRGB or ICC); the target contributes only its state and its highlight h,
// an exposure offset in stops: leaving the DEF state the values are first
// multiplied by 2^h, entering it they are divided by 2^h at the end. Equal
// states give an empty chain, which leaves lines unchanged. The chain is
// shrunk once by optimize_chain (chain_optimizer.h).
//
// Errors: a source space of no known kind (the Vav space among them) is
// _brxerror_runtime "Attemp to create CMS transform from unknown colorspace";
// the builders' own errors pass through.

#include <vector>

#include "vivirovar/cmss/rendering_intent.h"
#include "vivirovar/cmss/transformation_op.h"

namespace vov::color {
class _colorspace;
}

namespace vov::cmss {

class _transformation {
public:
    // Builds and optimises the chain from source's state to target's state.
    // The spaces are only read.
    _transformation(_rendering_intent intent, const color::_colorspace& source,
                    const color::_colorspace& target, bool allow_rgb_rendering);
    virtual ~_transformation();

    _transformation(const _transformation&) = delete;
    _transformation& operator=(const _transformation&) = delete;

    // Runs every element on the line, first element first.
    void run(_cmss_line& line) const;

    // Adds an element (or elements, in order) at the end; the chain takes
    // them over.
    void append(_transformation_op_itf* element);
    void append(const _transop_vect& elements);

    // The chain in running order; the transformation keeps ownership.
    const _transop_vect& elements() const { return m_chain; }

private:
    void _optimize();

    _transop_vect m_chain;
};

}  // namespace vov::cmss
