// The COGO point record and the library's bridge to the project's point
// database. The record refers to a stored point only through the database's
// handle, so a record that outlives its point resolves to nothing.
#include "foundation/cogo_point.h"

#include "foundation/cogo_messages.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "shell/KestrelwickApp.h"

#include <cstring>

namespace {

CPointDatabase* Database()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr ? app->GetPointDatabase() : nullptr;
}

CCgPoint* LinkedPoint(const cogo_point_rec* rec)
{
    if (rec == nullptr || rec->link <= 0)
        return nullptr;
    CPointDatabase* db = Database();
    return db != nullptr ? db->FromHandle(rec->link) : nullptr;
}

} // namespace

int cogo_role_null()
{
    return 0;
}
int cogo_role_measured()
{
    return 1;
}
int cogo_role_calculated()
{
    return 4;
}
int cogo_role_user_entered()
{
    return 6;
}
int cogo_dtm_attribute_null()
{
    return 0;
}
int cogo_dtm_attribute_by_feature()
{
    return 1;
}
int cogo_survey_order_null()
{
    return 0;
}

cogo_point_rec* cogo_point_init(cogo_point_rec* rec)
{
    if (rec == nullptr)
        return nullptr;
    rec->link = 0;
    rec->east = cogo_no_value;
    rec->north = cogo_no_value;
    rec->elevation = cogo_no_value;
    std::memset(rec->code, 0, sizeof rec->code);
    std::memset(rec->note, 0, sizeof rec->note);
    std::memset(rec->id, 0, sizeof rec->id);
    rec->status = 0;
    return rec;
}

int cogo_point_has_position(const cogo_point_rec* rec)
{
    return (rec != nullptr && cogo_is_valid(rec->east) && cogo_is_valid(rec->north)) ? 1 : 0;
}

int cogo_point_fetch(cogo_point_rec* rec)
{
    if (rec == nullptr)
        return 0;
    CPointDatabase* db = Database();
    if (db == nullptr)
        return 0;
    // The ID field may have lost its terminator in a caller's hands; look up
    // at most its 32 characters.
    char id[sizeof rec->id];
    std::memcpy(id, rec->id, sizeof id);
    id[sizeof id - 1] = '\0';
    CCgPoint* point = db->FindPoint(id);
    if (point == nullptr)
        return 0;
    point->ToCogoPoint(rec);
    return 1;
}

int cogo_find_point(const char* id, cogo_point_rec* rec)
{
    CPointDatabase* db = Database();
    if (db == nullptr || id == nullptr || !db->IsValidPointId(id)) {
        if (rec != nullptr)
            rec->link = 0;
        // An empty ID is a field left blank, not a fault worth a message.
        if (db != nullptr && id != nullptr && *id != '\0')
            cogo_report_point_error();
        return 0;
    }
    CCgPoint* point = db->FindPoint(id);
    if (point == nullptr)
        return 1;
    if (rec != nullptr)
        rec->link = point->GetHandle();
    return 0;
}

void cogo_point_id_copy(const cogo_point_rec* rec, char* buffer)
{
    CCgPoint* point = LinkedPoint(rec);
    if (point == nullptr || buffer == nullptr)
        return;
    const CString& name = point->GetName();
    size_t n = static_cast<size_t>(name.GetLength());
    if (n > 32)
        n = 32;
    std::memcpy(buffer, static_cast<const char*>(name), n);
    buffer[n] = '\0';
}

int cogo_point_link_valid(const cogo_point_rec* rec)
{
    return LinkedPoint(rec) != nullptr ? 1 : 0;
}

void cogo_report_point_error()
{
    CString message;
    CString hint;
    CString detail;
    if (CPointDatabase* db = Database())
        db->GetLastError(message, hint, detail);
    cogo_message_set(message, detail, hint);
}

void cogo_show_message()
{
    cogo_message_block* block = cogo_message();
    if (block->text[0] == '\0' && block->detail[0] == '\0' && block->hint[0] == '\0')
        return;
    cogo_error(block->text, block->detail, block->hint);
}
