// COGO figures: building one element by element, keeping the chain of
// elements joined at shared points, and stationing a loaded figure.
#include "foundation/cogo_figure.h"

#include "foundation/cogo_arc3.h"
#include "foundation/cogo_element.h"
#include "foundation/cogo_messages.h"
#include "foundation/cogo_point.h"
#include "foundation/cogo_spiral.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// The count lives in the top 16 bits of the figure flags.
constexpr int kMostElements = 0xFFFF;

// The figure in current belongs to whoever passed it to cogo_figure_set_current. The one in loaded
// is owned here: cogo_figure_load allocates it and cogo_figure_free releases it. The database is
// borrowed.
struct FigureState {
    cogo_figure_rec* current = nullptr;
    cogo_figure_rec* loaded = nullptr;
    // End station of the last element stationed; the no-value mark when none.
    double station = cogo_no_value;
    CFigureDatabase* database = nullptr;
};

FigureState g_figures;

// Replaces the top 16 bits and keeps kind, closed and deleted: flags 0x00030201 with count 4
// become 0x00040201. The caller must keep the array in step.
void SetCount(cogo_figure_rec* figure, int count)
{
    figure->flags = (figure->flags & 0xFFFFu) | (static_cast<uint32_t>(count) << 16);
}

// Clearing the whole field supplies the terminator, as at most N - 1 characters are copied; null
// text leaves the field empty.
template <size_t N> void CopyText(char (&field)[N], const char* text)
{
    std::memset(field, 0, N);
    if (text != nullptr)
        std::strncpy(field, text, N - 1);
}

// The ID of the point a link names, or the slot left as it is.
void CopyPointId(int32_t link, char (&id)[33])
{
    cogo_point_rec rec;
    cogo_point_init(&rec);
    rec.link = link;
    cogo_point_id_copy(&rec, id);
}

// Start and end links of an element: the first and the last slot.
int32_t& StartLink(cogo_figure_element_rec& e)
{
    return e.point_link[cogo_slot_start];
}
int32_t& EndLink(cogo_figure_element_rec& e)
{
    return e.point_link[cogo_slot_end];
}

// Inserts `element` at index i (0..count) of the figure, keeping the chain
// joined: an element that starts and ends on the joint of its neighbours
// adds nothing, a zero-length tangent after another one extends it, and the
// neighbours' end and start links follow the new element.
int InsertElement(cogo_figure_rec* figure, int i, cogo_figure_element_rec element)
{
    int count = cogo_figure_element_count(figure);
    if (i < 0 || i > count)
        return 0;
    // The count has 16 bits in the flags, so a 65536th element would wrap it to 0.
    if (count >= kMostElements)
        return 0;
    cogo_figure_element_rec* array = count > 0 ? figure->elements : nullptr;
    cogo_figure_element_rec* previous = i > 0 ? &array[i - 1] : nullptr;
    cogo_figure_element_rec* following = i < count ? &array[i] : nullptr;
    const bool onePoint = StartLink(element) == EndLink(element);
    const bool tangent = element.type == cogo_element_tangent;

    if (onePoint && previous != nullptr && following != nullptr && EndLink(*previous) == StartLink(element)
        && StartLink(*following) == StartLink(element))
        return 1;
    // Points given one at a time turn into lines here and below. A-A is stored first; B-B then
    // finds a zero-length tangent before it and makes it A-B; C-C finds A-B, whose ends differ,
    // and is stored as B-C.
    if (onePoint && tangent && previous != nullptr && previous->type == cogo_element_tangent
        && StartLink(*previous) == EndLink(*previous)) {
        EndLink(*previous) = EndLink(element);
        std::memcpy(previous->point_id[cogo_slot_end], element.point_id[cogo_slot_end], 33);
        return 1;
    }
    if (onePoint && tangent) {
        if (previous != nullptr)
            StartLink(element) = EndLink(*previous);
        else if (following != nullptr)
            EndLink(element) = StartLink(*following);
    }

    void* grown = array;
    // Growing may move the array, so previous and following must not be used past this call. A
    // failure leaves the figure as it was, because the joint was adjusted only in the by-value
    // copy of the element.
    if (cogo_array_insert(i, 1, static_cast<int>(sizeof(cogo_figure_element_rec)), &count, &grown) != 1)
        return 0;
    array = static_cast<cogo_figure_element_rec*>(grown);
    figure->elements = array;
    array[i] = element;
    SetCount(figure, count);
    // The new element wins at both joints: A-B followed by a curve from C to D becomes A-C and the
    // curve.
    if (i > 0)
        EndLink(array[i - 1]) = StartLink(array[i]);
    if (i + 1 < count)
        StartLink(array[i + 1]) = EndLink(array[i]);
    return 1;
}

// The record itself must come from the heap. Clearing a matching current pointer keeps later
// building calls from writing into freed memory; the caller resets loaded.
void FreeFigure(cogo_figure_rec* figure)
{
    if (figure == nullptr)
        return;
    if (g_figures.current == figure)
        g_figures.current = nullptr;
    cogo_figure_rec_free(figure);
    std::free(figure);
}

// Fills `rec` with the stored point a link names. When there is none the
// COGO message block says so and is shown.
bool FetchPoint(int32_t link, const char* id, cogo_point_rec* rec)
{
    cogo_point_init(rec);
    CKestrelwickApp* app = GetApp();
    CPointDatabase* db = app != nullptr ? app->GetPointDatabase() : nullptr;
    CCgPoint* point = (db != nullptr && link > 0) ? db->FromHandle(link) : nullptr;
    if (point == nullptr) {
        // The ID is known only while the point was there when the figure
        // was built.
        CString hint;
        if (id[0] != '\0')
            hint.Format("\"%s\"", id);
        cogo_message_set(CPointDatabase::GetErrorText(2), "", hint);
        cogo_show_message();
        return false;
    }
    point->ToCogoPoint(rec);
    return true;
}

// Each point lands at the index of its slot, not packed, so points needs room for all five slots.
// Slots left out of the list are not filled and must not be read.
bool FetchSlots(
    const cogo_figure_element_rec& element, std::initializer_list<int> slots, cogo_point_rec* points)
{
    for (int slot : slots) {
        char id[33];
        std::memcpy(id, element.point_id[slot], sizeof id);
        id[32] = '\0';
        if (!FetchPoint(element.point_link[slot], id, &points[slot]))
            return false;
        // A point without coordinates has no place on the figure.
        if (!cogo_point_has_position(&points[slot]))
            return false;
    }
    return true;
}

// Length of an element along the figure (ground, positive); false when it
// cannot be computed.
bool ElementLength(const cogo_figure_element_rec& element, double* length)
{
    cogo_point_rec p[5];
    const bool longWay = (element.flags & cogo_element_flag_long_way) != 0;
    switch (element.type) {
    case cogo_element_tangent:
        if (!FetchSlots(element, { cogo_slot_start, cogo_slot_end }, p))
            return false;
        *length = cogo_distance(&p[cogo_slot_start], &p[cogo_slot_end]);
        break;
    // The flag, not the type, picks the length: a cogo_element_curve_long without the flag is
    // measured by cogo_arc_length.
    case cogo_element_curve:
    case cogo_element_curve_long:
        // A curve that runs the long way is as long as the long way round.
        if (!FetchSlots(element, { cogo_slot_start, cogo_slot_third, cogo_slot_end }, p))
            return false;
        *length = std::fabs(
            longWay ? cogo_arc_length_long(&p[0], &p[2], &p[4]) : cogo_arc_length(&p[0], &p[2], &p[4]));
        break;
    case cogo_element_three_point: {
        if (!FetchSlots(element, { cogo_slot_start, cogo_slot_third, cogo_slot_end }, p))
            return false;
        cogo_point_rec centre;
        cogo_point_init(&centre);
        double arc = 0.0;
        // cogo_arc_3pt_info is given no points, so it reports on the arc that cogo_arc_3pt has
        // just solved; the order of the two calls matters.
        if (cogo_arc_3pt(0, &p[0], &p[2], &p[4], &centre) != 1
            || cogo_arc_3pt_info(nullptr, &arc, nullptr, nullptr) != 1)
            return false;
        *length = std::fabs(arc);
        break;
    }
    case cogo_element_spiral_curve: {
        if (!FetchSlots(element, { 0, 1, 2, 3, 4 }, p))
            return false;
        if (cogo_scs_setup_from_points(&p[0], &p[1], &p[2], &p[3], &p[4]) != 1)
            return false;
        *length = cogo_scs_lengths(nullptr, nullptr);
        break;
    }
    // Other types take up no length, so the element after one starts at the same station.
    default:
        *length = 0.0;
        break;
    }
    return std::isfinite(*length) && cogo_is_valid(*length);
}

} // namespace

// Slots are moved as raw bytes. With count 3, index 1, n 2 and size 8, the array grows to 40
// bytes, the 16 bytes at offset 8 move to offset 24, bytes 8 to 23 are zeroed and count becomes 5.
int cogo_array_insert(int index, int n, int size, int* count, void** array)
{
    if (count == nullptr || array == nullptr || *count < 0 || index < 0 || index > *count || n < 0
        || size <= 0)
        return 0;
    if (n == 0)
        return 1;
    const long long total = static_cast<long long>(*count) + n;
    if (total > INT_MAX || static_cast<unsigned long long>(total) > SIZE_MAX / static_cast<size_t>(size))
        return 0;
    const size_t bytes = static_cast<size_t>(total) * static_cast<size_t>(size);
    void* grown = std::realloc(*count > 0 ? *array : nullptr, bytes);
    if (grown == nullptr)
        return 0;
    auto* base = static_cast<unsigned char*>(grown);
    const size_t at = static_cast<size_t>(index) * static_cast<size_t>(size);
    const size_t gap = static_cast<size_t>(n) * static_cast<size_t>(size);
    std::memmove(base + at + gap, base + at, static_cast<size_t>(*count - index) * static_cast<size_t>(size));
    std::memset(base + at, 0, gap);
    *array = grown;
    *count = static_cast<int>(total);
    return 1;
}

void cogo_figure_reset(cogo_figure_rec* figure)
{
    if (figure == nullptr)
        return;
    std::memset(figure, 0, sizeof *figure);
    CopyText(figure->name, "New Figure");
}

// Only the pointer is kept, so the record must stay alive while the building calls use it.
void cogo_figure_set_current(cogo_figure_rec* figure)
{
    g_figures.current = figure;
}

void cogo_figure_set_header(
    int second_value, const char* name, const char* feature_code, double start_station, int kind)
{
    cogo_figure_rec* figure = g_figures.current;
    if (figure == nullptr)
        return;
    figure->second_value = static_cast<int16_t>(second_value);
    CopyText(figure->name, name);
    CopyText(figure->feature_code, feature_code);
    figure->start_station = start_station;
    // Only bits 1-8 change, so the count survives and the header may also be set after elements
    // were added. Kind 2 is stored as 0x4.
    figure->flags = (figure->flags & ~0x1FEu) | ((static_cast<uint32_t>(kind) & 0xFFu) << 1);
}

int cogo_figure_add_element(int type, int long_way, int32_t start, ...)
{
    cogo_figure_rec* figure = g_figures.current;
    if (figure == nullptr)
        return 0;
    if (type < cogo_element_tangent || type > cogo_element_curve_long)
        return 0;

    cogo_figure_element_rec element {};
    element.type = static_cast<int16_t>(type);
    element.flags = cogo_element_flag_made;
    element.point_link[cogo_slot_start] = start;

    // The further links end with 0; nothing is read past it.
    va_list args;
    va_start(args, start);
    bool ended = false;
    // Reading an argument that was not passed is undefined, so a short list stops at its 0: a
    // spiral with start 5 followed by 7, 0 gets the links 5, 7, 0, 0, 0.
    auto next = [&]() -> int32_t {
        if (ended)
            return 0;
        int32_t link = va_arg(args, int32_t);
        ended = link == 0;
        return link;
    };
    switch (type) {
    case cogo_element_tangent:
        element.point_link[cogo_slot_end] = next();
        break;
    case cogo_element_curve:
    case cogo_element_curve_long:
        if (long_way != 0)
            element.flags |= cogo_element_flag_long_way;
        [[fallthrough]];
    case cogo_element_three_point:
        element.point_link[cogo_slot_third] = next();
        element.point_link[cogo_slot_end] = next();
        break;
    case cogo_element_spiral_curve:
        for (int slot = cogo_slot_second; slot <= cogo_slot_end; ++slot)
            element.point_link[slot] = next();
        break;
    }
    va_end(args);

    for (int slot = 0; slot < 5; ++slot)
        if (element.point_link[slot] != 0)
            CopyPointId(element.point_link[slot], element.point_id[slot]);

    // Inserting at the count appends. A result of 1 does not prove that the count grew, as a
    // zero-length tangent may have been merged.
    return InsertElement(figure, cogo_figure_element_count(figure), element);
}

void cogo_figure_rec_free(cogo_figure_rec* figure)
{
    if (figure == nullptr)
        return;
    std::free(figure->elements);
    figure->elements = nullptr;
    SetCount(figure, 0);
}

int cogo_figfile_set_database(CFigureDatabase* database)
{
    g_figures.database = database;
    return database != nullptr ? database->GetFigureCount() : 0;
}

int cogo_figure_load(int number)
{
    cogo_figure_free();
    // The number is stored as int16_t; without the range test 40000 would wrap to -25536.
    if (g_figures.database == nullptr || number < INT16_MIN || number > INT16_MAX)
        return 0;
    // Zeroed memory gives null elements and a count of 0, so FreeFigure can take the record even
    // when building fails before the first element.
    auto* figure = static_cast<cogo_figure_rec*>(std::calloc(1, sizeof(cogo_figure_rec)));
    if (figure == nullptr)
        return 0;
    figure->number = static_cast<int16_t>(number);
    if (g_figures.database->BuildCogoFigure(figure) != 1) {
        FreeFigure(figure);
        return 0;
    }
    // Stored before the stationing loop so that cogo_figure_free can clean up from inside it.
    g_figures.loaded = figure;

    // An unset start station leaves every element's station unset.
    g_figures.station = cogo_is_valid(figure->start_station) ? figure->start_station : cogo_no_value;
    const int count = cogo_figure_element_count(figure);
    for (int i = 0; i < count; ++i) {
        cogo_figure_element_rec& element = figure->elements[i];
        // Written before the length is added: from 100 with lengths 50 and 30, the elements start
        // at 100 and 150 and the running station ends at 180. Lengths are computed even without
        // stations, so a missing point still fails the load.
        element.start_station = g_figures.station;
        double length = 0.0;
        if (!ElementLength(element, &length)) {
            cogo_figure_free();
            return 0;
        }
        // Adding a length to the no-value mark could turn it into an ordinary-looking station.
        if (cogo_is_valid(g_figures.station))
            g_figures.station += length;
    }
    return 1;
}

// The pointer holds only until the next load, free or state reset.
const cogo_figure_rec* cogo_figure_loaded()
{
    return g_figures.loaded;
}

void cogo_figure_free()
{
    FreeFigure(g_figures.loaded);
    g_figures.loaded = nullptr;
    g_figures.station = cogo_no_value;
}

void cogo_figure_reset_state()
{
    cogo_figure_free();
    // Must come after the free, as overwriting the state first would lose the owning pointer to
    // the loaded figure.
    g_figures = FigureState {};
}
