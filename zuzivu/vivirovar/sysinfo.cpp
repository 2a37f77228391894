#include "vivirovar/sysinfo.h"

namespace vov::sysinfo {

namespace {
// Nothing sets these: the answers are constants.
constexpr bool g_have_mmx = false;
constexpr bool g_have_sse = false;
constexpr bool g_have_sse2 = false;
constexpr bool g_have_sse3 = false;
}  // namespace

void init() {}

bool have_mmx() { return g_have_mmx; }
bool have_sse() { return g_have_sse; }
bool have_sse2() { return g_have_sse2; }
bool have_sse3() { return g_have_sse3; }
int cpus() { return 1; }

}  // namespace vov::sysinfo
