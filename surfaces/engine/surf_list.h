// The listing of the registry's surface names, and the library's own name
// dialog, which this system does not have.
#pragma once

#include <string>
#include <vector>

// Empties `names`, then adds every named surface in registry order and "."
// once for the root; answers the count.
int surf_list_names(std::vector<std::string>& names);
// Always 0 (cancelled); the buffer is left as it was.
int lf_ask_name(char* name);
