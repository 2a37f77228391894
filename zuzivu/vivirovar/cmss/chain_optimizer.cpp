/*
 * Rewrites a chain of owned transformation elements with five local rules until none of them
 * applies. Each rule scans from the front, makes at most one edit, deletes the element it drops or
 * replaces, and returns whether it edited. optimize_chain chains the rules with a short-circuit
 * ||, so every edit restarts the pass at the first rule.
 */
#include "vivirovar/cmss/chain_optimizer.h"

#include <cstddef>
#include <memory>

#include "vivirovar/cmss/elem_simple.h"

namespace vov::cmss {

namespace {

// Each rule returns true when it changed the chain.

bool drop_identity(_transop_vect& chain) {
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (chain[i]->is_identity()) {
            delete chain[i];
            // Return right after the erase, since later indices have shifted; the next pass
            // rescans from the front.
            chain.erase(chain.begin() + std::ptrdiff_t(i));
            return true;
        }
    }
    return false;
}

bool diagonal_to_scale(_transop_vect& chain) {
    for (auto& element : chain) {
        const auto* m = dynamic_cast<const _elem_matrix3_itf*>(element);
        if (m && m->is_diag()) {
            // Built before the old element is deleted, so if create_scale3 throws, the chain still
            // holds the original matrix.
            std::unique_ptr<_transformation_op_itf> scale(create_scale3(m->get_diag()));
            delete element;
            // Replaced in place through the reference, so the chain's length and order stay the
            // same.
            element = scale.release();
            return true;
        }
    }
    return false;
}

bool fold_following_scale(_transop_vect& chain) {
    // i + 1 < size keeps a chain of zero or one element out of the loop without unsigned
    // underflow.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        auto* e = dynamic_cast<_transformation_before_scale3_op_itf*>(chain[i]);
        const auto* s = dynamic_cast<const _elem_scale3_itf*>(chain[i + 1]);
        if (e && s) {
            e->account_before_scale3((*s)[0], (*s)[1], (*s)[2]);
            delete chain[i + 1];
            chain.erase(chain.begin() + std::ptrdiff_t(i + 1));
            return true;
        }
    }
    return false;
}

bool fold_preceding_scale(_transop_vect& chain) {
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        const auto* s = dynamic_cast<const _elem_scale3_itf*>(chain[i]);
        auto* e = dynamic_cast<_transformation_after_scale3_op_itf*>(chain[i + 1]);
        if (s && e) {
            e->account_after_scale3((*s)[0], (*s)[1], (*s)[2]);
            // Here the scale sits at i, so erasing it moves the absorbing element down to index i.
            delete chain[i];
            chain.erase(chain.begin() + std::ptrdiff_t(i));
            return true;
        }
    }
    return false;
}

bool fold_following_matrix(_transop_vect& chain) {
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        auto* e = dynamic_cast<_transformation_before_matrix3_op_itf*>(chain[i]);
        const auto* m = dynamic_cast<const _elem_matrix3_itf*>(chain[i + 1]);
        if (e && m) {
            e->account_before_matrix3(static_cast<_genmatrix>(*m));
            delete chain[i + 1];
            chain.erase(chain.begin() + std::ptrdiff_t(i + 1));
            return true;
        }
    }
    return false;
}

}  // namespace

void optimize_chain(_transop_vect& chain) {
    // Rule 2 runs before the folds, so a diagonal matrix beside E is folded as a scale by rules 3
    // or 4, not by rule 5.
    while (drop_identity(chain) || diagonal_to_scale(chain) || fold_following_scale(chain) ||
           fold_preceding_scale(chain) || fold_following_matrix(chain)) {
    }
}

}  // namespace vov::cmss
