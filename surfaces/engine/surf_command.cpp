/*
 * Copies a surface under another name or into the working slot surf_root, which also heads the
 * list of surfaces. Source and target names go to capitals, the target comes from the caller or
 * from a prompt, and a refused name ends the run before any surface changes. CommandCopyNamed then
 * builds the new surface in full before it replaces one of the same name. surf_command_take_root
 * goes through the same checks as a copy of the slot, but moves the content.
 */
#include "surfaces/engine/surf_command.h"

#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/lf_surf.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

const lf_command_row kCopyRow = { "COPy", 'k', 1, nullptr };

std::string CommandUpper(const char* text)
{
    std::string upper = text != nullptr ? text : "";
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// The target: the operand given, else the answer to prompt `message`.
// False with `status` set when the prompt was cancelled.
bool CommandTarget(const char* second, int message, std::string& target, int& status)
{
    // A given but empty operand counts as an answer and brings no prompt; the callers decide what
    // an empty target means.
    if (second != nullptr) {
        target = second;
        return true;
    }
    char answer[133] = "";
    const int result = cad_getstring(1, lf_msg(message), answer);
    if (result != RTNORM && result != RTNONE && result != 0) {
        status = result;
        return false;
    }
    target = answer;
    return true;
}

// Deep-copies `source` under `name` (or, with `take`, moves its content,
// leaving it empty), replaces any surface of that name and inserts the copy.
int CommandCopyNamed(surf* source, const std::string& name, bool take)
{
    surf copy {};
    // The new content is complete before the old surface is replaced, so a failure here leaves a
    // surface of that name in place.
    if (!(take ? surf_move(&copy, source, name.c_str()) : surf_copy(&copy, source, name.c_str()))) {
        return lf_no_memory(), 196;
    }
    copy.next = nullptr;
    surf_replace_named(name.c_str());
    if (surf_insert(&copy, name.c_str()) == nullptr) {
        surf_free(&copy);
        return 196;
    }
    return 0;
}

// The checks of a target name for the working slot's copy; 0 when it may
// be used.
int CommandRootTarget(const std::string& target)
{
    if (target.empty()) {
        cad_printf(lf_msg(476));
        return 476;
    }
    if (target == ".") {
        cad_printf(lf_msg(477));
        return 477;
    }
    if (surf_name_ok(target.c_str()) != nullptr)
        return 255;
    return 0;
}

int CommandCopy(const char* first, const char* second)
{
    const std::string source_name = first != nullptr && first[0] != '\0' ? CommandUpper(first) : ".";
    surf* source = surf_find(source_name.c_str());
    if (source == nullptr) {
        cad_printf(lf_msg(406), source_name.c_str());
        return 406;
    }
    std::string target;
    int status = 0;
    // From the slot, an empty name or "." would mean the slot itself and is refused; from a named
    // source both mean a copy into the slot.
    if (source == &surf_root) {
        if (!CommandTarget(second, 409, target, status))
            return status;
        if (!target.empty() && target != ".")
            target = CommandUpper(target.c_str());
        if (const int refused = CommandRootTarget(target))
            return refused;
        return CommandCopyNamed(source, target, false);
    }
    if (!CommandTarget(second, 478, target, status))
        return status;
    if (target.empty() || target == ".") {
        surf copy {};
        if (!surf_copy(&copy, source, nullptr))
            return lf_no_memory(), 196;
        // The assignment below overwrites the whole header, so the list link is kept aside and put
        // back; otherwise the named surfaces would drop off the list. The content passes to
        // surf_root, so the local copy is not freed.
        surf* link = surf_root.next;
        surf_free(&surf_root);
        surf_root = copy;
        surf_root.next = link;
        return 0;
    }
    target = CommandUpper(target.c_str());
    if (surf_name_ok(target.c_str()) != nullptr)
        return 255;
    // Case is ignored, so a surface is not copied onto itself under another spelling.
    if (strcasecmp(target.c_str(), source->name) == 0) {
        cad_printf(lf_msg(477));
        return 477;
    }
    return CommandCopyNamed(source, target, false);
}

} // namespace

int surf_command_take_root(const char* name)
{
    const std::string target = CommandUpper(name);
    if (const int refused = CommandRootTarget(target))
        return refused;
    return CommandCopyNamed(&surf_root, target, true);
}

const lf_command_row* surf_command_row(int index)
{
    return index == LF_CMD_COPY ? &kCopyRow : nullptr;
}

int surf_command(int index, const char* first, int, const char* second, double)
{
    if (index == LF_CMD_COPY)
        return CommandCopy(first, second);
    return 0;
}
