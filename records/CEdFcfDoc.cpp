/*
 * Fills the COGO library's code list from a file and keeps sorted text lists of the codes beside
 * it. Opening a file loads the records, builds and sorts the lists from them, and only then puts
 * the no-code record at the head of the code list and "No Desc" at the front of the text lists.
 * The text lists hold copies, never pointers, while figures and m_noCode point at the records
 * themselves. A step that frees records therefore has to reset m_noCode and have the figures
 * linked again.
 */
#include "records/CEdFcfDoc.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_values.h"
#include "model/CAutomapLibrary.h"
#include "platform/scene/Scene.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kCodeCapacity = 32;

// Cuts the text to capacity - 1 characters and always ends it with a zero; a null text clears the
// field. The "%s" keeps percent signs in a code from being read as a format.
void CopyFcfText(char* field, size_t capacity, const char* text)
{
    std::snprintf(field, capacity, "%s", text != nullptr ? text : "");
}

// The text before the first blank.
std::string FirstWord(const CString& entry)
{
    const std::string& text = entry.str();
    return text.substr(0, text.find(' '));
}

// Sorts by way of a vector, since std::stable_sort needs iterators. Stability matters: entries
// that compare equal, such as two codes with the same leading number, keep their earlier order.
void SortArray(CStringArray& list, int (*compare)(const CString&, const CString&))
{
    std::vector<CString> items;
    for (int i = 0; i < list.GetSize(); ++i)
        items.push_back(list[i]);
    std::stable_sort(items.begin(), items.end(),
        [compare](const CString& a, const CString& b) { return compare(a, b) < 0; });
    for (int i = 0; i < list.GetSize(); ++i)
        list[i] = items[static_cast<size_t>(i)];
}

} // namespace

// ------------------------------------------------------------ free functions

const char* ReadCsvField(CString& out, const char* line, int width, int index)
{
    out.Empty();
    if (line == nullptr || index < 0)
        return out;
    // Steps over `index` commas: in "A,,C" index 1 stops at the second comma and gives an empty
    // field, index 2 gives "C".
    const char* p = line;
    for (int comma = 0; comma < index; ++comma) {
        p = std::strchr(p, ',');
        if (p == nullptr)
            return out; // the line has no such field: it reads as empty
        ++p;
    }
    std::string text;
    for (; *p != '\0' && *p != ','; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        // The byte is compared unsigned; as a signed char, one from 0x80 up would be negative and
        // end the field here. A tab (9) ends the field too.
        if (c <= 10)
            break; // a line end
        text += *p;
    }
    // The cut comes before trimming, so leading blanks and a quote count towards the width: "
    // OAK" at width 4 becomes "OA". A negative width means no limit.
    if (width >= 0 && static_cast<int>(text.size()) > width)
        text.resize(static_cast<size_t>(width));
    out = CString(text.c_str());
    out.Trim(' ');
    if (!out.IsEmpty() && out[0] == '"') {
        // A lone quote reads as empty. Blanks that stood inside the quotes are trimmed by the
        // second call.
        out = out.GetLength() >= 2 ? out.Mid(1, out.GetLength() - 2) : CString();
        out.Trim(' ');
    }
    if (out == "(null)")
        out.Empty();
    return out;
}

// strtol stops at the first character that is no digit, so "12,Oak tree" counts as 12 and a text
// without a leading number as 0. Comparing rather than subtracting avoids overflow.
int CompareCodeNumbers(const CString& a, const CString& b)
{
    long left = std::strtol(FirstWord(a).c_str(), nullptr, 10);
    long right = std::strtol(FirstWord(b).c_str(), nullptr, 10);
    return left < right ? -1 : (left > right ? 1 : 0);
}

int CompareCodeNames(const CString& a, const CString& b)
{
    CString noDesc = LoadStr(22087, "No Desc");
    // The whole entry is compared, because FirstWord would cut "No Desc" to "No". Two such entries
    // must come out equal, or the sort would have no consistent order.
    bool leftNone = a == noDesc;
    bool rightNone = b == noDesc;
    if (leftNone || rightNone)
        return leftNone == rightNone ? 0 : (leftNone ? -1 : 1);
    return CString(FirstWord(a).c_str()).CompareNoCase(FirstWord(b).c_str());
}

CString TruncateCode(const CString& text)
{
    return text.GetLength() > kCodeCapacity ? text.Left(kCodeCapacity) : text;
}

// ------------------------------------------------------------ document

CEdFcfDoc::CEdFcfDoc()
    : m_ownLibrary(std::make_unique<CAutomapLibrary>())
{
    m_library = m_ownLibrary.get();
}

// An attached library must still exist at this point, because it is cleared here.
CEdFcfDoc::~CEdFcfDoc()
{
    RelinkFigures(nullptr);
    if (m_library != nullptr)
        m_library->Clear();
    cogo_fcf_free();
    // Figures must not keep pointers into the freed list.
    RelinkFigures(nullptr);
}

CString CEdFcfDoc::MakeListEntry(const char* text, const char* summary)
{
    CString entry(text != nullptr ? text : "");
    if (summary != nullptr && summary[0] != '\0') {
        entry += ",";
        entry += summary;
    }
    return entry;
}

BOOL CEdFcfDoc::OnNewDocument()
{
    cogo_fcf_free();
    // The old no-code record went with the freed list.
    m_noCode = nullptr;
    fcf_feature_rec* record = cogo_fcf_insert(nullptr, nullptr);
    if (record == nullptr)
        return TRUE;
    CopyFcfText(record->point_level, sizeof record->point_level, LoadStr(21807, "IDS"));
    CopyFcfText(record->symbol_level, sizeof record->symbol_level, LoadStr(21808, "POINTS"));
    CopyFcfText(record->symbol_font, sizeof record->symbol_font, LoadStr(21809, "STANDARD"));
    CopyFcfText(record->symbol_marker, sizeof record->symbol_marker, "+");
    CopyFcfText(record->line_level, sizeof record->line_level, LoadStr(21810, "LINES"));
    CopyFcfText(record->desc_level, sizeof record->desc_level, LoadStr(21811, "DESC"));
    CopyFcfText(record->desc_font, sizeof record->desc_font, LoadStr(21812, "STANDARD"));
    CopyFcfText(record->elev_level, sizeof record->elev_level, LoadStr(21813, "ELEVTXT"));
    RelinkFigures(nullptr);
    return TRUE;
}

BOOL CEdFcfDoc::OnOpenDocument(const char* path)
{
    m_path = path != nullptr ? path : "";
    CString upper = m_path;
    upper.MakeUpper();
    int count = 0;
    if (upper.Find(".FCF") >= 0) {
        m_automapMode = 0;
        m_noCode = nullptr; // the loader frees the whole list
        count = cogo_fcf_load(m_path);
        if (count < 0)
            count = -count; // memory ran out: the codes read so far stay
        m_nameCount = count;
        m_numberCount = count;
    } else {
        m_automapMode = 1;
        // The file keeps its real name: on a case-sensitive file system an
        // upper-cased name would be another file (and the saves would go
        // there).
        count = LoadAutomapCsv(m_path);
        if (count == -1)
            return FALSE;
        m_nameCount = count;
    }

    // The lists are built while the no-code record is not yet in the code list, so it adds no
    // entry of its own; its line is inserted by hand further down. From a ".FCF" file every record
    // enters both lists, even with an empty number or name.
    m_names.RemoveAll();
    m_numbers.RemoveAll();
    for (fcf_feature_rec* record = cogo_fcf_first(); record != nullptr; record = record->next) {
        if (m_automapMode == 0)
            m_numbers.Add(MakeListEntry(record->num, record->summary));
        m_names.Add(MakeListEntry(record->name, record->summary));
    }
    // The counts follow the lists (a line without a record cannot occur).
    m_nameCount = m_names.GetSize();
    if (m_automapMode == 0)
        m_numberCount = m_numbers.GetSize();
    else
        m_numberCount = 0;
    if (m_automapMode == 0)
        SortNumbers();
    SortNames();
    m_modified = FALSE;

    m_noCode = MakeNoCodeRecord();
    if (m_noCode != nullptr)
        cogo_fcf_insert(nullptr, m_noCode);
    // Inserted after sorting, and counted: an automap file with 3 codes ends with a name count of
    // 4 and a number count of 0, a ".FCF" file with 3 codes with 4 and 4.
    CString noDesc = LoadStr(22087, "No Desc");
    if (m_automapMode == 0) {
        m_numbers.InsertAt(0, noDesc);
        ++m_numberCount;
    }
    m_names.InsertAt(0, noDesc);
    ++m_nameCount;
    RelinkFigures(nullptr);
    return TRUE;
}

BOOL CEdFcfDoc::OnSaveDocument(const char* path)
{
    CString upper = path != nullptr ? path : "";
    upper.MakeUpper();
    if (upper.Find(".FCF") < 0)
        return FALSE;
    // The file is written under the name it was given; a reader finds it
    // whatever its case.
    if (cogo_fcf_save(path) == 0)
        return FALSE;
    // Cleared only after a successful write, so a failed save leaves the document marked as
    // modified.
    m_modified = FALSE;
    return TRUE;
}

// calloc leaves every field not set here zero or empty, the name and number included; "No Desc" is
// only the summary.
fcf_feature_rec* CEdFcfDoc::MakeNoCodeRecord()
{
    auto* record = static_cast<fcf_feature_rec*>(std::calloc(1, sizeof(fcf_feature_rec)));
    if (record == nullptr)
        return nullptr;
    // Without an application the record gets the desktop size and color 0.
    CKestrelwickApp* app = GetApp();
    // Smaller on the desktop's large map than on a hand-held screen.
    const float size = app == nullptr || app->IsDesktopLayout() ? 0.2f : 0.5f;
    const int foreground = app != nullptr ? app->GetForegroundColor() : 0;
    CopyFcfText(record->summary, sizeof record->summary, LoadStr(22087, "No Desc"));
    record->point_size = 1.0f;
    record->symbol_size = size;
    record->symbol_color = static_cast<int16_t>(foreground);
    record->line_status = 'N';
    record->desc_size = 1.0f;
    record->in_use = 1;
    record->no_dtm = 0;
    record->display_switch[0] = 1;
    record->display_switch[1] = 1;
    record->zone_number = 0;

    // Points without a code are drawn with this style.
    const SceneKey key = scene_open_segment("?style library/featurecodes/nocode");
    // The scene calls style the open segment, so they must stay between opening and closing it. If
    // it does not open, the record is still returned, with a style key of 0.
    if (key != kSceneNoKey) {
        record->style_key = key;
        scene_set_marker_symbol("+");
        scene_set_marker_size(size);
        scene_set_text_alignment("**|");
        if (app != nullptr && app->GetMonoDisplay() == 1) {
            scene_set_color_by_index("edges,lines,faces,markers", foreground);
        } else {
            scene_set_color_by_index("edges,lines", foreground);
            scene_set_color_by_index("faces", 127);
            scene_set_color_by_index("markers", foreground);
        }
        scene_close_segment();
    }
    return record;
}

fcf_feature_rec* CEdFcfDoc::GetFirstCode()
{
    return cogo_fcf_first();
}

fcf_feature_rec* CEdFcfDoc::InsertCode(fcf_feature_rec* after)
{
    fcf_feature_rec* record = cogo_fcf_insert(after, nullptr);
    // Out of memory gives `after` back: no record was made.
    if (record == nullptr || record == after)
        return nullptr;
    m_modified = TRUE;
    return record;
}

// Inserting after the first record keeps the no-code record at the head. In ".FCF" mode an integer
// code such as "101" becomes a number; in automap mode the same text becomes a name.
fcf_feature_rec* CEdFcfDoc::AddCode(const CString& code)
{
    fcf_feature_rec* record = InsertCode(GetFirstCode());
    if (record == nullptr)
        return nullptr;
    record->line_status = 'n';
    record->no_dtm = 0;
    record->in_use = 0;
    CopyFcfText(record->line_level, sizeof record->line_level, code);
    if (!cogo_is_integer_text(code) || m_automapMode != 0) {
        CopyFcfText(record->name, sizeof record->name, code);
        // The entry is made from the record's field, not from `code`, so the list shows the text
        // as it was stored, cut if it was too long.
        m_names.Add(MakeListEntry(record->name, record->summary));
        ++m_nameCount;
        SortNames();
    } else {
        CopyFcfText(record->num, sizeof record->num, code);
        m_numbers.Add(MakeListEntry(record->num, record->summary));
        ++m_numberCount;
        SortNumbers();
    }
    return record;
}

// The last remaining record is never removed. The figures are relinked while the record still
// exists, so that the database can tell which one is going.
int CEdFcfDoc::DeleteCode(fcf_feature_rec* record)
{
    if (record == nullptr || cogo_fcf_count() < 2)
        return 0;
    // No figure may keep a pointer to the record once it is freed.
    RelinkFigures(record);
    fcf_feature_rec* neighbour = cogo_fcf_remove(record);
    if (neighbour == nullptr)
        return 0;
    // Only the address is compared; the record itself is already freed.
    if (record == m_noCode)
        m_noCode = nullptr;
    m_modified = TRUE;
    return 1;
}

int CEdFcfDoc::LoadAutomapCsv(const char* path)
{
    m_library->SetPath(path != nullptr ? path : "");
    // The library reads the file: it frees the list, keeps the header and
    // makes one record and one entry per line, in file order.
    m_noCode = nullptr;
    int count = m_library->Load(path);
    // Only -1 is a failure; a file with no codes returns 0 and counts as opened.
    if (count == -1)
        return -1;
    for (fcf_feature_rec* record = cogo_fcf_first(); record != nullptr; record = record->next) {
        record->point_segment_key = 0;
        record->figure_segment_key = 0;
        record->in_use = 0;
        // FilterCode returns a separate string, so the copy does not read from the field it is
        // writing.
        CopyFcfText(record->name, sizeof record->name, FilterCode(record->name));
    }
    return count;
}

void CEdFcfDoc::SortNames()
{
    SortArray(m_names, CompareCodeNames);
}

// "No Desc" counts as 0 here. Standing first before the sort, it stays ahead of the other entries
// that are 0 or more.
void CEdFcfDoc::SortNumbers()
{
    SortArray(m_numbers, CompareCodeNumbers);
}

// Does nothing without an application or a figure database. A null argument means that no single
// record is about to go.
void CEdFcfDoc::RelinkFigures(const fcf_feature_rec* goingAway)
{
    CKestrelwickApp* app = GetApp();
    CFigureDatabase* figures = app != nullptr ? app->GetFigureDatabase() : nullptr;
    if (figures != nullptr)
        figures->RelinkFeatureCodes(goingAway);
}
