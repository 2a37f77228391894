/*
 * Builds a colour conversion as a chain of owned elements and runs a line through them in order.
 * The constructor picks the builder by the source's dynamic type. It adds highlight scales at
 * either end when a state is 2, then hands the chain to optimize_chain. m_chain holds raw owning
 * pointers, so each path that can throw deletes what it holds.
 */
#include "vivirovar/cmss/transform.h"

#include <cmath>
#include <memory>

#include "vivirovar/cmss/chain_optimizer.h"
#include "vivirovar/cmss/cmss_errors.h"
#include "vivirovar/cmss/create_transform.h"
#include "vivirovar/cmss/elem_simple.h"
#include "vivirovar/colorspace.h"

namespace vov::cmss {

namespace {

constexpr const char* kSource = "zuzivu/vivirovar/cmss/transform";
constexpr int kLineUnknownSpace = 74;

_transop_vect build(_rendering_intent intent, const color::_colorspace& source,
                    color::_colorspace::_state target, bool allow_rgb_rendering) {
    // The source's dynamic type, checked against the four colorspace types in this order, chooses
    // the builder; any other type reaches cmss_fail.
    if (const auto* xyz = dynamic_cast<const color::_colorspace_XYZ*>(&source))
        return _create_transform::xyz(intent, *xyz, target, allow_rgb_rendering);
    if (const auto* rgb = dynamic_cast<const color::_colorspace_RGB*>(&source))
        return _create_transform::rgb(intent, *rgb, target, allow_rgb_rendering);
    if (const auto* srgb = dynamic_cast<const color::_colorspace_sRGB*>(&source))
        return _create_transform::srgb(intent, *srgb, target, allow_rgb_rendering);
    if (const auto* icc = dynamic_cast<const color::_colorspace_ICC*>(&source))
        return _create_transform::icc(intent, *icc, target, allow_rgb_rendering);
    cmss_fail(kSource, kLineUnknownSpace,
              cmss_tr("Attemp to create CMS transform from unknown colorspace"));
}

}  // namespace

_transformation::_transformation(_rendering_intent intent, const color::_colorspace& source,
                                 const color::_colorspace& target, bool allow_rgb_rendering) {
    try {
        // Equal states leave the chain empty, and run then leaves the line as it is.
        if (source.get_state() == target.get_state()) return;
        append(build(intent, source, target.get_state(), allow_rgb_rendering));

        // Highlight h: 2^h brighter on the way out of DEF, 2^-h on the way in.
        const float h = target.get_highlight();
        // A NaN highlight also enters this branch, since NaN compares unequal to 0.
        if (h != 0.0f || std::isnan(h)) {
            if (static_cast<int>(source.get_state()) == 2) {
                std::unique_ptr<_transformation_op_itf> scale(create_scale3(std::pow(2.0f, h)));
                // The scale is inserted before the built elements so that it runs first; until the
                // insert succeeds, the unique_ptr owns it.
                m_chain.insert(m_chain.begin(), scale.get());
                scale.release();
            }
            if (static_cast<int>(target.get_state()) == 2) append(create_scale3(std::pow(2.0f, -h)));
        }
        _optimize();
    } catch (...) {
        // A constructor that throws runs no destructor, so the elements already in the chain are
        // deleted here.
        for (auto* element : m_chain) delete element;
        throw;
    }
}

_transformation::~_transformation() {
    for (auto* element : m_chain) delete element;
}

void _transformation::run(_cmss_line& line) const {
    for (const auto* element : m_chain) element->run(line);
}

void _transformation::append(_transformation_op_itf* element) {
    // If push_back throws, owned deletes the element, so the caller's pointer is never leaked.
    std::unique_ptr<_transformation_op_itf> owned(element);
    m_chain.push_back(owned.get());
    owned.release();
}

void _transformation::append(const _transop_vect& elements) {
    try {
        // Reserving first means the push_backs below cannot throw; if reserving fails, the
        // elements passed in, which this call owns, are deleted.
        m_chain.reserve(m_chain.size() + elements.size());
    } catch (...) {
        for (auto* element : elements) delete element;
        throw;
    }
    for (auto* element : elements) m_chain.push_back(element);
}

void _transformation::_optimize() { optimize_chain(m_chain); }

}  // namespace vov::cmss
