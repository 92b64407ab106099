/*
 * Keeps a double-precision copy of the coordinates given to the scene kit, much of whose geometry
 * is passed as floats. An insert calls the kit, then files the doubles under the returned key in
 * one shared hash table. A show takes counts, strings and the like from the kit and coordinates
 * from the copy; an edit changes both. Deletes remove the records first, while the kit can still
 * list the doomed items. Records are filed under the kit's original keys, so a caller's key is
 * normalized before it is looked up. The table has no lock, so calls must not overlap.
 */
#include "mapview/dp_geometry.h"

#include "platform/base/CString.h"
#include "platform/base/MessageBox.h"
#include "platform/scene/SceneGeometry.h"
#include "platform/scene/SceneLights.h"
#include "platform/scene/SceneSegments.h"
#include "platform/scene/SceneShapes.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Shared by every call; dp_the_table makes it on first use.
dp_table* theTable = nullptr;
// When set and answering true for a byte count, it makes that allocation fail as if memory had run
// out.
dp_allocation_fault_hook faultHook = nullptr;

// The sizes the message reports are those of the record layout on the
// hand-held (32-bit) build the program was designed for; the user reads them
// only as an indication of what ran out.
constexpr long long kReportedTable = 8;
constexpr long long kReportedBucket = 4;
constexpr long long kReportedRecord = 40;
constexpr long long kReportedDouble = 8;
constexpr long long kReportedFloat = 4;

// Every block comes from malloc and is released with free. The second argument only feeds the
// message and does not affect how much is allocated.
void* allocate(size_t bytes, long long reported)
{
    void* p = nullptr;
    // A request for zero bytes asks for one, so that null can only mean failure.
    if (!(faultHook && faultHook(bytes)))
        p = std::malloc(bytes ? bytes : 1);
    if (!p)
        dp_report_no_memory(reported);
    return p;
}

// Doubles of n points, or -1 when n is negative or too large to count.
int32_t doublesOf(int count)
{
    // The largest count that passes is 715827882, which makes 2147483646 doubles; one point more
    // would overflow 32 bits.
    if (count < 0 || count > INT32_MAX / 3)
        return -1;
    return count * 3;
}

// This is where precision is lost: 500000.123 becomes 500000.125 as a float, which is why the
// doubles are kept beside the kit.
void copyPoint(const double* source, float* target)
{
    for (int i = 0; i < 3; ++i)
        target[i] = static_cast<float>(source[i]);
}

// For a key straight from a caller. Null when the table could not be made or the item has no copy.
dp_record* findNormalized(SceneKey key)
{
    dp_table* table = dp_the_table();
    return table ? dp_table_find(table, dp_normalize_key(key)) : nullptr;
}

void addRecord(SceneKey key, int32_t count0, const double* array0, int32_t count1 = 0,
    const double* array1 = nullptr, int32_t count2 = 0, const double* array2 = nullptr, int32_t count3 = 0,
    const double* array3 = nullptr)
{
    dp_table* table = dp_the_table();
    // An item the kit refused gets no record. If the record cannot be made the item still exists
    // in the kit, and the shows then leave the caller's coordinates untouched.
    if (key == kSceneNoKey || !table)
        return;
    // A null array is filed with count 0 whatever count came with it, so callers can pass a fixed
    // 3 for optional points.
    dp_table_add(table, key, array0 ? count0 : 0, array0, array1 ? count1 : 0, array1, array2 ? count2 : 0,
        array2, array3 ? count3 : 0, array3);
}

void copyOut(const dp_record* record, int index, double* out, int32_t doubles)
{
    // All or nothing: asked for 6 doubles of a record that holds 3, it writes none. A null record
    // or output is allowed, so callers need not test for either.
    if (record && out && record->array[index] && record->count[index] >= doubles)
        std::memcpy(out, record->array[index], static_cast<size_t>(doubles) * sizeof(double));
}

// Three optional points as floats for the kit; absent points stay absent.
struct ThreePoints {
    // The pointers in p lead into this storage, so the object must stay in place until the kit
    // call has returned.
    float storage[3][3];
    const float* p[3] = { nullptr, nullptr, nullptr };
    ThreePoints(const double* a, const double* b, const double* c)
    {
        const double* in[3] = { a, b, c };
        for (int i = 0; i < 3; ++i) {
            if (in[i]) {
                copyPoint(in[i], storage[i]);
                p[i] = storage[i];
            }
        }
    }
};

enum class ListKind { Polyline, Polygon };

// Shared by polylines and polygons: float copy first, then the kit, then the record. If the float
// copy fails, the kit is never called.
SceneKey insertPointList(ListKind kind, const char* segment, int count, const double* points)
{
    dp_the_table();
    int32_t doubles = doublesOf(count);
    if (doubles < 0)
        return kSceneNoKey;
    float* floats = nullptr;
    // Null points or a count of zero reach the kit as a null array rather than as an error.
    if (points && doubles > 0) {
        floats = dp_to_floats(points, doubles);
        if (!floats)
            return kSceneNoKey;
    }
    SceneKey key = kind == ListKind::Polyline ? scene_insert_polyline_in(segment, count, floats)
                                              : scene_insert_polygon_in(segment, count, floats);
    // Without points the record is still made, but empty, so a later edit has something to grow.
    addRecord(key, doubles, points);
    std::free(floats);
    return key;
}

void showPointList(ListKind kind, SceneKey key, int* count, double* points)
{
    SceneKey normalized = dp_normalize_key(key);
    dp_record* record = dp_the_table() ? dp_table_find(dp_the_table(), normalized) : nullptr;
    // The kit is asked for the count only; null keeps it from writing its floats where the caller
    // expects doubles.
    if (kind == ListKind::Polyline)
        scene_show_polyline(normalized, count, nullptr);
    else
        scene_show_polygon(normalized, count, nullptr);
    // Writes as many doubles as the copy holds, so the caller's buffer must have room for them.
    // Passing null points first is a way to learn the count.
    if (record)
        copyOut(record, 0, points, record->count[0]);
}

void editPointList(
    ListKind kind, SceneKey key, int offset, int deleteCount, int insertCount, const double* points)
{
    SceneKey normalized = dp_normalize_key(key);
    int32_t insertDoubles = doublesOf(insertCount);
    // Refused before the kit or the copy is touched: negative counts, counts too large, and an
    // insertion without points.
    if (deleteCount < 0 || insertDoubles < 0 || (insertDoubles > 0 && !points))
        return;
    dp_record* record = dp_the_table() ? dp_table_find(dp_the_table(), normalized) : nullptr;
    // The new array is made first: when memory runs out neither the kit nor
    // the copy changes, so the two stay in step.
    double* replacement = nullptr;
    int32_t newCount = 0;
    if (record) {
        int32_t n = record->count[0] / 3;
        // An offset outside 0 to n means the end, and the deletion is cut to the points that
        // follow it. With 5 points, offset 3 and 4 to delete, only 2 are removed.
        int32_t at = (offset < 0 || offset > n) ? n : offset;
        int32_t removed = deleteCount > n - at ? n - at : deleteCount;
        // With 5 points, offset 1, 2 deleted and 1 inserted, this is (5 - 2) * 3 + 3 = 12: one old
        // point, the new one, then the last two, read from double 9 on.
        newCount = (n - removed) * 3 + insertDoubles;
        // When every point goes, the replacement stays null and the record ends up empty but still
        // filed.
        if (newCount > 0) {
            replacement = static_cast<double*>(
                allocate(static_cast<size_t>(newCount) * sizeof(double), kReportedDouble * newCount));
            if (!replacement)
                return;
            double* out = replacement;
            if (at > 0) {
                std::memcpy(out, record->array[0], static_cast<size_t>(at) * 3 * sizeof(double));
                out += at * 3;
            }
            if (insertDoubles > 0) {
                std::memcpy(out, points, static_cast<size_t>(insertDoubles) * sizeof(double));
                out += insertDoubles;
            }
            int32_t tail = n - at - removed;
            if (tail > 0)
                std::memcpy(out, record->array[0] + (at + removed) * 3,
                    static_cast<size_t>(tail) * 3 * sizeof(double));
        }
    }
    float* floats = nullptr;
    // A pure deletion passes null floats to the kit.
    if (insertDoubles > 0) {
        floats = dp_to_floats(points, insertDoubles);
        if (!floats) {
            // The record still holds its old array here, so dropping the replacement undoes
            // everything.
            std::free(replacement);
            return;
        }
    }
    // The kit gets the caller's own offset and counts, not the cut ones, so the rules above must
    // agree with how the kit treats values out of range.
    if (kind == ListKind::Polyline)
        scene_edit_polyline(normalized, offset, deleteCount, insertCount, floats);
    else
        scene_edit_polygon(normalized, offset, deleteCount, insertCount, floats);
    std::free(floats);
    // The old array is released only now, after the last step that can run out of memory.
    if (record) {
        std::free(record->array[0]);
        record->array[0] = replacement;
        record->count[0] = newCount;
        record->capacity0 = newCount;
    }
}

// A position kept in the copy only (the kit keeps its own).
void setPosition(SceneKey key, double x, double y, double z)
{
    dp_record* record = findNormalized(key);
    // A record with no array, or with fewer than three doubles, is left as it is.
    if (!record || !record->array[0] || record->count[0] < 3)
        return;
    record->array[0][0] = x;
    record->array[0][1] = y;
    record->array[0][2] = z;
}

// Expects a normalized key; a caller's renumbered key would match no record.
void removeRecords(SceneKey key)
{
    if (dp_table* table = dp_the_table())
        dp_table_remove(table, key);
}

} // namespace

dp_table* dp_table_create(int32_t bucket_count)
{
    if (bucket_count <= 0)
        return nullptr;
    auto* table = static_cast<dp_table*>(allocate(sizeof(dp_table), kReportedTable));
    if (!table)
        return nullptr;
    auto* buckets = static_cast<dp_record**>(
        allocate(static_cast<size_t>(bucket_count) * sizeof(dp_record*), kReportedBucket * bucket_count));
    if (!buckets) {
        // The half-made table is released, so the caller gets a whole table or none.
        std::free(table);
        return nullptr;
    }
    // Null marks an empty chain, which adding, finding and removing all depend on.
    std::memset(buckets, 0, static_cast<size_t>(bucket_count) * sizeof(dp_record*));
    table->bucket_count = bucket_count;
    table->buckets = buckets;
    return table;
}

dp_table* dp_the_table()
{
    // After a failed attempt the pointer is still null, so the next call tries again; callers must
    // therefore test the result each time.
    if (!theTable)
        theTable = dp_table_create(dp_bucket_count);
    return theTable;
}

int32_t dp_bucket_of(const dp_table* table, int32_t key)
{
    // The magnitude is taken in 64 bits so that the most negative key maps too.
    long long magnitude = key < 0 ? -static_cast<long long>(key) : key;
    // Keys 27 and -27 fall in the same bucket, 7 of 10 for example; the chain is then told apart
    // by the full key.
    return static_cast<int32_t>(magnitude % table->bucket_count);
}

dp_record* dp_record_create()
{
    auto* record = static_cast<dp_record*>(allocate(sizeof(dp_record), kReportedRecord));
    // Zeroed memory gives null arrays, zero counts and no next record, so a record that is only
    // partly filled can be freed.
    if (record)
        std::memset(record, 0, sizeof(dp_record));
    return record;
}

void dp_record_free(dp_record* record)
{
    if (!record)
        return;
    // Absent arrays are null, which free accepts. The next record is not followed, so a record
    // must be taken out of its chain before it is freed.
    for (double* array : record->array)
        std::free(array);
    std::free(record);
}

double* dp_copy_doubles(const double* source, int32_t count)
{
    // Null means either nothing to copy or no memory. A caller that must tell them apart checks
    // the source and count first, as dp_table_add does.
    if (!source || count <= 0)
        return nullptr;
    auto* copy = static_cast<double*>(
        allocate(static_cast<size_t>(count) * sizeof(double), kReportedDouble * count));
    if (copy)
        std::memcpy(copy, source, static_cast<size_t>(count) * sizeof(double));
    return copy;
}

float* dp_to_floats(const double* source, int32_t count)
{
    // As with dp_copy_doubles, null also stands for nothing to convert, so callers test for an
    // empty source before treating null as a failure.
    if (!source || count <= 0)
        return nullptr;
    auto* out
        = static_cast<float*>(allocate(static_cast<size_t>(count) * sizeof(float), kReportedFloat * count));
    if (out) {
        for (int32_t i = 0; i < count; ++i)
            out[i] = static_cast<float>(source[i]);
    }
    return out;
}

bool dp_table_add(dp_table* table, int32_t key, int32_t count0, const double* array0, int32_t count1,
    const double* array1, int32_t count2, const double* array2, int32_t count3, const double* array3)
{
    if (!table)
        return false;
    dp_record* record = dp_record_create();
    if (!record)
        return false;
    record->key = key;
    const double* arrays[4] = { array0, array1, array2, array3 };
    int32_t counts[4] = { count0, count1, count2, count3 };
    for (int i = 0; i < 4; ++i) {
        // An absent array keeps its null pointer and zero count from the cleared record.
        if (!arrays[i] || counts[i] <= 0)
            continue;
        record->array[i] = dp_copy_doubles(arrays[i], counts[i]);
        // One failed copy drops the whole record, so the table never holds an item with some of
        // its given arrays missing.
        if (!record->array[i]) {
            dp_record_free(record);
            return false;
        }
        record->count[i] = counts[i];
    }
    // Only array 0 has a capacity, because it is the one that inking extends in place.
    record->capacity0 = record->count[0];
    // Appended at the end of its chain: an older record of the same key is
    // found first.
    dp_record** link = &table->buckets[dp_bucket_of(table, key)];
    // The link is the pointer to fill in, either the bucket's head or the last record's next, so
    // an empty chain needs no case of its own.
    while (*link)
        link = &(*link)->next;
    *link = record;
    return true;
}

dp_record* dp_table_find(const dp_table* table, int32_t key)
{
    if (!table)
        return nullptr;
    // Stops at the first match, which is the oldest record when a key was filed more than once.
    for (dp_record* r = table->buckets[dp_bucket_of(table, key)]; r; r = r->next) {
        if (r->key == key)
            return r;
    }
    return nullptr;
}

void dp_table_remove(dp_table* table, int32_t key)
{
    if (!table)
        return;
    dp_record** link = &table->buckets[dp_bucket_of(table, key)];
    while (*link) {
        dp_record* r = *link;
        // Every record with the key goes, not just the first. After a removal the link stays where
        // it is, because it now leads to the next record to examine.
        if (r->key == key) {
            *link = r->next;
            dp_record_free(r);
        } else {
            link = &r->next;
        }
    }
}

SceneKey dp_normalize_key(SceneKey key)
{
    // Negative keys are the kit's own and are already the ones the records use, so the round trip
    // below is skipped.
    if (key < 0)
        return key;
    // A renumbered key: ask the kit for the key it gave first, then put the
    // caller's number back.
    std::string scope = scene_show_key_status(key);
    // The scope is read first, while the caller's number is still in force. Until the second
    // renumbering the item does not answer to that number, so nothing may come between the two
    // calls.
    SceneKey original = scene_renumber_key(key, -1, scope.c_str());
    scene_renumber_key(original, key, scope.c_str());
    return original;
}

void dp_report_no_memory(long long bytes)
{
    CString text;
    // Failing to copy a two-point line, six doubles, reports 48 bytes.
    text.Format("Requested memory size: %lld bytes.", bytes);
    PlatformMessageBox(nullptr, text, "Memory Low", MB_OK);
}

void dp_set_allocation_fault_hook(dp_allocation_fault_hook hook)
{
    // Null removes the hook.
    faultHook = hook;
}

SceneKey dp_insert_polyline(const char* segment, int count, const double* points)
{
    return insertPointList(ListKind::Polyline, segment, count, points);
}

SceneKey dp_insert_polygon(const char* segment, int count, const double* points)
{
    return insertPointList(ListKind::Polygon, segment, count, points);
}

SceneKey dp_insert_shell(
    const char* segment, int count, const double* points, int face_list_length, const int* face_list)
{
    dp_the_table();
    int32_t doubles = doublesOf(count);
    if (doubles < 0)
        return kSceneNoKey;
    float* floats = nullptr;
    if (points && doubles > 0) {
        floats = dp_to_floats(points, doubles);
        if (!floats)
            return kSceneNoKey;
    }
    SceneKey key = scene_insert_shell_in(segment, count, floats, face_list_length, face_list);
    // Only the points are copied; the face list stays with the kit, which dp_show_shell asks for
    // it.
    addRecord(key, doubles, points);
    std::free(floats);
    return key;
}

SceneKey dp_insert_marker(const char* segment, double x, double y, double z)
{
    dp_the_table();
    // The kit's marker call takes the position as doubles, so no float copy is needed here.
    SceneKey key = scene_insert_marker_in(segment, x, y, z);
    double point[3] = { x, y, z };
    addRecord(key, 3, point);
    return key;
}

SceneKey dp_insert_ink(const char* segment, double x, double y, double z)
{
    dp_table* table = dp_the_table();
    // Successive calls can extend the same inked item, so the key is normalized at once to find
    // the record made for the first point.
    SceneKey key = dp_normalize_key(scene_insert_ink_in(segment, x, y, z));
    if (key == kSceneNoKey || !table)
        return key;
    double point[3] = { x, y, z };
    dp_record* record = dp_table_find(table, key);
    // The first point makes the record with room for just that point; later points grow it.
    if (!record) {
        dp_table_add(table, key, 3, point, 0, nullptr, 0, nullptr, 0, nullptr);
        return key;
    }
    int32_t count = record->array[0] ? record->count[0] : 0;
    // Checked before the addition so that the count cannot pass 32 bits. The kit has the point by
    // now, and its key is still returned.
    if (count > INT32_MAX - 3)
        return key;
    if (count + 3 > record->capacity0 || !record->array[0]) {
        // Doubling keeps inking n points at O(n) copies in all.
        int32_t capacity = record->capacity0 > 0 ? record->capacity0 : 3;
        // Room goes 3, 6, 12, 24: the third point needs 9 and gets 12, the fourth fits, the fifth
        // needs 15 and gets 24. Where doubling would overflow, the exact need is taken instead.
        while (capacity < count + 3)
            capacity = capacity > INT32_MAX / 2 ? count + 3 : capacity * 2;
        auto* grown = static_cast<double*>(
            allocate(static_cast<size_t>(capacity) * sizeof(double), kReportedDouble * capacity));
        if (!grown)
            return key; // the copy keeps its old points
        if (count > 0)
            std::memcpy(grown, record->array[0], static_cast<size_t>(count) * sizeof(double));
        // Released only after its points have been copied over.
        std::free(record->array[0]);
        record->array[0] = grown;
        record->capacity0 = capacity;
    }
    std::memcpy(record->array[0] + count, point, sizeof point);
    // The count is the part in use and may be less than the capacity; readers go by the count.
    record->count[0] = count + 3;
    return key;
}

SceneKey dp_insert_circular_arc(
    const char* segment, const double* start, const double* middle, const double* end)
{
    dp_the_table();
    ThreePoints f(start, middle, end);
    SceneKey key = scene_insert_circular_arc_in(segment, f.p[0], f.p[1], f.p[2]);
    // Arrays 0, 1 and 2 hold start, middle and end, the order in which dp_show_circular_arc reads
    // them. A point that was null leaves its array empty.
    addRecord(key, 3, start, 3, middle, 3, end);
    return key;
}

SceneKey dp_insert_circle(const char* segment, const double* first, const double* second, const double* third)
{
    dp_the_table();
    ThreePoints f(first, second, third);
    SceneKey key = scene_insert_circle_in(segment, f.p[0], f.p[1], f.p[2]);
    addRecord(key, 3, first, 3, second, 3, third);
    return key;
}

SceneKey dp_insert_line(const char* segment, double x1, double y1, double z1, double x2, double y2, double z2)
{
    dp_the_table();
    SceneKey key = scene_insert_line_in(segment, x1, y1, z1, x2, y2, z2);
    double points[6] = { x1, y1, z1, x2, y2, z2 };
    // Both ends share array 0, so dp_show_line gives back six doubles or none.
    addRecord(key, 6, points);
    return key;
}

SceneKey dp_insert_text(const char* segment, double x, double y, double z, const char* text)
{
    dp_the_table();
    SceneKey key = scene_insert_text_in(segment, x, y, z, text);
    double point[3] = { x, y, z };
    // Only the position is copied; the string is read back from the kit.
    addRecord(key, 3, point);
    return key;
}

SceneKey dp_insert_image(const char* segment, double x, double y, double z, const char* format, int width,
    int height, const uint8_t* data)
{
    dp_the_table();
    SceneKey key = scene_insert_image_in(segment, x, y, z, format, width, height, data);
    double point[3] = { x, y, z };
    addRecord(key, 3, point);
    return key;
}

SceneKey dp_insert_grid(const char* segment, const char* type, const double* origin, const double* ref1,
    const double* ref2, int count1, int count2)
{
    dp_the_table();
    ThreePoints f(origin, ref1, ref2);
    SceneKey key = scene_insert_grid_in(segment, type, f.p[0], f.p[1], f.p[2], count1, count2);
    // The grid type and the two counts are not copied; dp_show_grid gets them from the kit.
    addRecord(key, 3, origin, 3, ref1, 3, ref2);
    return key;
}

void dp_get_arrays(SceneKey key, double* x, double* y, double* z)
{
    dp_record* record = findNormalized(key);
    // Without a copy all three outputs keep what the caller put there.
    if (!record || !record->array[0] || record->count[0] < 3)
        return;
    if (x)
        *x = record->array[0][0];
    if (y)
        *y = record->array[0][1];
    if (z)
        *z = record->array[0][2];
}

void dp_show_polyline(SceneKey key, int* count, double* points)
{
    showPointList(ListKind::Polyline, key, count, points);
}

void dp_show_polygon(SceneKey key, int* count, double* points)
{
    showPointList(ListKind::Polygon, key, count, points);
}

void dp_show_shell(SceneKey key, int* count, double* points, int* face_list_length, int* face_list)
{
    SceneKey normalized = dp_normalize_key(key);
    dp_record* record = dp_the_table() ? dp_table_find(dp_the_table(), normalized) : nullptr;
    // The face list is filled by the kit; null for the points leaves those to the copy.
    scene_show_shell(normalized, count, nullptr, face_list_length, face_list);
    if (record)
        copyOut(record, 0, points, record->count[0]);
}

void dp_show_circular_arc(SceneKey key, double* start, double* middle, double* end)
{
    dp_record* record = findNormalized(key);
    copyOut(record, 0, start, 3);
    copyOut(record, 1, middle, 3);
    copyOut(record, 2, end, 3);
}

void dp_show_circle(SceneKey key, double* first, double* second, double* third)
{
    // A circle is filed in the same three arrays as an arc, so the arc's reader serves both.
    dp_show_circular_arc(key, first, second, third);
}

void dp_show_line(SceneKey key, double* points6)
{
    copyOut(findNormalized(key), 0, points6, 6);
}

void dp_show_text(SceneKey key, double* x, double* y, double* z, std::string* text)
{
    SceneKey normalized = dp_normalize_key(key);
    // Nulls for the position leave it to the copy; only the string is taken from the kit.
    scene_show_text(normalized, nullptr, nullptr, nullptr, text);
    dp_get_arrays(normalized, x, y, z);
}

void dp_show_image(SceneKey key, double* x, double* y, double* z, std::string* format, int* width,
    int* height, uint8_t* data)
{
    SceneKey normalized = dp_normalize_key(key);
    scene_show_image(normalized, nullptr, nullptr, nullptr, format, width, height, data);
    dp_get_arrays(normalized, x, y, z);
}

void dp_show_grid(
    SceneKey key, std::string* type, double* origin, double* ref1, double* ref2, int* count1, int* count2)
{
    SceneKey normalized = dp_normalize_key(key);
    scene_show_grid(normalized, type, nullptr, nullptr, nullptr, count1, count2);
    dp_record* record = dp_the_table() ? dp_table_find(dp_the_table(), normalized) : nullptr;
    // An origin or reference point that was not given at insertion leaves the caller's output
    // unchanged.
    copyOut(record, 0, origin, 3);
    copyOut(record, 1, ref1, 3);
    copyOut(record, 2, ref2, 3);
}

void dp_edit_polyline(SceneKey key, int offset, int delete_count, int insert_count, const double* points)
{
    editPointList(ListKind::Polyline, key, offset, delete_count, insert_count, points);
}

void dp_edit_polygon(SceneKey key, int offset, int delete_count, int insert_count, const double* points)
{
    editPointList(ListKind::Polygon, key, offset, delete_count, insert_count, points);
}

void dp_edit_shell_points(SceneKey key, int offset, int count, const double* points)
{
    SceneKey normalized = dp_normalize_key(key);
    int32_t doubles = doublesOf(count);
    // An empty edit and a negative offset stop here, before the kit is asked.
    if (doubles <= 0 || !points || offset < 0)
        return;
    float* floats = dp_to_floats(points, doubles);
    if (!floats)
        return;
    // The kit decides first, and the copy follows only if the edit was taken. Nothing after this
    // allocates, so the two cannot part for lack of memory.
    bool edited = scene_edit_shell_points(normalized, offset, count, floats);
    std::free(floats);
    dp_record* record = dp_the_table() ? dp_table_find(dp_the_table(), normalized) : nullptr;
    // Points are overwritten in place and their number never changes. In a copy of 4 points, 2 at
    // offset 2 end at double 12 and fit; at offset 3 they would end at 15, and the copy is left
    // alone.
    if (edited && record && record->array[0]
        && static_cast<long long>(offset) * 3 + doubles <= record->count[0])
        std::memcpy(record->array[0] + offset * 3, points, static_cast<size_t>(doubles) * sizeof(double));
}

void dp_set_image_position(SceneKey key, double x, double y, double z)
{
    setPosition(key, x, y, z);
}

void dp_purge_subtree()
{
    std::string name;
    // Works on the open segment, depth first: each child is opened, purged by the same function
    // and closed again. The caller opens the top segment.
    scene_begin_segment_search("*");
    while (scene_find_segment(&name)) {
        if (scene_open_segment(name.c_str()) != kSceneNoKey) {
            dp_purge_subtree();
            scene_close_segment();
        }
    }
    scene_end_segment_search();

    SceneKey key;
    scene_begin_contents_search(".", "everything");
    // Only the records go; the kit's items remain until the caller deletes them. Keys without a
    // record are passed over.
    while (scene_find_contents(nullptr, &key))
        removeRecords(dp_normalize_key(key));
    scene_end_contents_search();
}

void dp_flush_contents(const char* segment, const char* filter)
{
    dp_the_table();
    std::string type;
    SceneKey key;
    scene_begin_contents_search(segment, filter);
    while (scene_find_contents(&type, &key)) {
        SceneKey normalized = dp_normalize_key(key);
        // A matching segment takes its whole subtree with it, so all records below it are purged
        // too, whatever the filter says.
        if (type == "segment") {
            if (scene_open_segment_by_key(normalized) != kSceneNoKey) {
                dp_purge_subtree();
                scene_close_segment();
            }
        } else {
            removeRecords(normalized);
        }
    }
    scene_end_contents_search();
    // Must come last: once the items are gone, their keys can no longer be listed or normalized.
    scene_flush_contents(segment, filter);
}

void dp_delete_by_key(SceneKey key)
{
    SceneKey normalized = dp_normalize_key(key);
    dp_the_table();
    // A segment has no record of its own, but what lies inside it may, so it is opened and purged
    // instead.
    if (scene_show_key_type(normalized) == "segment") {
        if (scene_open_segment_by_key(normalized) != kSceneNoKey) {
            dp_purge_subtree();
            scene_close_segment();
        }
    } else {
        removeRecords(normalized);
    }
    // The kit deletes after the purge, since the purge has to walk the segment.
    scene_delete_by_key(normalized);
}

void dp_delete_segment(const char* name)
{
    dp_the_table();
    // If the segment does not open, nothing is purged, but the delete request is still passed to
    // the kit.
    if (scene_open_segment(name) != kSceneNoKey) {
        dp_purge_subtree();
        scene_close_segment();
    }
    scene_delete_segment(name);
}

// ---- the rarer kinds ------------------------------------------------------------------------

namespace {

// Float copies of optional arrays for one kit call, freed with the holder.
class FloatCopies {
public:
    FloatCopies() = default;
    // Copying is forbidden because two holders would free the same arrays.
    FloatCopies(const FloatCopies&) = delete;
    FloatCopies& operator=(const FloatCopies&) = delete;
    ~FloatCopies()
    {
        for (float* f : owned_)
            std::free(f);
    }
    // The copy of count doubles (null for an absent source); false when
    // memory ran out (reported).
    bool add(const double* source, long long count, const float** out)
    {
        *out = nullptr;
        // An absent source succeeds with a null pointer, which is how optional arrays reach the
        // kit.
        if (!source || count <= 0)
            return true;
        if (count > INT32_MAX)
            return false;
        float* f = dp_to_floats(source, static_cast<int32_t>(count));
        if (!f)
            return false;
        // From here the holder frees the array, also when a later add fails and the caller returns
        // early.
        owned_.push_back(f);
        *out = f;
        return true;
    }

private:
    std::vector<float*> owned_;
};

// For keys already normalized: it spares the second renumbering round trip that findNormalized
// would make.
dp_record* recordOf(SceneKey normalized)
{
    dp_table* table = dp_the_table();
    return table ? dp_table_find(table, normalized) : nullptr;
}

// Doubles of n points counted in 64 bits, or -1 when they cannot be held.
long long doublesOfPoints(long long count)
{
    // Taking 64 bits lets callers pass a product such as rows times columns before it is known to
    // fit; a result other than -1 fits 32 bits.
    return count < 0 || count > INT32_MAX / 3 ? -1 : count * 3;
}

// What the kit takes for values that were not given: the origin for points,
// 1 for every weight, 0, 1, 2, ... for knots.
enum class StandIn { Zero, One, Counting };

void fillStandIns(double* out, int32_t count, StandIn kind)
{
    // Four knots become 0, 1, 2, 3; four weights become 1, 1, 1, 1.
    for (int32_t i = 0; i < count; ++i)
        out[i] = kind == StandIn::Counting ? static_cast<double>(i) : kind == StandIn::One ? 1.0 : 0.0;
}

// An optional array of the record into the caller's output (count doubles),
// or the stand-ins when the record has none.
void copyOrStandIns(const dp_record* record, int index, double* out, int32_t count, StandIn kind)
{
    if (!out || count <= 0)
        return;
    if (record && record->array[index] && record->count[index] >= count)
        std::memcpy(out, record->array[index], static_cast<size_t>(count) * sizeof(double));
    else if (record)
        fillStandIns(out, count, kind);
}

// Makes array `index` of the record `size` doubles long: an array that was
// not given becomes its stand-ins, so that an edit can be written into it.
// False when memory ran out.
bool ensureArray(dp_record* record, int index, int32_t size, StandIn kind)
{
    if (record->array[index] && record->count[index] >= size)
        return true;
    auto* grown = static_cast<double*>(
        allocate(static_cast<size_t>(size) * sizeof(double), kReportedDouble * static_cast<long long>(size)));
    if (!grown)
        return false;
    // The new array is complete before the old one is released, so a failure above leaves the
    // record as it was.
    fillStandIns(grown, size, kind);
    std::free(record->array[index]);
    record->array[index] = grown;
    record->count[index] = size;
    if (index == 0)
        record->capacity0 = size;
    return true;
}

void writeDoubles(dp_record* record, int index, int offset, int count, const double* values)
{
    // A block that would run past the array is not written even in part. The sum is taken in 64
    // bits so that it cannot wrap, and the offset must not be negative.
    if (!values || count <= 0 || !record->array[index]
        || static_cast<long long>(offset) + count > record->count[index])
        return;
    std::memcpy(record->array[index] + offset, values, static_cast<size_t>(count) * sizeof(double));
}

// An item of count points made by the kit call given (handed the float
// copy); array 0 of its copy is the points.
template <class Insert> SceneKey insertPointArray(long long count, const double* points, Insert insert)
{
    dp_the_table();
    long long doubles = doublesOfPoints(count);
    if (doubles < 0)
        return kSceneNoKey;
    FloatCopies floats;
    const float* p;
    // On failure the kit is not called, so no item exists without its copy for this reason.
    if (!floats.add(points, doubles, &p))
        return kSceneNoKey;
    // The float array lives only until this function returns.
    SceneKey key = insert(p);
    addRecord(key, static_cast<int32_t>(doubles), points);
    return key;
}

using ThreePointInsert = SceneKey (*)(const char*, const float*, const float*, const float*);

SceneKey insertThreePoints(
    ThreePointInsert insert, const char* segment, const double* a, const double* b, const double* c)
{
    dp_the_table();
    ThreePoints f(a, b, c);
    // Chords, wedges and ellipses differ only in the kit function passed in, and all file their
    // points in arrays 0, 1 and 2.
    SceneKey key = insert(segment, f.p[0], f.p[1], f.p[2]);
    addRecord(key, 3, a, 3, b, 3, c);
    return key;
}

void showThreePoints(SceneKey key, double* a, double* b, double* c)
{
    dp_record* record = findNormalized(key);
    copyOut(record, 0, a, 3);
    copyOut(record, 1, b, 3);
    copyOut(record, 2, c, 3);
}

SceneKey insertPosition(SceneKey (*insert)(const char*, double, double, double), const char* segment,
    double x, double y, double z)
{
    dp_the_table();
    SceneKey key = insert(segment, x, y, z);
    // The copy is made from the caller's doubles, whatever precision the kit keeps.
    double point[3] = { x, y, z };
    addRecord(key, 3, point);
    return key;
}

// Array 0 of a point and trailing numbers: the point's three doubles
// (when given) followed by the numbers. Answers the count of doubles.
int32_t pointThen(const double* point, const double* numbers, int32_t numberCount, double* out)
{
    // The numbers always end the array, so readers count back from its end. A centre with two
    // angles makes 5 doubles; without the centre there are 2. The output must have room for the
    // longer form.
    int32_t n = 0;
    if (point) {
        std::memcpy(out, point, 3 * sizeof(double));
        n = 3;
    }
    std::memcpy(out + n, numbers, static_cast<size_t>(numberCount) * sizeof(double));
    return n + numberCount;
}

} // namespace

SceneKey dp_insert_circular_chord(
    const char* segment, const double* start, const double* middle, const double* end)
{
    return insertThreePoints(&scene_insert_circular_chord_in, segment, start, middle, end);
}

SceneKey dp_insert_circular_wedge(
    const char* segment, const double* start, const double* middle, const double* end)
{
    return insertThreePoints(&scene_insert_circular_wedge_in, segment, start, middle, end);
}

SceneKey dp_insert_ellipse(
    const char* segment, const double* centre, const double* major, const double* minor)
{
    return insertThreePoints(&scene_insert_ellipse_in, segment, centre, major, minor);
}

SceneKey dp_insert_elliptical_arc(const char* segment, const double* centre, const double* major,
    const double* minor, double start, double end)
{
    dp_the_table();
    ThreePoints f(centre, major, minor);
    SceneKey key = scene_insert_elliptical_arc_in(
        segment, f.p[0], f.p[1], f.p[2], static_cast<float>(start), static_cast<float>(end));
    // Room for the centre's three doubles and both ends. The angles reach the kit as floats but
    // are filed here as doubles.
    double array0[5];
    double ends[2] = { start, end };
    int32_t count0 = pointThen(centre, ends, 2, array0);
    addRecord(key, count0, array0, 3, major, 3, minor);
    return key;
}

SceneKey dp_insert_mesh(const char* segment, int rows, int columns, const double* points)
{
    // The product is taken in 64 bits. 3 rows of 4 columns make 12 points and 36 doubles; a
    // negative side becomes -1 and is refused.
    long long count = rows < 0 || columns < 0 ? -1 : static_cast<long long>(rows) * columns;
    return insertPointArray(
        count, points, [&](const float* p) { return scene_insert_mesh_in(segment, rows, columns, p); });
}

SceneKey dp_insert_nurbs_curve(const char* segment, int degree, int count, const double* points,
    const double* weights, const double* knots, double start, double end)
{
    dp_the_table();
    long long doubles = doublesOfPoints(count);
    // Two places are kept free for start and end, and the degree is bounded so that the knot count
    // below cannot overflow.
    if (doubles < 0 || doubles > INT32_MAX - 2 || degree < 0 || degree > INT32_MAX - count - 1)
        return kSceneNoKey;
    // Degree 3 with 5 control points takes 9 knots.
    int32_t knotCount = degree + count + 1;
    FloatCopies floats;
    const float *p, *w, *k;
    if (!floats.add(points, doubles, &p) || !floats.add(weights, count, &w)
        || !floats.add(knots, knotCount, &k))
        return kSceneNoKey;
    SceneKey key = scene_insert_nurbs_curve_in(
        segment, degree, count, p, w, k, static_cast<float>(start), static_cast<float>(end));
    if (key == kSceneNoKey)
        return key;
    // Array 0: the control points, then start and end.
    int32_t count0 = (points ? static_cast<int32_t>(doubles) : 0) + 2;
    auto* array0 = static_cast<double*>(allocate(
        static_cast<size_t>(count0) * sizeof(double), kReportedDouble * static_cast<long long>(count0)));
    // The curve already exists in the kit, so its key is returned even though it has no copy.
    if (!array0)
        return key;
    if (points)
        std::memcpy(array0, points, static_cast<size_t>(doubles) * sizeof(double));
    // With 5 points the array has 17 doubles, start at 15 and end at 16; without points it has
    // just these two.
    array0[count0 - 2] = start;
    array0[count0 - 1] = end;
    addRecord(key, count0, array0, count, weights, knotCount, knots);
    // The record made its own copy, so this working array can go.
    std::free(array0);
    return key;
}

SceneKey dp_insert_nurbs_surface(const char* segment, int u_degree, int v_degree, int u_count, int v_count,
    const double* points, const double* weights, const double* u_knots, const double* v_knots)
{
    dp_the_table();
    long long total = u_count < 0 || v_count < 0 ? -1 : static_cast<long long>(u_count) * v_count;
    long long doubles = doublesOfPoints(total);
    // Bounds each degree so that degree + count + 1 stays within 32 bits.
    if (doubles < 0 || u_degree < 0 || v_degree < 0 || u_degree > INT32_MAX - u_count - 1
        || v_degree > INT32_MAX - v_count - 1)
        return kSceneNoKey;
    int32_t uKnots = u_degree + u_count + 1, vKnots = v_degree + v_count + 1;
    FloatCopies floats;
    const float *p, *w, *ku, *kv;
    if (!floats.add(points, doubles, &p) || !floats.add(weights, total, &w)
        || !floats.add(u_knots, uKnots, &ku) || !floats.add(v_knots, vKnots, &kv))
        return kSceneNoKey;
    SceneKey key = scene_insert_nurbs_surface_in(segment, u_degree, v_degree, u_count, v_count, p, w, ku, kv);
    // Points, weights, u knots and v knots take arrays 0 to 3, the numbering that the show and
    // edit functions use. The casts fit because the number of doubles was bounded above.
    addRecord(key, static_cast<int32_t>(doubles), points, static_cast<int32_t>(total), weights, uKnots,
        u_knots, vKnots, v_knots);
    return key;
}

SceneKey dp_insert_cylinder(
    const char* segment, const double* first, const double* second, double radius, const char* capping)
{
    dp_the_table();
    ThreePoints f(first, second, nullptr);
    SceneKey key = scene_insert_cylinder_in(segment, f.p[0], f.p[1], static_cast<float>(radius), capping);
    double array0[4];
    // The radius follows the first point in array 0, making 4 doubles, or stands alone when that
    // point is null; the second point goes to array 1.
    int32_t count0 = pointThen(first, &radius, 1, array0);
    addRecord(key, count0, array0, 3, second);
    return key;
}

SceneKey dp_insert_text_with_encoding(
    const char* segment, double x, double y, double z, const char* encoding, const char* text)
{
    dp_the_table();
    SceneKey key = scene_insert_text_with_encoding_in(segment, x, y, z, encoding, text);
    double point[3] = { x, y, z };
    addRecord(key, 3, point);
    return key;
}

SceneKey dp_insert_cutting_plane(const char* segment, double a, double b, double c, double d)
{
    dp_the_table();
    SceneKey key = scene_insert_cutting_plane_in(segment, a, b, c, d);
    double coefficients[4] = { a, b, c, d };
    addRecord(key, 4, coefficients);
    return key;
}

SceneKey dp_insert_local_light(const char* segment, double x, double y, double z)
{
    return insertPosition(&scene_insert_local_light_in, segment, x, y, z);
}

SceneKey dp_insert_distant_light(const char* segment, double x, double y, double z)
{
    return insertPosition(&scene_insert_distant_light_in, segment, x, y, z);
}

SceneKey dp_insert_spot_light(
    const char* segment, const double* position, const double* target, const char* options)
{
    dp_the_table();
    ThreePoints f(position, target, nullptr);
    SceneKey key = scene_insert_spot_light_in(segment, f.p[0], f.p[1], options);
    // The options string is not copied; dp_show_spot_light reads it from the kit.
    addRecord(key, 3, position, 3, target);
    return key;
}

SceneKey dp_insert_area_light(const char* segment, int count, const double* points, const char* options)
{
    // The count also has to reach the kit, so it is captured along with the segment and options.
    return insertPointArray(count, points,
        [&](const float* p) { return scene_insert_area_light_in(segment, count, p, options); });
}

void dp_show_circular_chord(SceneKey key, double* start, double* middle, double* end)
{
    showThreePoints(key, start, middle, end);
}

void dp_show_circular_wedge(SceneKey key, double* start, double* middle, double* end)
{
    showThreePoints(key, start, middle, end);
}

void dp_show_ellipse(SceneKey key, double* centre, double* major, double* minor)
{
    showThreePoints(key, centre, major, minor);
}

void dp_show_elliptical_arc(
    SceneKey key, double* centre, double* major, double* minor, double* start, double* end)
{
    dp_record* record = findNormalized(key);
    if (!record)
        return;
    copyOut(record, 1, major, 3);
    copyOut(record, 2, minor, 3);
    int32_t n = record->array[0] ? record->count[0] : 0;
    // Five doubles mean a centre was given; with two, only the angles are known and the caller's
    // centre is left alone.
    if (n >= 5)
        copyOut(record, 0, centre, 3);
    if (n >= 2) {
        // Counted from the end, so the same lines serve both lengths.
        if (start)
            *start = record->array[0][n - 2];
        if (end)
            *end = record->array[0][n - 1];
    }
}

void dp_show_mesh(SceneKey key, int* rows, int* columns, double* points)
{
    SceneKey normalized = dp_normalize_key(key);
    scene_show_mesh(normalized, rows, columns, nullptr);
    dp_record* record = recordOf(normalized);
    if (record)
        copyOut(record, 0, points, record->count[0]);
}

void dp_show_nurbs_curve(SceneKey key, int* degree, int* count, double* points, double* weights,
    double* knots, double* start, double* end)
{
    SceneKey normalized = dp_normalize_key(key);
    int d = 0, m = 0;
    // Local counts are used because the caller may pass null for either, while the weight and knot
    // lengths below still need them.
    bool known = scene_show_nurbs_curve(normalized, &d, &m, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (known) {
        if (degree)
            *degree = d;
        if (count)
            *count = m;
    }
    dp_record* record = recordOf(normalized);
    if (!record || !record->array[0] || record->count[0] < 2)
        return;
    int32_t n = record->count[0];
    // All but the last two doubles are points. If none were given this asks for zero doubles and
    // copies nothing.
    copyOut(record, 0, points, n - 2);
    if (start)
        *start = record->array[0][n - 2];
    if (end)
        *end = record->array[0][n - 1];
    // Without the kit's degree and count the lengths are unknown, so weights and knots are left
    // unwritten.
    if (known) {
        copyOrStandIns(record, 1, weights, m, StandIn::One);
        copyOrStandIns(record, 2, knots, d + m + 1, StandIn::Counting);
    }
}

void dp_show_nurbs_surface(SceneKey key, int* u_degree, int* v_degree, int* u_count, int* v_count,
    double* points, double* weights, double* u_knots, double* v_knots)
{
    SceneKey normalized = dp_normalize_key(key);
    int du = 0, dv = 0, mu = 0, mv = 0;
    bool known = scene_show_nurbs_surface(normalized, &du, &dv, &mu, &mv, nullptr, nullptr, nullptr, nullptr);
    if (known) {
        if (u_degree)
            *u_degree = du;
        if (v_degree)
            *v_degree = dv;
        if (u_count)
            *u_count = mu;
        if (v_count)
            *v_count = mv;
    }
    dp_record* record = recordOf(normalized);
    if (!record)
        return;
    copyOut(record, 0, points, record->count[0]);
    if (known) {
        copyOrStandIns(record, 1, weights, mu * mv, StandIn::One);
        copyOrStandIns(record, 2, u_knots, du + mu + 1, StandIn::Counting);
        copyOrStandIns(record, 3, v_knots, dv + mv + 1, StandIn::Counting);
    }
}

void dp_show_cylinder(SceneKey key, double* first, double* second, double* radius, std::string* capping)
{
    SceneKey normalized = dp_normalize_key(key);
    scene_show_cylinder(normalized, nullptr, nullptr, nullptr, capping);
    dp_record* record = recordOf(normalized);
    if (!record)
        return;
    copyOut(record, 1, second, 3);
    int32_t n = record->array[0] ? record->count[0] : 0;
    // Four doubles mean the first point was given; the radius is the last double either way.
    if (n >= 4)
        copyOut(record, 0, first, 3);
    if (n >= 1 && radius)
        *radius = record->array[0][n - 1];
}

void dp_show_text_with_encoding(
    SceneKey key, double* x, double* y, double* z, std::string* encoding, std::string* text)
{
    SceneKey normalized = dp_normalize_key(key);
    scene_show_text_with_encoding(normalized, nullptr, nullptr, nullptr, encoding, text);
    dp_get_arrays(normalized, x, y, z);
}

void dp_show_cutting_plane(SceneKey key, double* a, double* b, double* c, double* d)
{
    dp_record* record = findNormalized(key);
    // Either all four coefficients can be read or none is written.
    if (!record || !record->array[0] || record->count[0] < 4)
        return;
    double* outs[4] = { a, b, c, d };
    for (int i = 0; i < 4; ++i) {
        if (outs[i])
            *outs[i] = record->array[0][i];
    }
}

void dp_show_local_light(SceneKey key, double* x, double* y, double* z)
{
    dp_get_arrays(key, x, y, z);
}

void dp_show_distant_light(SceneKey key, double* x, double* y, double* z)
{
    dp_get_arrays(key, x, y, z);
}

void dp_show_spot_light(SceneKey key, double* position, double* target, std::string* options)
{
    SceneKey normalized = dp_normalize_key(key);
    scene_show_spot_light(normalized, nullptr, nullptr, options);
    dp_record* record = recordOf(normalized);
    copyOut(record, 0, position, 3);
    copyOut(record, 1, target, 3);
}

void dp_show_area_light(SceneKey key, int* count, double* points, std::string* options)
{
    SceneKey normalized = dp_normalize_key(key);
    scene_show_area_light(normalized, count, nullptr, options);
    dp_record* record = recordOf(normalized);
    if (record)
        copyOut(record, 0, points, record->count[0]);
}

void dp_set_local_light_position(SceneKey key, double x, double y, double z)
{
    setPosition(key, x, y, z);
}

void dp_edit_mesh(SceneKey key, int row, int column, int rows, int columns, const double* points)
{
    SceneKey normalized = dp_normalize_key(key);
    long long doubles
        = rows < 0 || columns < 0 ? -1 : doublesOfPoints(static_cast<long long>(rows) * columns);
    if (doubles <= 0 || !points)
        return;
    int meshRows = 0, meshColumns = 0;
    // The mesh's own column count is needed to find a row's place in the copy, so the kit is asked
    // for the size before anything changes.
    if (!scene_show_mesh(normalized, &meshRows, &meshColumns, nullptr))
        return;
    FloatCopies floats;
    const float* p;
    // The kit judges whether the block fits the mesh; when it refuses, the copy is not written.
    if (!floats.add(points, doubles, &p) || !scene_edit_mesh(normalized, row, column, rows, columns, p))
        return;
    dp_record* record = recordOf(normalized);
    // The copy must hold the whole mesh before rows are placed in it. With 4 columns, an edit at
    // row 1, column 2 starts at double (1 * 4 + 2) * 3 = 18.
    if (!record || !record->array[0] || record->count[0] < static_cast<long long>(meshRows) * meshColumns * 3)
        return;
    // Each edited row goes to its row and column in the copy.
    for (int r = 0; r < rows; ++r)
        std::memcpy(record->array[0] + (static_cast<size_t>(row + r) * meshColumns + column) * 3,
            points + static_cast<size_t>(r) * columns * 3, static_cast<size_t>(columns) * 3 * sizeof(double));
}

void dp_edit_nurbs_curve(SceneKey key, int point_offset, int knot_offset, int point_count, int knot_count,
    const double* points, const double* weights, const double* knots)
{
    SceneKey normalized = dp_normalize_key(key);
    int d = 0, m = 0;
    if (!scene_show_nurbs_curve(normalized, &d, &m, nullptr, nullptr, nullptr, nullptr, nullptr))
        return;
    dp_record* record = recordOf(normalized);
    // The copy is readied first: when memory runs out neither it nor the kit
    // changes.
    if (record) {
        // The full layout of array 0: every control point, then start and end.
        int32_t full = m * 3 + 2;
        // A curve inserted without points holds only start and end, so the array is widened before
        // points can be written. With 5 control points it grows from 2 to 17 doubles.
        if (points && point_count > 0 && (!record->array[0] || record->count[0] < full)) {
            // Points that were not given are the kit's origin points.
            double ends[2] = { 0.0, 0.0 };
            // Start and end sit at the tail of the old array and must be saved before it is freed.
            if (record->array[0] && record->count[0] >= 2)
                std::memcpy(ends, record->array[0] + record->count[0] - 2, sizeof ends);
            auto* grown = static_cast<double*>(allocate(
                static_cast<size_t>(full) * sizeof(double), kReportedDouble * static_cast<long long>(full)));
            if (!grown)
                return;
            std::memset(grown, 0, static_cast<size_t>(full) * sizeof(double));
            // They go back to the tail of the wider array, where dp_show_nurbs_curve looks for
            // them.
            std::memcpy(grown + full - 2, ends, sizeof ends);
            std::free(record->array[0]);
            record->array[0] = grown;
            record->count[0] = record->capacity0 = full;
        }
        if ((weights && point_count > 0 && !ensureArray(record, 1, m, StandIn::One))
            || (knots && knot_count > 0 && !ensureArray(record, 2, d + m + 1, StandIn::Counting)))
            return;
    }
    FloatCopies floats;
    const float *p, *w, *k;
    // The kit edit comes last in this chain, so a failed float copy stops before the kit has
    // changed.
    if (!floats.add(points, doublesOfPoints(point_count), &p) || !floats.add(weights, point_count, &w)
        || !floats.add(knots, knot_count, &k)
        || !scene_edit_nurbs_curve(normalized, point_offset, knot_offset, point_count, knot_count, p, w, k))
        return;
    if (!record)
        return;
    // Point offsets count points and are scaled by 3; weight and knot offsets count single values.
    // A null array writes nothing.
    writeDoubles(record, 0, point_offset * 3, point_count * 3, points);
    writeDoubles(record, 1, point_offset, point_count, weights);
    writeDoubles(record, 2, knot_offset, knot_count, knots);
}

void dp_edit_nurbs_surface(SceneKey key, int point_offset, int weight_offset, int u_knot_offset,
    int v_knot_offset, int point_count, int weight_count, int u_knot_count, int v_knot_count,
    const double* points, const double* weights, const double* u_knots, const double* v_knots)
{
    SceneKey normalized = dp_normalize_key(key);
    int du = 0, dv = 0, mu = 0, mv = 0;
    if (!scene_show_nurbs_surface(normalized, &du, &dv, &mu, &mv, nullptr, nullptr, nullptr, nullptr))
        return;
    dp_record* record = recordOf(normalized);
    if (record) {
        // Each array the edit touches is brought to full size before the kit is called: 3 doubles
        // per point, 1 per weight, and degree + count + 1 knots each way.
        if ((points && point_count > 0 && !ensureArray(record, 0, mu * mv * 3, StandIn::Zero))
            || (weights && weight_count > 0 && !ensureArray(record, 1, mu * mv, StandIn::One))
            || (u_knots && u_knot_count > 0 && !ensureArray(record, 2, du + mu + 1, StandIn::Counting))
            || (v_knots && v_knot_count > 0 && !ensureArray(record, 3, dv + mv + 1, StandIn::Counting)))
            return;
    }
    FloatCopies floats;
    const float *p, *w, *ku, *kv;
    if (!floats.add(points, doublesOfPoints(point_count), &p) || !floats.add(weights, weight_count, &w)
        || !floats.add(u_knots, u_knot_count, &ku) || !floats.add(v_knots, v_knot_count, &kv)
        || !scene_edit_nurbs_surface(normalized, point_offset, weight_offset, u_knot_offset, v_knot_offset,
            point_count, weight_count, u_knot_count, v_knot_count, p, w, ku, kv))
        return;
    if (!record)
        return;
    writeDoubles(record, 0, point_offset * 3, point_count * 3, points);
    // Weights have their own offset and count here, whereas in dp_edit_nurbs_curve they share
    // those of the points.
    writeDoubles(record, 1, weight_offset, weight_count, weights);
    writeDoubles(record, 2, u_knot_offset, u_knot_count, u_knots);
    writeDoubles(record, 3, v_knot_offset, v_knot_count, v_knots);
}
