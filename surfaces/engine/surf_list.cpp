/*
 * Walks the linked registry from its root to collect surface names for a caller, and answers the
 * name dialog as cancelled.
 */
#include "surfaces/engine/surf_list.h"

#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_util.h"

int surf_list_names(std::vector<std::string>& names)
{
    names.clear();
    bool rootListed = false;
    for (const surf* s = &surf_root; s != nullptr; s = s->next) {
        if (s->name != nullptr) {
            names.emplace_back(s->name);
        } else if (!rootListed) {
            // Further nameless entries add nothing to the list.
            names.emplace_back(".");
            rootListed = true;
        }
    }
    return static_cast<int>(names.size());
}

int lf_ask_name(char*)
{
    lf_dialog_not_carried();
    return 0;
}
