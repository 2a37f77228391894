#pragma once
// How a transformation refuses a parameter value: _brxerror_bad_argument
// with the message translated in the transformations' domain, an empty why,
// and the transformation's source and the line of the check as where. A
// value outside its parameter's declared range is refused by the
// declaration's checked getter with the same error; VOV_REFUSE_UNLESS is for
// the conditions a range cannot state (one parameter against another or
// against the image).

#include "vivirovar/intl/gettext.h"
#include "vivirovar/transformbase/transform_itf.h"
#include "zuzivu/throwif.h"

namespace vov::transformation {

[[noreturn]] inline void refuse(const char* source, int line, const char* message) {
    brxthrowif_impl<_brxerror_bad_argument>(source, line,
                                            intl::_dgettext(G_TRANSFORM_DOMAIN).tr(message));
}

// Where a transformation's checked getters report a refused value: its
// source and the transformations' domain.
constexpr configuration::_refusal_site refusal_site(const char* source) {
    return {source, G_TRANSFORM_DOMAIN};
}

}  // namespace vov::transformation

// Refuses with message when the condition does not hold; the translation
// unit defines kSource.
#define VOV_REFUSE_UNLESS(condition, message)                                           \
    do {                                                                                \
        if (!(condition)) ::vov::transformation::refuse(kSource, __LINE__, (message));  \
    } while (false)
