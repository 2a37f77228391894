/*
 * Implements the root node "configuration", which is mandatory and single. Its one-argument parse
 * starts at position 0 and requires every token to be consumed; a leftover token is reported by
 * its text.
 */
#include "vivirovar/configuration.h"

#include "vivirovar/intl/gettext.h"
#include "vivirovar/utils/charconv.h"
#include "zuzivu/throwif.h"

namespace vov::configuration {

namespace {
constexpr const char* kSource = "zuzivu/vivirovar/configuration";
}  // namespace

_configuration::_configuration()
    : _config_node("configuration", "Program configuration", false, true, false) {}

_configuration::~_configuration() = default;

unsigned long _configuration::parse_cmdline(unsigned long pos, const _tokens& tokens) {
    // Redeclared here because the one-argument overload would otherwise hide this base signature.
    return _config_node::parse_cmdline(pos, tokens);
}

void _configuration::parse_cmdline(const _tokens& tokens) {
    const unsigned long pos = parse_cmdline(0, tokens);
    // A shorter position means parsing stopped on a token that nothing accepted. For example, the
    // tokens "foo bar" stop at 0, and "foo" is reported.
    if (pos != tokens.size())
        brxthrowif_impl<_brxerror_runtime>(
            kSource, __LINE__, intl::_gettext::dtr(G_CORE_DOMAIN, "Error parsing configuration"),
            utils::_mformat(intl::_gettext::dtr(
                G_CORE_DOMAIN, "Configuration: unrecognized command line option ''{0}''")) %
                utils::_charconv::wcs2utf8(tokens[pos]));
}

}  // namespace vov::configuration
