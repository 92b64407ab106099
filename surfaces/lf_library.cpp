#include "surfaces/lf_library.h"

namespace {

int initialized = 0;

} // namespace

int lf_initialize(const char*)
{
    initialized = 1;
    return initialized;
}
