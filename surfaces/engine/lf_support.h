// The surface library's support files as they ship (surfaces/engine/support),
// built into the program so that a data folder without them can be given
// them whatever folder the program runs from.
#pragma once

#include <cstddef>
#include <span>

struct lf_support_file {
    const char* name;
    const char* bytes;
    size_t size;
};

std::span<const lf_support_file> lf_support_files();
