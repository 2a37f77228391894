/*
 * Keeps one installed provider pointer and serves it, or a static system provider built on first
 * use.
 */
#include "core/display/display_profile_provider.h"

#include "core/display/system_display_profile.h"

namespace {

// Not owned; install only stores the pointer.
const _display_profile_provider* g_installed = nullptr;

}  // namespace

_display_profile_provider::~_display_profile_provider() = default;

const _display_profile_provider& _display_profile_provider::current() {
    static const _system_display_profile system;
    return g_installed ? *g_installed : system;
}

void _display_profile_provider::install(const _display_profile_provider* provider) {
    g_installed = provider;
}
