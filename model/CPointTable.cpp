#include "model/CPointTable.h"

#include "foundation/FieldText.h"
#include "foundation/LoadStr.h"
#include "foundation/ResourceLog.h"
#include "foundation/ShowMessageBox.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/LandXmlEnums.h"
#include "platform/base/NumberText.h"
#include "platform/dbf/DbfValue.h"
#include "shell/DbfContext.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The alias under which the project's point table is open.
const char* const kAlias = "Alias";
const char* const kNameTag = "NAME_TAG";

const FIELD4INFO kPointFields[] = {
    { "NAME", 'C', 32, 0 },
    { "DESC", 'C', 32, 0 },
    { "NORTH", 'N', 16, 6 },
    { "EAST", 'N', 16, 6 },
    { "ELEVATION", 'N', 16, 6 },
    { "CODE", 'C', 32, 0 },
    { "STATE", 'N', 4, 0 },
    { "PNTREF", 'C', 32, 0 },
    { "PNTGEO", 'N', 4, 0 },
    { "DTMATTRIB", 'N', 4, 0 },
    { "TIMESTAMP", 'C', 32, 0 },
    { "ROLE", 'N', 4, 0 },
    { "ID", 'C', 10, 0 },
    { "SURVORDER", 'C', 2, 0 },
    { "PNTSURV", 'N', 4, 0 },
    { "ZONENUMBER", 'N', 4, 0 },
    { "SURVHORD", 'C', 2, 0 },
    // The staking list keeps each point's stake order here: seven characters
    // hold every order it hands out (below 9999999). Tables made with the
    // older two-character field are read and written as they are.
    { "SURVVORD", 'C', 7, 0 },
    { "NOTE", 'C', 32, 0 },
    { nullptr, 0, 0, 0 },
};

const TAG4INFO kPointTags[] = {
    { kNameTag, "NAME", ".NOT. DELETED()", r4unique, 0 },
    { nullptr, nullptr, nullptr, 0, 0 },
};

Code4* ApplicationContext()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return nullptr;
    CDbfContext* context = app->GetDbfContext();
    return context != nullptr ? &context->GetCode4() : nullptr;
}

// The options of this program's opens and creates of the point table: the
// engine shows no message of its own, every append reaches the disk before
// the header counts it, other programs may read the table but not write
// it, and an existing file is never replaced by a create.
void SetTableOptions(Code4& cb)
{
    cb.errOpen = 0;
    cb.errCreate = 0;
    cb.readOnly = 0;
    cb.safety = 1;
    cb.fileFlush = 1;
    cb.accessMode = OPEN4DENY_WRITE;
}

// What the engine said went wrong with the file, without the file name it
// puts in front (the name as given, or with ".dbf" added).
CString EngineReason(const Code4& cb, const char* fileName)
{
    std::string text = cb.errorText();
    for (std::string name : { std::string(fileName), std::string(fileName) + ".dbf" }) {
        name += ": ";
        if (text.compare(0, name.size(), name) == 0)
            return CString(text.substr(name.size()).c_str());
    }
    return CString(text.c_str());
}

// The field's text without its trailing blanks, taken straight from the
// record's bytes: a point's read takes ten of them, and a look-up by ID one
// read each.
CString FieldText(const Field4& field)
{
    if (!field.isValid())
        return CString();
    const char* bytes = field.ptr();
    size_t end = field.len();
    while (end > 0 && bytes[end - 1] == ' ')
        --end;
    return CString(bytes, static_cast<int>(end));
}

// A NAME field's ID: the bytes without the blanks it stands in.
CString StoredId(const char* bytes, size_t width)
{
    size_t begin = 0;
    size_t end = width;
    while (begin < end && bytes[begin] == ' ')
        ++begin;
    while (end > begin && bytes[end - 1] == ' ')
        --end;
    return CString(bytes + begin, static_cast<int>(end - begin));
}

void PutText(Field4& field, const CString& text)
{
    if (field.isValid())
        CStringToField(text, field);
}

void PutLong(Field4& field, long value)
{
    if (field.isValid())
        field.assignLong(value);
}

void PutDouble(Field4& field, double value)
{
    if (field.isValid())
        field.assignDouble(value);
}

long GetLongOf(const Field4& field)
{
    return field.isValid() ? field.getLong() : 0;
}

double GetDoubleOf(const Field4& field)
{
    return field.isValid() ? field.getDouble() : 0.0;
}

} // namespace

CPointTable::CPointTable()
    : m_cb(ApplicationContext())
{
}

CPointTable::~CPointTable()
{
    // The table itself stays open in the engine context (closed by the next
    // open under the alias, or at shut-down); the objects are released. The
    // project closed in step.
    ClearInPlaceMark();
    if (m_relation)
        m_relation->free();
}

const FIELD4INFO* CPointTable::Fields()
{
    return kPointFields;
}

int CPointTable::Open(const char* fileName)
{
    // The engine context of the application there is now: a table object
    // may outlive the application it was made under.
    m_cb = ApplicationContext();
    if (m_cb == nullptr || fileName == nullptr)
        return 0;
    Data4 previous = m_cb->data(kAlias);
    if (previous.isValid())
        previous.close();
    if (m_data.isValid())
        Close();
    m_missingFields.Empty();
    m_inUse = false;
    SetTableOptions(*m_cb);
    int opened = m_data.open(*m_cb, fileName);
    m_inUse = opened == e4inUse;
    if (opened < 0) {
        if (opened == e4memory) {
            CString text;
            text.Format("The point database \"%s\" cannot be opened: %s.\n\nClose other programs to free "
                        "memory, or split the points into smaller projects on a computer with more memory.",
                fileName, EngineReason(*m_cb, fileName).c_str());
            ShowMessageBox(nullptr, text, LoadStr(27589, "Point Database"), MB_OK | MB_ICONERROR);
        }
        return 0;
    }
    // Another program's table without the point fields is refused as it
    // stands: neither the ID alignment nor the index may write to a file
    // the project will not use. A number field of another type (a date, a
    // logical) would read as 0 for every point: such a table is no point
    // table either.
    auto numeric = [](char type) { return type == 'N' || type == 'F' || type == 'C'; };
    for (const FIELD4INFO* field = kPointFields; field->name != nullptr; ++field) {
        Field4 held;
        if (held.init(m_data, field->name) != 0)
            m_missingFields += (m_missingFields.IsEmpty() ? "" : ", ") + CString(field->name);
        else if (field->type == 'N' && !numeric(held.type()))
            m_missingFields
                += (m_missingFields.IsEmpty() ? "" : ", ") + CString(field->name) + " (as a number)";
    }
    for (const char* name : { "LAT", "LON", "HGT", "LATSTDDEV", "LONSTDDEV", "HGTSTDDEV" }) {
        Field4 optional;
        if (optional.init(m_data, name) == 0 && !numeric(optional.type()))
            m_missingFields += (m_missingFields.IsEmpty() ? "" : ", ") + CString(name) + " (as a number)";
    }
    if (!m_missingFields.IsEmpty()) {
        Close();
        return 0;
    }
    if (opened == r4damaged || opened == r4recovered || opened == r4mended) {
        // The engine opened what is sound (a damaged table read-only, so
        // nothing overwrites it); the diagnostics log keeps what it found.
        CResourceLog::SetSource("CPointTable", __LINE__)->Write(2, CString(m_cb->errorText().c_str()));
    }
    if (opened == r4damaged) {
        // Said once, here: every store to the table fails from now on.
        CString text;
        text.Format("The point database \"%s\" is damaged (%s). It has been opened read-only: its points "
                    "can be viewed and exported, but no point can be stored, changed or deleted.\n\nTo go on "
                    "working, restore the file from a backup, or export the points and import them into a "
                    "new project.",
            fileName, EngineReason(*m_cb, fileName).c_str());
        ShowMessageBox(nullptr, text, LoadStr(27589, "Point Database"), MB_OK | MB_ICONWARNING);
    } else {
        if (opened == r4mended) {
            CString text;
            text.Format("The point database \"%s\" counted one point more than it holds: a store that was "
                        "refused when the disk was full had left a part of its record. The count has been put "
                        "right; every point stored before is kept.",
                fileName);
            ShowMessageBox(nullptr, text, LoadStr(27589, "Point Database"), MB_OK | MB_ICONINFORMATION);
        }
        AlignStoredIds();
    }
    if (!OpenIndex(0)) {
        Close();
        return 0;
    }
    m_layout = BindFields();
    if (m_layout == 0) {
        Close();
        return 0;
    }
    int check = CheckUnique();
    if (check == r4unique && !m_data.readOnly()) {
        // A table that names one point twice (written over by another
        // program, an older copy put back) would make the project
        // impossible to open: it is opened read-only instead, its first
        // record of each ID standing for the point, and the crew told how
        // to go on.
        CString text = LoadStr(27517, "Point database contains non-unique IDs");
        CString detail;
        detail.Format("The point database \"%s\" holds more than one record for one point ID. It has been "
                      "opened read-only: its points (the first record of each ID) can be viewed and exported, "
                      "but no point can be stored, changed or deleted.\n\nTo go on working, restore the file "
                      "from a backup, or export the points and import them into a new project.",
            fileName);
        ShowMessageBox(nullptr, text + ".\n\n" + detail, LoadStr(27516, "CgPoint DBF Error"), MB_OK);
        m_data.keepReadOnly();
    } else if (check != 0 && !(check == r4unique && m_data.readOnly())) {
        Close();
        return 0;
    }
    m_data.select(m_nameTag);
    m_data.alias(kAlias);
    return 1;
}

void CPointTable::AlignStoredIds()
{
    Field4 name(m_data, "NAME");
    if (!name.isValid() || name.type() != 'C' || m_data.readOnly())
        return;
    const size_t width = name.len();
    const long count = m_data.recCount();
    // Mostly every ID stands right already (a table this program wrote): one
    // look at each, and nothing more is made.
    bool anyMisaligned = false;
    for (long rec = 1; rec <= count && !anyMisaligned; ++rec) {
        const char* stored = name.ptrIn(rec);
        anyMisaligned = stored[width - 1] == ' ' && !m_data.deletedAt(rec)
            && std::find_if(stored, stored + width, [](char c) { return c != ' '; }) != stored + width;
    }
    if (!anyMisaligned)
        return;
    // Every ID as it will stand: the right-aligned ones as they are, the
    // others (ending in a blank, not all blanks) as they would be put.
    std::string keys;
    keys.reserve(static_cast<size_t>(count) * width);
    std::vector<long> recs;
    std::vector<char> misaligned;
    for (long rec = 1; rec <= count; ++rec) {
        if (m_data.deletedAt(rec))
            continue; // outside the index; left as it is
        const char* stored = name.ptrIn(rec);
        size_t end = width;
        while (end > 0 && stored[end - 1] == ' ')
            --end;
        const bool wrong = end > 0 && end < width;
        if (wrong) {
            keys.append(width - end, ' ');
            keys.append(stored, end);
        } else {
            keys.append(stored, width);
        }
        recs.push_back(rec);
        misaligned.push_back(wrong ? 1 : 0);
    }
    if (std::find(misaligned.begin(), misaligned.end(), 1) == misaligned.end())
        return;
    // An ID that would then name a point already stored stays as it is (the
    // unique index keeps the first). The IDs that stand come first, then
    // the put ones in record order; an open-addressed set of them.
    auto keyAt = [&](size_t i) { return std::string_view(keys.data() + i * width, width); };
    size_t slots = 16;
    while (slots < 2 * recs.size())
        slots *= 2;
    std::vector<uint32_t> set(slots, 0); // entry + 1; 0 is free
    auto insert = [&](size_t i) {
        std::string_view key = keyAt(i);
        for (size_t at = std::hash<std::string_view> {}(key) & (slots - 1);; at = (at + 1) & (slots - 1)) {
            if (set[at] == 0) {
                set[at] = static_cast<uint32_t>(i + 1);
                return true;
            }
            if (keyAt(set[at] - 1) == key)
                return false;
        }
    };
    for (size_t i = 0; i < recs.size(); ++i)
        if (misaligned[i] == 0)
            insert(i);
    m_data.beginRewrite();
    for (size_t i = 0; i < recs.size(); ++i) {
        if (misaligned[i] == 0 || !insert(i))
            continue;
        m_data.go(recs[i]);
        name.assign(keys.data() + i * width, width);
    }
    m_data.endRewrite();
    m_data.flush();
}

int CPointTable::Create(const char* fileName)
{
    if (!m_data.isValid())
        m_cb = ApplicationContext();
    if (m_cb == nullptr || fileName == nullptr || m_data.isValid())
        return 0;
    SetTableOptions(*m_cb);
    if (m_data.create(*m_cb, fileName, kPointFields, kPointTags) < 0)
        return 0;
    m_index.open(m_data);
    m_layout = BindFields();
    if (m_layout == 0)
        return 0;
    m_data.select(m_nameTag);
    return 1;
}

int CPointTable::Close()
{
    if (m_relation) {
        m_relation->free();
        m_relation.reset();
    }
    m_listRow = -1;
    ClearInPlaceMark();
    if (m_data.isValid())
        m_data.close();
    m_data = Data4();
    m_index = Index4();
    m_layout = 0;
    return 1;
}

int CPointTable::OpenIndex(int select)
{
    if (!m_data.isValid())
        return 0;
    if (m_index.open(m_data) != r4success && m_index.create(m_data, kPointTags) != r4success)
        return 0;
    if (select == 1) {
        m_nameTag.init(m_data, kNameTag);
        m_data.select(m_nameTag);
    }
    return 1;
}

int CPointTable::BindFields()
{
    if (!m_data.isValid())
        return 0;
    struct Binding {
        Field4* field;
        const char* name;
    };
    const Binding required[] = {
        { &m_name, "NAME" },
        { &m_desc, "DESC" },
        { &m_code, "CODE" },
        { &m_state, "STATE" },
        { &m_pntRef, "PNTREF" },
        { &m_pntGeo, "PNTGEO" },
        { &m_dtmAttrib, "DTMATTRIB" },
        { &m_timeStamp, "TIMESTAMP" },
        { &m_role, "ROLE" },
        { &m_id, "ID" },
        { &m_survOrder, "SURVORDER" },
        { &m_pntSurv, "PNTSURV" },
        { &m_zoneNumber, "ZONENUMBER" },
        { &m_survHOrder, "SURVHORD" },
        { &m_survVOrder, "SURVVORD" },
        { &m_north, "NORTH" },
        { &m_east, "EAST" },
        { &m_elevation, "ELEVATION" },
        { &m_note, "NOTE" },
    };
    const Binding gnss[] = {
        { &m_lat, "LAT" },
        { &m_lon, "LON" },
        { &m_hgt, "HGT" },
        { &m_latStdDev, "LATSTDDEV" },
        { &m_lonStdDev, "LONSTDDEV" },
        { &m_hgtStdDev, "HGTSTDDEV" },
    };
    int requiredSum = 0;
    for (const Binding& b : required)
        requiredSum += b.field->init(m_data, b.name);
    int gnssSum = 0;
    for (const Binding& b : gnss)
        gnssSum += b.field->init(m_data, b.name);
    int layout = 0;
    if (requiredSum == 0)
        layout = gnssSum == 0 ? 2 : 1;
    if (m_nameTag.init(m_data, kNameTag) == r4success)
        m_nameTag.unique(r4unique);
    return layout;
}

bool CPointTable::IsNoDesc(const CString& text)
{
    // Looked up once per table: every record read and written asks.
    if (m_noDesc.IsEmpty()) {
        m_noDesc = LoadStr(22087, "No Desc");
        m_noDescBracketed = LoadStr(22088, "<No Desc>");
    }
    return text == m_noDesc || text == m_noDescBracketed;
}

int CPointTable::CheckUnique()
{
    if (!m_data.isValid())
        return e4closed;
    return m_data.check();
}

int CPointTable::CloseIndex()
{
    if (!m_data.isValid())
        return 0;
    m_listRow = -1;
    m_index.close();
    return 1;
}

int CPointTable::RestoreIndex(int select)
{
    if (!OpenIndex(select))
        return 0;
    if (m_nameTag.init(m_data, kNameTag) == r4success)
        m_nameTag.unique(r4unique);
    return 1;
}

CString CPointTable::FormatName(const char* id)
{
    CString text;
    text.Format("%*s", GetNameWidth(), id != nullptr ? id : "");
    return text;
}

int CPointTable::GetNameWidth() const
{
    return m_name.isValid() ? static_cast<int>(m_name.len()) : 32;
}

int CPointTable::GetStakeOrderLimit() const
{
    constexpr int kWidest = 9999999;
    if (!m_survVOrder.isValid())
        return kWidest;
    int limit = 0;
    for (size_t i = 0; i < m_survVOrder.len() && limit < kWidest; ++i)
        limit = limit * 10 + 9;
    return limit < kWidest ? limit : kWidest;
}

bool CPointTable::FitsStakeOrder(const CCgPoint* point) const
{
    if (point == nullptr || !point->HasSurveyVerticalOrder() || !m_survVOrder.isValid())
        return true;
    const CString& text = point->GetSurveyVerticalOrder();
    if (static_cast<size_t>(text.GetLength()) <= m_survVOrder.len())
        return true;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return true;
    return false;
}

int CPointTable::FillRecord(CCgPoint* point)
{
    if (point == nullptr || !m_data.isValid())
        return 0;
    // A stake order cut to the field would read back as another order.
    if (!FitsStakeOrder(point))
        return 0;
    m_data.blank();
    // "No Desc" stands for no description: stored as blanks, and the point
    // keeps an empty (present) text.
    if (point->HasDesc() && IsNoDesc(point->GetDesc()))
        point->SetDesc(CString());
    if (point->HasCode() && IsNoDesc(point->GetCode()))
        point->SetCode(CString());
    if (point->HasName())
        PutText(m_name, FormatName(point->GetName()));
    if (point->HasDesc())
        PutText(m_desc, point->GetDesc());
    if (point->HasCode())
        PutText(m_code, point->GetCode());
    if (point->HasState())
        PutLong(m_state, point->GetState());
    if (point->HasPntRef())
        PutText(m_pntRef, point->GetPntRef());
    if (point->HasPointGeometry())
        PutLong(m_pntGeo, point->GetPointGeometry());
    if (point->HasDTMAttribute())
        PutLong(m_dtmAttrib, point->GetDTMAttribute());
    if (point->HasTimeStamp())
        PutText(m_timeStamp, point->GetTimeStamp());
    if (point->HasRole())
        PutLong(m_role, point->GetRole());
    if (point->HasOID())
        PutText(m_id, point->GetOID());
    if (point->HasSurveyOrder())
        PutText(m_survOrder, point->GetSurveyOrder());
    if (point->HasPntSurv())
        PutLong(m_pntSurv, point->GetPntSurv());
    if (point->HasZoneNumber())
        PutLong(m_zoneNumber, point->GetZoneNumber());
    if (point->HasSurveyHorizontalOrder())
        PutText(m_survHOrder, point->GetSurveyHorizontalOrder());
    if (point->HasSurveyVerticalOrder())
        PutText(m_survVOrder, point->GetSurveyVerticalOrder());
    if (point->HasNorthing())
        PutDouble(m_north, point->GetY());
    if (point->HasEasting())
        PutDouble(m_east, point->GetX());
    if (point->HasElevation())
        PutDouble(m_elevation, point->GetZ());
    if (m_layout == 2 && point->HasGnssData()) {
        PutDouble(m_lat, point->GetLatitude());
        PutDouble(m_lon, point->GetLongitude());
        PutDouble(m_hgt, point->GetHeight());
        PutDouble(m_latStdDev, point->GetLatitudeStdDev());
        PutDouble(m_lonStdDev, point->GetLongitudeStdDev());
        PutDouble(m_hgtStdDev, point->GetHeightStdDev());
    }
    if (point->HasNote())
        PutText(m_note, point->GetNote());
    return 1;
}

CString CPointTable::CurrentId()
{
    if (!m_data.isValid() || !m_name.isValid())
        return CString();
    // Straight from the field's bytes: the ID stands right-aligned in
    // blanks, and a walk reads many of them.
    const Field4& field = m_name;
    return StoredId(field.ptr(), field.len());
}

long CPointTable::RecordNumberCount() const
{
    return m_data.isValid() ? m_data.recCount() : 0;
}

CString CPointTable::IdOfRecord(long rec, bool* deleted) const
{
    if (deleted != nullptr)
        *deleted = true;
    if (!m_data.isValid() || !m_name.isValid() || rec < 1 || rec > m_data.recCount())
        return CString();
    if (deleted != nullptr)
        *deleted = m_data.deletedAt(rec);
    return StoredId(m_name.ptrIn(rec), m_name.len());
}

namespace {

// A field's text read as the table's reader reads it (ParseDbfNumber), a
// finite number; `whole` asks for one without a fraction.
bool ReadsAsNumber(const CString& text, bool whole = false)
{
    double value = 0.0;
    if (!ParseDbfNumber(text.c_str(), static_cast<size_t>(text.GetLength()), value) || !std::isfinite(value))
        return false;
    return !whole || value == std::trunc(value);
}

} // namespace

bool CPointTable::HoldsWhole(const cogo_point_rec& point)
{
    auto field = [](const char* name) -> const FIELD4INFO& {
        const FIELD4INFO* f = kPointFields;
        while (f->name != nullptr && std::strcmp(f->name, name) != 0)
            ++f;
        return *f;
    };
    auto fitsText = [&field](const char* text, size_t size, const char* name) {
        return strnlen(text, size) <= static_cast<size_t>(field(name).len);
    };
    auto fitsNumber = [&field](double value, const char* name) {
        // Only the no-value mark is no value here: a number beyond the range
        // cogo_is_valid takes (1e9, -123456789.5) is still the point's.
        if (std::isnan(value) || value == cogo_no_value)
            return true;
        const FIELD4INFO& f = field(name);
        return FixedTextLength(value, f.dec) <= static_cast<size_t>(f.len);
    };
    return fitsText(point.code, sizeof point.code, "CODE") && fitsText(point.note, sizeof point.note, "NOTE")
        && fitsNumber(point.north, "NORTH") && fitsNumber(point.east, "EAST")
        && fitsNumber(point.elevation, "ELEVATION");
}

CString CPointTable::RecordProblem()
{
    if (!m_data.isValid() || !m_name.isValid())
        return CString();
    CString name = FieldText(m_name);
    name.TrimLeft(' ');
    constexpr int kIdLimit = static_cast<int>(sizeof(cogo_point_rec::id)) - 1;
    if (name.GetLength() > kIdLimit)
        return "the point ID is longer than 32 characters";
    // A blank field is no value; anything else the reader would not take
    // as a number would load as 0.
    auto number = [](const Field4& field) {
        const CString text = FieldText(field);
        return !field.isValid() || text.IsEmpty() || ReadsAsNumber(text);
    };
    if (!number(m_north) || !number(m_east))
        return "a coordinate is no number";
    if (!number(m_elevation))
        return "the elevation is no number";
    if (m_layout == 2 && !FieldText(m_lat).IsEmpty()) {
        for (const Field4* field : { &m_lat, &m_lon, &m_hgt, &m_latStdDev, &m_lonStdDev, &m_hgtStdDev })
            if (!number(*field))
                return "the GNSS position is no number";
    }
    auto wholeIn = [](const Field4& field, long low, long high) {
        if (!field.isValid() || FieldText(field).IsEmpty())
            return true;
        if (!ReadsAsNumber(FieldText(field), true))
            return false;
        const long value = GetLongOf(field);
        return value >= low && value <= high;
    };
    if (!wholeIn(m_role, 0, 7))
        return "the role is not one of 1 to 7";
    if (!wholeIn(m_pntSurv, 0, 3))
        return "the survey type is not one of 0 to 3";
    return CString();
}

int CPointTable::ReadRecord(CCgPoint* point)
{
    if (point == nullptr || !m_data.isValid() || !m_name.isValid())
        return 0;
    CString name = FieldText(m_name);
    if (name.GetLength() < static_cast<int>(m_name.len())) {
        // Stored left-aligned (as other programs may write it): the record is
        // put right, and reaches the file when the engine next commits it.
        // The open puts every such ID right at once; what is left here is a
        // table open read-only, which is never written.
        CString aligned = FormatName(name);
        const Field4& stored = m_name; // reading through a const field marks nothing changed
        if (!m_data.readOnly() && std::memcmp(stored.ptr(), aligned.c_str(), stored.len()) != 0)
            PutText(m_name, aligned);
        point->SetName(name);
    } else {
        name.TrimLeft(' ');
        point->SetName(name);
    }

    CString desc = FieldText(m_desc);
    point->SetDesc(IsNoDesc(desc) ? CString() : desc);
    CString code = FieldText(m_code);
    point->SetCode(IsNoDesc(code) ? CString() : code);

    point->SetPntRef(FieldText(m_pntRef));
    CString timeStamp = FieldText(m_timeStamp);
    if (!timeStamp.IsEmpty())
        point->SetTimeStamp(timeStamp);
    point->SetOID(FieldText(m_id));
    point->SetSurveyOrder(FieldText(m_survOrder));
    point->SetSurveyHorizontalOrder(FieldText(m_survHOrder));
    point->SetSurveyVerticalOrder(FieldText(m_survVOrder));
    point->SetNote(FieldText(m_note));

    point->SetState(static_cast<int>(GetLongOf(m_state)));
    long geometry = GetLongOf(m_pntGeo);
    point->SetPointGeometry(geometry == 0 ? 1 : static_cast<int>(geometry));
    long dtm = GetLongOf(m_dtmAttrib);
    if (dtm != 0)
        point->SetDTMAttribute(static_cast<int>(dtm));
    long role = GetLongOf(m_role);
    if (role != 0)
        point->SetRole(static_cast<int>(role));
    long survey = GetLongOf(m_pntSurv);
    if (survey != 0)
        point->SetPntSurv(static_cast<int>(survey));
    point->SetZoneNumber(static_cast<int>(GetLongOf(m_zoneNumber)));

    point->SetY(GetDoubleOf(m_north));
    point->SetX(GetDoubleOf(m_east));
    point->SetZ(FieldText(m_elevation).IsEmpty() ? cogo_no_value : GetDoubleOf(m_elevation));

    if (m_layout == 2 && !FieldText(m_lat).IsEmpty()) {
        point->SetGnssData(GetDoubleOf(m_lat), GetDoubleOf(m_lon), GetDoubleOf(m_hgt),
            GetDoubleOf(m_latStdDev), GetDoubleOf(m_lonStdDev), GetDoubleOf(m_hgtStdDev));
    }
    return 1;
}

int CPointTable::Append(CCgPoint* point)
{
    m_writeProblem.Empty();
    if (point == nullptr || !m_data.isValid())
        return 0;
    m_listRow = -1;
    if (!FitsStakeOrder(point) || m_data.appendStart() != r4success)
        return 0;
    FillRecord(point);
    const int appended = m_data.append();
    if (appended == r4success)
        return 1;
    return Refused(appended);
}

int CPointTable::Refused(int code)
{
    if (code < 0 && m_cb != nullptr)
        m_writeProblem = EngineReason(*m_cb, m_data.fileName());
    // What the file could not be rid of again stands (the engine said why
    // it failed): the change is the table's, and counts as done.
    if (m_data.failureStands())
        return 1;
    // The record's pending changes are dropped: what the file holds stands.
    m_data.refreshRecord();
    return 0;
}

void CPointTable::SetFollowing(bool following)
{
    if (m_data.isValid())
        m_data.setFollowing(following);
}

int CPointTable::Write(CCgPoint* point)
{
    m_writeProblem.Empty();
    // The mark goes to the disk before the first record changed in place:
    // a crash after the change and before its raw record is then seen by
    // the next open. A processing run keeps its own mark.
    if (m_data.isValid() && !m_data.readOnly() && !m_processing && GetMark() == 0) {
        if (SetMark(kMarkChangedInPlace) != 1)
            return 0;
        m_markedInPlace = true;
    }
    if (!FillRecord(point))
        return 0;
    return Flush();
}

void CPointTable::ClearInPlaceMark()
{
    // Closed in step: every change made in place has its raw record (or
    // was put back). A mark the open found stays for the open to settle.
    if (m_markedInPlace && !m_data.readOnly() && GetMark() == kMarkChangedInPlace)
        SetMark(0);
    m_markedInPlace = false;
}

void CPointTable::BeginProcessing(int mode)
{
    m_processing = true;
    SetMark(kMarkProcessing | static_cast<uint32_t>(mode) << 24);
}

void CPointTable::EndProcessing()
{
    // The table holds what the raw file gives: no change is pending.
    if (GetMark() != 0)
        SetMark(0);
    m_processing = false;
}

uint32_t CPointTable::GetMark() const
{
    return m_data.isValid() ? m_data.mark() : 0;
}

int CPointTable::SetMark(uint32_t mark)
{
    m_writeProblem.Empty();
    if (!m_data.isValid())
        return 0;
    const int set = m_data.setMark(mark);
    if (set == r4success)
        return 1;
    if (m_cb != nullptr)
        m_writeProblem = EngineReason(*m_cb, m_data.fileName());
    return 0;
}

int CPointTable::Flush()
{
    m_writeProblem.Empty();
    if (!m_data.isValid())
        return 0;
    const int flushed = m_data.flush();
    if (flushed == r4success)
        return 1;
    return Refused(flushed);
}

void CPointTable::BeginBatch()
{
    if (m_data.isValid())
        m_data.beginBatch();
}

int CPointTable::EndBatch()
{
    if (!m_data.isValid())
        return 0;
    m_writeProblem.Empty();
    const int ended = m_data.endBatch();
    if (ended == r4success)
        return 1;
    return Refused(ended);
}

int CPointTable::DeleteCurrent()
{
    if (!m_data.isValid())
        return 0;
    m_listRow = -1;
    m_data.lock(m_data.recNo());
    m_data.deleteRec();
    return m_data.deleted() ? 1 : 0;
}

int CPointTable::Seek(const char* id)
{
    if (!m_data.isValid() || id == nullptr)
        return 0;
    m_listRow = -1;
    // The key is the ID right-aligned in the field, as FormatName puts it,
    // made here without formatting: a look-up by ID is one seek.
    const size_t width = static_cast<size_t>(GetNameWidth());
    const size_t length = std::strlen(id);
    char key[256];
    if (length > width || width > sizeof key)
        return m_data.seek(FormatName(id)) == r4success ? 1 : 0;
    std::memset(key, ' ', width - length);
    std::memcpy(key + (width - length), id, length);
    return m_data.seek(key, static_cast<int>(width)) == r4success ? 1 : 0;
}

int CPointTable::GoTop()
{
    if (!m_data.isValid())
        return 0;
    m_listRow = -1;
    return m_data.top() == r4success ? 1 : 0;
}

int CPointTable::Next()
{
    if (!m_data.isValid())
        return 0;
    m_listRow = -1;
    return m_data.skip(1) == r4success ? 1 : 0;
}

int CPointTable::Previous()
{
    if (!m_data.isValid())
        return 0;
    m_listRow = -1;
    return m_data.skip(-1) == r4success ? 1 : 0;
}

int CPointTable::CountRecords()
{
    int count = 0;
    for (int found = GoTop(); found == 1; found = Next())
        ++count;
    return count;
}

int CPointTable::OpenList()
{
    if (!m_data.isValid())
        return 0;
    m_relation = std::make_unique<Relate4>();
    if (m_relation->init(m_data) != r4success) {
        m_relation.reset();
        return 0;
    }
    m_data.select(m_nameTag);
    ListTop(); // an empty table makes an empty list
    return 1;
}

int CPointTable::ListTop()
{
    if (!m_relation || !m_relation->isValid())
        return 0;
    int rc = m_relation->top();
    m_listRow = 1;
    return rc == r4success ? 1 : 0;
}

int CPointTable::GoToRow(int row)
{
    if (!m_relation || !m_relation->isValid())
        return 0;
    if (m_listRow < 1)
        ListTop();
    if (m_relation->skip(row - m_listRow) != r4success)
        return 0;
    m_listRow = row;
    return 1;
}

int CPointTable::GetColumnCount()
{
    // The fields of the relation's tables, less one for each table after
    // the first; one table here.
    Data4 data = m_relation && m_relation->isValid() ? m_relation->data() : m_data;
    return data.numFields();
}

Field4* CPointTable::FieldOfColumn(int column)
{
    Data4 data = m_relation && m_relation->isValid() ? m_relation->data() : m_data;
    if (column < 1 || column > data.numFields())
        return nullptr;
    m_column.init(data, column);
    return m_column.isValid() ? &m_column : nullptr;
}

CString CPointTable::GetColumnName(int column, CString* alias)
{
    Field4* field = FieldOfColumn(column);
    if (field == nullptr)
        return CString();
    if (alias != nullptr)
        *alias = field->data().alias();
    return CString(field->name());
}

CString CPointTable::GetColumnText(int column)
{
    const Field4* field = FieldOfColumn(column);
    if (field == nullptr)
        return CString();
    CString text(field->ptr(), static_cast<int>(field->len()));
    text.Trim(' ');
    return text;
}

int CPointTable::SetSortColumn(int column)
{
    if (!m_relation || !m_relation->isValid())
        return 0;
    int rc = r4success;
    m_relation->querySet(nullptr);
    if (column == 1) {
        m_relation->sortSet(nullptr);
    } else {
        int k = column < 0 ? -column : column;
        CString alias;
        CString name = GetColumnName(k, &alias);
        CString expression;
        expression.Format("%s(%s->%s)", column > 1 ? "ASCEND" : "DESCEND", alias.c_str(), name.c_str());
        rc = m_relation->sortSet(expression);
    }
    ListTop();
    return rc == r4success ? 1 : 0;
}

CString CPointTable::FormatCellText(const char* fieldName, const CString& raw)
{
    CString field(fieldName != nullptr ? fieldName : "");
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    if (units == nullptr)
        return raw;
    if (field == "NORTH" || field == "EAST" || field == "HGT" || field == "LATSTDDEV" || field == "LONSTDDEV"
        || field == "HGTSTDDEV")
        return units->FormatDistance(CUnitsSettings::ParseLeadingNumber(raw), 0, 0, 0, -1);
    if (field == "ELEVATION") {
        double value = raw.IsEmpty() ? cogo_no_value : CUnitsSettings::ParseLeadingNumber(raw);
        return units->FormatDistance(value, 0, 0, 0, -1);
    }
    if (field == "LAT")
        return units->FormatAngle(CUnitsSettings::ParseLeadingNumber(raw), 0, 6, 9, -1);
    if (field == "LON")
        return units->FormatAngle(CUnitsSettings::ParseLeadingNumber(raw), 0, 6, 10, -1);
    if (field == "STATE")
        return CString(GetStateTypeName(std::atoi(raw)));
    if (field == "PNTGEO")
        return CString(GetPointGeometryTypeName(std::atoi(raw)));
    if (field == "DTMATTRIB")
        return app->GetDtmAttributeName(std::atoi(raw));
    if (field == "ROLE")
        return app->GetPointRoleName(std::atoi(raw));
    if (field == "TIMESTAMP") {
        CString text(raw);
        text.Replace('T', ' ');
        return text;
    }
    return raw;
}
