/*
 * Manages the memory of surface records and the linked list of them that hangs from `surf_root`. A
 * caller fills a loose record, for instance with surf_copy or surf_move, and surf_insert then
 * moves its contents into a heap record on the list; surf_unlink takes that record off again and
 * frees it. A null pointer marks a part of a record as absent, and the counts stored beside the
 * arrays give their lengths, so pointer and count have to change together. Calls that drop
 * triangles or switch the current surface also discard the lowest-neighbour cache, which is shared
 * by the whole library.
 */
#include "surfaces/engine/lf_surf.h"
#include "surfaces/engine/tin_face_heights.h"

#include "platform/base/WinTypes.h"
#include "surfaces/engine/cad_emulation.h"
#include "surfaces/engine/lf_globals.h"
#include "surfaces/engine/lf_msg.h"
#include "surfaces/engine/surf_elev.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Takes the pointer by reference so that it is null afterwards; releasing the same field a second
// time is then harmless.
template <class T>
void surf_release(T*& pointer)
{
    std::free(pointer);
    pointer = nullptr;
}

// For records held by another record (`tgrid`, `nxtprt`): surf_free empties the contents first,
// since freeing the struct alone would leak its arrays.
void surf_release_record(surf*& record)
{
    if (record == nullptr)
        return;
    surf_free(record);
    std::free(record);
    record = nullptr;
}

char* surf_strdup(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(length));
    if (copy != nullptr)
        std::memcpy(copy, text, length);
    return copy;
}

// `linex` holds running end positions into `line`, so its last entry is the total length. With
// ends 3, 7 and 12 for three points, `line` has 12 entries.
size_t surf_line_count(const surf* s)
{
    return s->linex != nullptr && s->np > 0 ? s->linex[s->np - 1] : 0;
}

void surf_set_curname(const char* name)
{
    // strncpy writes no terminator when the name fills all the characters kept, hence the explicit
    // one on the next line.
    std::strncpy(lf_opt.curname, name, LF_CURNAME_KEPT);
    lf_opt.curname[LF_CURNAME_KEPT] = '\0';
}

// Deep-copies the arrays, texts and nested records. It stops at the first failed allocation and
// leaves what it has already made attached to `d`, where surf_copy frees it. Lengths are taken
// from `s`, and `d` must start with null pointers because absent parts are not written.
bool surf_copy_parts(surf* d, const surf* s)
{
    auto block = [](auto*& to, const auto* from, size_t count) {
        using T = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<decltype(to)>>>;
        // The element type comes from the destination pointer, so the counts passed below are
        // elements, not bytes.
        return dup_block(reinterpret_cast<void**>(&to), from, count * sizeof(T)) == 1;
    };
    if (!block(d->point, s->point, s->npi) || !block(d->seq, s->seq, s->npi)
        || !block(d->linex, s->linex, s->linex != nullptr ? s->np : 0)
        || !block(d->line, s->line, surf_line_count(s))
        || !block(d->bmap, s->bmap, s->bmap != nullptr ? s->np / 4 + 1 : 0)
        || !block(d->blinex, s->blinex, s->nb) || !block(d->bline, s->bline, s->nbp)
        || !block(d->stat, s->stat, s->stat != nullptr ? 1 : 0) || !block(d->own, s->own, s->nt)
        || !block(d->der, s->der, s->der != nullptr ? s->np : 0)
        || !block(d->grid, s->grid, surf_grid_nodes(s))
        || !block(d->face_z, s->face_z, s->face_z != nullptr ? size_t(s->nt) * 3 : 0))
        return false;
    if ((s->desc != nullptr && (d->desc = surf_strdup(s->desc)) == nullptr)
        || (s->layer != nullptr && (d->layer = surf_strdup(s->layer)) == nullptr))
        return false;
    // Each nested record is attached to `d` before it is filled, so a failure inside the recursive
    // copy still leaves it reachable for surf_free.
    for (auto [to, from] : { std::pair<surf**, surf*>(&d->tgrid, s->tgrid), { &d->nxtprt, s->nxtprt } }) {
        if (from == nullptr)
            continue;
        *to = static_cast<surf*>(std::calloc(1, sizeof(surf)));
        if (*to == nullptr || !surf_copy(*to, from, nullptr))
            return false;
    }
    return true;
}

} // namespace

size_t surf_grid_nodes(const surf* s)
{
    if (s == nullptr || s->grid == nullptr || s->cellcnt.x < 0 || s->cellcnt.y < 0)
        return 0;
    // `cellcnt` counts cells, and a row of n cells has n + 1 nodes: 10 by 5 cells give 11 * 6 = 66
    // nodes.
    return static_cast<size_t>(s->cellcnt.x + 1) * static_cast<size_t>(s->cellcnt.y + 1);
}

surf* surf_find(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The root is matched by this literal because its own name is null, and the loop below starts
    // after it.
    if (std::strcmp(name, ".") == 0)
        return &surf_root;
    for (surf* s = surf_root.next; s != nullptr; s = s->next)
        if (s->name != nullptr && strcasecmp(s->name, name) == 0)
            return s;
    return nullptr;
}

// Finds the record whose `next` is the named surface, as a singly linked list needs for changes in
// front of it. A null name asks for the predecessor of the first surface, which is the root, or
// null if the list is empty.
surf* surf_find_prev(const char* name)
{
    if (name == nullptr)
        return surf_root.next != nullptr ? &surf_root : nullptr;
    for (surf* prev = &surf_root; prev->next != nullptr; prev = prev->next)
        if (prev->next->name != nullptr && strcasecmp(prev->next->name, name) == 0)
            return prev;
    return nullptr;
}

int surf_set_current(const char* name, int ask)
{
    char answer[133] = "";
    std::string wanted;
    if (!ask) {
        wanted = name != nullptr ? name : lf_opt.curname;
    } else {
        std::string prompt;
        if (lf_opt.curname[0] != '\0')
            prompt = lf_format(lf_msg(259), (std::string(lf_opt.curname) + " (or ?)").c_str());
        else
            prompt = lf_format("%s (?)", lf_msg(475));
        cad_initget(256, "Surfaces");
        if (cad_getstring(1, prompt.c_str(), answer) != RTNORM)
            return -1;
        // The surface choice dialog is not part of this system.
        if (strcasecmp(answer, "Surfaces") == 0 || std::strcmp(answer, "?") == 0)
            return -1;
        // An empty answer accepts the current name offered in the prompt, or the root when there
        // is none.
        wanted = answer[0] != '\0' ? answer : (lf_opt.curname[0] != '\0' ? lf_opt.curname : ".");
    }
    // Reached when no name was given and none is current; the current surface stays as it is and
    // the call counts as a success.
    if (wanted.empty())
        return 0;
    if (wanted == ".") {
        csrf = &surf_root;
        lf_opt.curname[0] = '\0';
    } else {
        // The look-up ignores case anyway; the conversion decides how the name appears in the
        // message and in `curname`.
        for (char& c : wanted)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        surf* found = surf_find(wanted.c_str());
        if (found == nullptr) {
            cad_printf(lf_msg(377), wanted.c_str());
            return -1;
        }
        csrf = found;
        surf_set_curname(wanted.c_str());
    }
    tin_lowest_neighbours_free();
    return 0;
}

// Returns null for an acceptable name, otherwise the reason after showing it to the user. The text
// lives in `lf_state.name_reason`, so the pointer holds only until the next call. Lower-case
// letters are refused, so callers have to upper-case first.
const char* surf_name_ok(const char* name)
{
    std::string& reason = lf_state.name_reason;
    static const char allowed[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-_$ ";
    reason.clear();
    if (name == nullptr) {
        reason = lf_msg(369);
    } else if (name[0] == '\0') {
        // The limit leaves room for the terminator in 32 bytes: 31 characters pass, 32 do not.
        reason = lf_msg(370);
    } else if (std::strlen(name) >= 32) {
        reason = lf_msg(371);
    } else {
        for (const char* p = name; *p != '\0'; ++p) {
            if (std::strchr(allowed, *p) == nullptr) {
                reason = lf_format(lf_msg(255), *p);
                break;
            }
        }
        if (reason.empty())
            return nullptr;
    }
    lf_message_box("Unacceptable character in surface name", MB_OK | MB_ICONINFORMATION);
    cad_printf("%s", reason.c_str());
    return reason.c_str();
}

// Empties a record without freeing the struct itself, so it also serves the static root and
// records on the stack. The `next` link and the extents are left alone, and a second call finds
// only null pointers.
void surf_free(surf* s)
{
    if (s == nullptr)
        return;
    surf_release(s->name);
    surf_release(s->desc);
    surf_release(s->layer);
    surf_release(s->point);
    surf_release(s->seq);
    surf_release(s->linex);
    surf_release(s->line);
    surf_release(s->bmap);
    surf_release(s->bline);
    surf_release(s->blinex);
    surf_release(s->der);
    surf_release(s->grid);
    surf_release(s->stat);
    surf_release(s->ops);
    surf_release(s->own);
    surf_release(s->odat);
    surf_release(s->face_z);
    surf_release_record(s->tgrid);
    surf_release_record(s->nxtprt);
    tin_lowest_neighbours_free();
    surf_elev_forget(s);
    s->npi = s->np = s->nt = s->nbp = s->nb = 0;
    s->flags = 0;
    s->cellcnt = { 0, 0 };
}

// Drops what is computed from the points, while the points, `bmap`, the break lines and the texts
// stay. The part chained through `nxtprt` is kept too and reduced the same way, whereas `tgrid`
// goes entirely.
void surf_free_derived(surf* s)
{
    if (s == nullptr)
        return;
    surf_release(s->seq);
    surf_release(s->linex);
    surf_release(s->line);
    surf_release(s->der);
    surf_release(s->grid);
    surf_release(s->stat);
    surf_release(s->ops);
    surf_release(s->own);
    surf_release(s->face_z);
    surf_release_record(s->tgrid);
    if (s->nxtprt != nullptr)
        surf_free_derived(s->nxtprt);
    tin_lowest_neighbours_free();
    s->nt = 0;
    // Clears every flag, including SURF_FACES_KEPT, since the triangles it describes are gone.
    s->flags = 0;
    s->cellcnt = { 0, 0 };
}

// Returns 1 on success, or 0 with the destination emptied. The destination is overwritten without
// being freed, so it must own nothing beforehand. `ops`, `odat` and the registry link are not
// copied and stay null.
int surf_copy(surf* destination, const surf* source, const char* name)
{
    if (destination == nullptr || source == nullptr)
        return 0;
    // The zeroing is what lets dup_block skip absent parts and lets surf_free run on a
    // half-finished copy.
    std::memset(destination, 0, sizeof(surf));
    destination->flags = source->flags;
    destination->min = source->min;
    destination->max = source->max;
    destination->gmin = source->gmin;
    destination->gmax = source->gmax;
    destination->npi = source->npi;
    destination->np = source->np;
    destination->nt = source->nt;
    destination->cellsize = source->cellsize;
    destination->cellcnt = source->cellcnt;
    destination->nbp = source->nbp;
    destination->nb = source->nb;
    if ((name != nullptr && (destination->name = surf_strdup(name)) == nullptr)
        || !surf_copy_parts(destination, source)) {
        surf_free(destination);
        return 0;
    }
    return 1;
}

int surf_move(surf* destination, surf* source, const char* name)
{
    if (destination == nullptr || source == nullptr)
        return 0;
    // The name is duplicated before anything is released: a failure leaves both records untouched,
    // and `name` may even be the source's own name.
    char* own_name = nullptr;
    if (name != nullptr && (own_name = surf_strdup(name)) == nullptr)
        return 0;
    // What a copy leaves behind (the source's own name, its operation data)
    // goes with the source.
    surf_release(source->name);
    surf_release(source->ops);
    surf_release(source->odat);
    surf* const link = source->next;
    // The source's caches point into the arrays that now change hands.
    tin_lowest_neighbours_free();
    surf_elev_forget(source);
    *destination = *source;
    destination->name = own_name;
    destination->next = nullptr;
    // After the struct assignment both records hold the same pointers; zeroing the source leaves
    // the destination as the sole owner. The link is put back so that a source on the list keeps
    // its successors.
    std::memset(source, 0, sizeof(surf));
    source->next = link;
    return 1;
}

void surf_extents(surf* s)
{
    if (s == nullptr || s->point == nullptr || s->np == 0)
        return;
    const double nodata = NODATA_F;
    s->min.z = nodata;
    for (uint32_t i = 0; i < s->np; ++i) {
        // The no-value minimum doubles as the "nothing taken in yet" mark, so the first point sets
        // all six limits. NODATA_F converts exactly to double, which makes the equality test
        // reliable.
        surf_extents_widen(s, s->point[i], s->min.z == nodata);
    }
    tin_face_heights_extents(s);
    surf_grid_extents(s);
}

void surf_grid_extents(surf* s)
{
    const double nodata = NODATA_F;
    if (s->grid != nullptr) {
        const size_t nodes = surf_grid_nodes(s);
        // If no node has a value, this marker remains in `gmin.z` and tells readers that the grid
        // has no height range.
        s->gmin.z = nodata;
        bool first = true;
        for (size_t i = 0; i < nodes; ++i) {
            const float v = s->grid[i];
            if (v == NODATA_F)
                continue;
            if (first) {
                s->gmin.z = s->gmax.z = v;
                first = false;
            } else if (v < s->gmin.z) {
                s->gmin.z = v;
            } else if (v > s->gmax.z) {
                s->gmax.z = v;
            }
        }
    }
    s->flags |= SURF_CHANGED;
}

void surf_extents_widen(surf* s, const lf_point& p, bool first)
{
    if (first) {
        s->min = p;
        s->max = p;
        return;
    }
    // The else is sufficient because the minimum never exceeds the maximum once the first point is
    // in: a value below the one cannot be above the other.
    if (p.x < s->min.x)
        s->min.x = p.x;
    else if (p.x > s->max.x)
        s->max.x = p.x;
    if (p.y < s->min.y)
        s->min.y = p.y;
    else if (p.y > s->max.y)
        s->max.y = p.y;
    if (p.z < s->min.z)
        s->min.z = p.z;
    else if (p.z > s->max.z)
        s->max.z = p.z;
}

// Adds up bytes from a fixed 220 plus the parts present. A surface named "A" with 100 points and
// nothing else gives 220 + 2 + 2400 = 2622. Nested records are counted by recursion, each with its
// own 220; a null one adds 0.
uint32_t surf_file_size(const surf* s)
{
    if (s == nullptr)
        return 0;
    size_t size = 220;
    for (const char* text : { s->name, s->desc, s->layer })
        if (text != nullptr)
            size += std::strlen(text) + 1;
    size += 24 * static_cast<size_t>(s->npi);
    if (s->seq != nullptr)
        size += 4 * static_cast<size_t>(s->npi);
    if (s->linex != nullptr)
        size += 4 * static_cast<size_t>(s->np) + 4 * surf_line_count(s);
    if (s->bmap != nullptr)
        size += s->np / 4 + 1;
    size += 4 * static_cast<size_t>(s->nbp) + 4 * static_cast<size_t>(s->nb);
    if (s->der != nullptr)
        size += 16 * static_cast<size_t>(s->np);
    size += 4 * surf_grid_nodes(s);
    if (s->stat != nullptr)
        size += 48;
    if (s->own != nullptr)
        size += 12 * static_cast<size_t>(s->nt);
    size += surf_file_size(s->tgrid) + surf_file_size(s->nxtprt);
    return static_cast<uint32_t>(size);
}

// Each mask bit removes one group of parts, and bits can be combined.
void surf_strip(surf* s, uint16_t mask)
{
    if (s == nullptr)
        return;
    if (mask & 0x40) {
        surf_release(s->own);
        s->flags |= SURF_CHANGED;
    }
    if (mask & 0x20) {
        surf_release(s->desc);
        surf_release(s->layer);
        s->flags |= SURF_CHANGED;
    }
    if (mask & 0x10) {
        surf_release_record(s->tgrid);
        s->flags = (s->flags & ~SURF_TGRID_CURRENT) | SURF_CHANGED;
    }
    if (mask & 0x08) {
        surf_release(s->grid);
        surf_release(s->stat);
        s->cellcnt = { 0, 0 };
        // 0x17 is the four grid-kind flags together: standard, kriged, trend and fitted (1 + 2 + 4
        // + 0x10).
        s->flags = (s->flags & ~0x17u) | SURF_CHANGED;
    }
    if (mask & 0x04)
        surf_release(s->der);
    if (mask & 0x02) {
        surf_release(s->linex);
        surf_release(s->line);
        surf_release(s->stat);
        // The triangle records hold positions in `line`, so they cannot outlive it.
        surf_release(s->own);
        surf_release(s->face_z);
        s->nt = 0;
        s->flags = (s->flags & ~(SURF_OWN_VISIBILITY | SURF_FACES_KEPT)) | SURF_CHANGED;
        tin_lowest_neighbours_free();
    }
    if (mask & 0x01) {
        surf_release(s->point);
        surf_release(s->seq);
        surf_release(s->bmap);
        surf_release(s->bline);
        surf_release(s->blinex);
        s->npi = s->np = s->nbp = s->nb = 0;
    }
}

// Moves the contents of `copy` into a new list record and leaves `copy` zeroed; on failure it
// returns null with `copy` intact. `name` only chooses the place and is not stored, and duplicates
// are not checked.
surf* surf_insert(surf* copy, const char* name)
{
    if (copy == nullptr)
        return nullptr;
    surf* record = static_cast<surf*>(std::calloc(1, sizeof(surf)));
    if (record == nullptr) {
        lf_no_memory();
        return nullptr;
    }
    *record = *copy;
    std::memset(copy, 0, sizeof(surf));
    record->flags |= SURF_CHANGED;
    surf* prev = &surf_root;
    if (lf_opt.surfsort && name != nullptr) {
        // Stops before the first name that is not smaller: B inserted into A, C goes after A. An
        // equal name therefore ends up behind the new record.
        while (prev->next != nullptr && prev->next->name != nullptr && strcasecmp(prev->next->name, name) < 0)
            prev = prev->next;
    } else {
        while (prev->next != nullptr)
            prev = prev->next;
    }
    record->next = prev->next;
    prev->next = record;
    return record;
}

// Frees the record only if it is found on the list; for the root or a loose record nothing
// happens.
void surf_unlink(surf* s)
{
    if (s == nullptr || s == &surf_root)
        return;
    for (surf* prev = &surf_root; prev->next != nullptr; prev = prev->next) {
        if (prev->next != s)
            continue;
        prev->next = s->next;
        // The current surface never points at a record that is gone.
        if (csrf == s) {
            csrf = &surf_root;
            lf_opt.curname[0] = '\0';
        }
        surf_free(s);
        std::free(s);
        return;
    }
}

// Clears the way for a new surface of the same name; having no such surface is not an error.
void surf_replace_named(const char* name)
{
    surf* s = surf_find(name);
    if (s != nullptr && s != &surf_root)
        surf_unlink(s);
}

// Returns 0 only when memory runs out. With nothing to copy it returns 1 and leaves `*destination`
// unwritten, so the caller must have set it to null.
int dup_block(void** destination, const void* source, size_t size)
{
    if (source == nullptr || size == 0)
        return 1;
    void* block = std::malloc(size);
    if (block == nullptr)
        return 0;
    std::memcpy(block, source, size);
    *destination = block;
    return 1;
}

void surf_registry_reset()
{
    while (surf_root.next != nullptr)
        surf_unlink(surf_root.next);
    // surf_free leaves the root's extents and cell size as they were; the memset after it clears
    // those as well.
    surf_free(&surf_root);
    std::memset(&surf_root, 0, sizeof(surf));
    csrf = &surf_root;
    lf_opt.curname[0] = '\0';
}
