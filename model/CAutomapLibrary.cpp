#include "model/CAutomapLibrary.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "mapview/dp_geometry.h"
#include "model/LandXmlEnums.h"
#include "platform/base/FileIo.h"
#include "platform/base/NumberText.h"
#include "platform/base/PathUtil.h"
#include "platform/scene/Scene.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "shell/TopoToolbar1.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace {

constexpr uint32_t kTypeAutomapEntry = 64;
// Lines are read in pieces of this size and joined again.
constexpr int kLineBufferSize = 500;
// The point size of a code whose line gives none: smaller on the desktop's
// large map than on a hand-held screen.
float DefaultPointSize()
{
    CKestrelwickApp* app = GetApp();
    return app == nullptr || app->IsDesktopLayout() ? 0.2f : 0.5f;
}

// An optional sign and the leading decimal digits; 0 without digits.
int LeadingInt(const CString& text)
{
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

float LeadingFloat(const CString& text)
{
    return static_cast<float>(std::strtod(text, nullptr));
}

void CopyField(char* field, size_t capacity, const char* text)
{
    std::snprintf(field, capacity, "%s", text);
}

// Text the editor puts into a line: a comma or a double quote would shift
// or swallow the columns after it.
CString LineSafe(const CString& text)
{
    CString safe = text;
    safe.Replace(',', ' ');
    safe.Replace('"', ' ');
    return safe;
}

// Fills a new feature record's style fields from its automap line.
void ReadStyle(fcf_feature_rec* record, const char* line)
{
    bool present = false;
    CopyField(record->name, sizeof record->name, CAutomapLibrary::ReadColumn(line, 1, 64));
    CString summary = CAutomapLibrary::ReadColumn(line, 2, 18, &present);
    CopyField(record->summary, sizeof record->summary, summary);
    CString connect = CAutomapLibrary::ReadColumn(line, 12, 99, &present);
    bool joined = present && LeadingInt(connect) == 1;
    record->line_status = joined ? 'y' : 'n';
    CString layer = CAutomapLibrary::ReadColumn(line, 13, 18, &present);
    CopyField(
        record->line_level, sizeof record->line_level, present && !layer.IsEmpty() ? layer.c_str() : "0");
    CString lineColour = CAutomapLibrary::ReadColumn(line, 15, 4, &present);
    record->line_color = static_cast<int16_t>(present && !lineColour.IsEmpty() ? LeadingInt(lineColour) : 0);
    record->feature_flag = 0;
    if (joined) {
        CString curve = CAutomapLibrary::ReadColumn(line, 17, 99, &present);
        record->feature_flag = static_cast<int16_t>(LeadingInt(curve) == 1 ? 0 : 1);
    }
    CString symbol = CAutomapLibrary::ReadColumn(line, 21, 4, &present);
    record->symbol_weight = static_cast<int16_t>(present && !symbol.IsEmpty() ? LeadingInt(symbol) : 2);
    CString size = CAutomapLibrary::ReadColumn(line, 22, 4, &present);
    record->symbol_size = present && !size.IsEmpty() ? LeadingFloat(size) : DefaultPointSize();
    CString colour = CAutomapLibrary::ReadColumn(line, 23, 4, &present);
    record->symbol_color = static_cast<int16_t>(present && !colour.IsEmpty() ? LeadingInt(colour) : 0);
    CString noDtm = CAutomapLibrary::ReadColumn(line, 24, 4, &present);
    record->no_dtm = present && !noDtm.IsEmpty() ? LeadingInt(noDtm) : 0;
    CString zone = CAutomapLibrary::ReadColumn(line, 32, 4, &present);
    record->zone_number = present && !zone.IsEmpty() ? LeadingInt(zone) : 0;
}

} // namespace

// ------------------------------------------------------------ entry

CAutomapEntry::CAutomapEntry()
{
    SetTypeId(kTypeAutomapEntry);
    SetFlags(GetFlags() | 0x800 | 0x20);
}

void CAutomapEntry::Unload()
{
    if (GetSegmentKey() != 0) {
        dp_delete_by_key(GetSegmentKey());
        if (m_record != nullptr && m_record->style_key == GetSegmentKey())
            m_record->style_key = 0;
        SetSegmentKey(0);
        ToggleDisplayed();
    }
    ToggleLoaded();
}

CString CAutomapEntry::GetCode() const
{
    return m_record != nullptr ? CString(m_record->name) : m_code;
}

void CAutomapEntry::SetCsvLine(const CString& line)
{
    m_csvLine = line;
    while (!m_csvLine.IsEmpty() && m_csvLine[m_csvLine.GetLength() - 1] == '\n')
        m_csvLine = m_csvLine.Left(m_csvLine.GetLength() - 1);
    int columns = 1;
    for (int i = 0; i < m_csvLine.GetLength(); ++i)
        if (m_csvLine[i] == ',')
            ++columns;
    for (; columns < kColumnCount; ++columns)
        m_csvLine += ",";
}

void CAutomapEntry::SetColumn(int column, const CString& text)
{
    if (column < 1)
        return;
    const std::string line = m_csvLine.str();
    size_t start = 0;
    for (int comma = 1; comma < column; ++comma) {
        size_t found = line.find(',', start);
        if (found == std::string::npos)
            return; // the line has no such column
        start = found + 1;
    }
    size_t end = line.find(',', start);
    std::string rebuilt = line.substr(0, start) + text.str();
    if (end != std::string::npos)
        rebuilt += line.substr(end);
    m_csvLine = CString(rebuilt.c_str());
}

void CAutomapEntry::SetColumnInt(int column, int value)
{
    CString text;
    text.Format("%d", value);
    SetColumn(column, text);
}

void CAutomapEntry::SetColumnFloat(int column, float value)
{
    CString text;
    text = FixedText(static_cast<double>(value), 6).c_str();
    SetColumn(column, text);
}

void CAutomapEntry::ApplyFeatureCode()
{
    if (m_record == nullptr)
        return;
    SetColumnFloat(22, m_record->symbol_size);
    SetColumnInt(21, m_record->symbol_weight);
    SetColumnInt(23, m_record->symbol_color);
    SetColumnInt(15, m_record->line_color);
    SetColumnInt(12, m_record->line_status == 'y' || m_record->line_status == 'Y' ? 1 : 0);
    SetColumn(13, m_record->line_level);
    SetColumnInt(24, m_record->no_dtm);
}

void CAutomapEntry::CreateStyleSegment(const CString& code)
{
    if (m_record == nullptr)
        return;
    // Segment names take no slashes, and "=" and quotes would end an option.
    std::string name = code.str();
    for (char& ch : name) {
        if (ch == '/' || ch == '\'')
            ch = '-';
        else if (ch == '=' || ch == '"')
            ch = '+';
    }
    // A code that is blank after trimming names no segment: the scene would
    // make a new anonymous one for it at every load of the library. Its
    // points draw with the map's own style (not with the style key the
    // record may have copied from the entry before it).
    const bool blank = std::all_of(
        name.begin(), name.end(), [](char ch) { return std::isspace(static_cast<unsigned char>(ch)) != 0; });
    if (blank)
        m_record->style_key = 0;
    if (!blank && scene_open_segment("?style library/featurecodes") != kSceneNoKey) {
        const SceneKey key = scene_open_segment(name.c_str());
        if (key != kSceneNoKey) {
            m_record->style_key = key;
            SetSegmentKey(key);
            scene_set_text_alignment("**|");
            scene_close_segment();
        }
        scene_close_segment();
    }
    SetPointSymbol(m_record->symbol_weight);
    SetPointSize(m_record->symbol_size);
    SetPointColour(m_record->symbol_color);
    SetLineColour(m_record->line_color);
}

const char* CAutomapEntry::GetSymbolGlyph(int index)
{
    static const char* const glyphs[]
        = { "*", "X", "+", ".", "()", "(*)", "(.)", "(+)", "(x)", "(())", "[]", "[*]", "[.]", "[x]", "<>",
              "<*>", "<.>", "<+>", "/\\", "/*\\", "/.\\", "|>", "|*>", "<|", "<*|", "\\/", "\\*/" };
    return index >= 0 && index <= 26 ? glyphs[index] : glyphs[10];
}

namespace {

// Runs `apply` with the entry's style segment open; nothing without one.
template <class F> void withStyleSegment(int32_t key, F apply)
{
    if (key == 0 || scene_open_segment_by_key(key) == kSceneNoKey)
        return;
    apply();
    scene_close_segment();
}

// The colour drawn for a stored colour: the map's foreground in the
// one-colour display, for the background colour itself, and for white (7)
// on a white map.
int drawnColour(int colour)
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return colour;
    if (app->GetMonoDisplay() == 1 || colour == app->GetMapBackgroundColor()
        || (colour == 7 && app->GetWhiteBackground() == 1))
        return app->GetForegroundColor();
    return colour;
}

} // namespace

int CAutomapEntry::SetPointSymbol(int index)
{
    if (index < 0 || index > 26)
        index = 10;
    if (m_record != nullptr)
        m_record->symbol_weight = static_cast<int16_t>(index);
    withStyleSegment(GetSegmentKey(), [&] { scene_set_marker_symbol(GetSymbolGlyph(index)); });
    return 1;
}

int CAutomapEntry::SetPointSize(float size)
{
    if (!(size >= 0.0f && size <= 9.99f))
        return 0;
    if (m_record != nullptr)
        m_record->symbol_size = size;
    withStyleSegment(GetSegmentKey(), [&] { scene_set_marker_size(size); });
    return 1;
}

int CAutomapEntry::SetPointColour(int colour)
{
    if (colour < 0 || colour > 255)
        return 0;
    if (m_record != nullptr)
        m_record->symbol_color = static_cast<int16_t>(colour);
    withStyleSegment(GetSegmentKey(), [&] { scene_set_color_by_index("markers", drawnColour(colour)); });
    return 1;
}

int CAutomapEntry::SetLineColour(int colour)
{
    if (colour < 0 || colour > 255)
        return 0;
    if (m_record != nullptr)
        m_record->line_color = static_cast<int16_t>(colour);
    withStyleSegment(
        GetSegmentKey(), [&] { scene_set_color_by_index("edges,lines,faces", drawnColour(colour)); });
    return 1;
}

// ------------------------------------------------------------ library

CAutomapLibrary::~CAutomapLibrary()
{
    Clear();
}

int CAutomapLibrary::OnLayerGridClick(CGridCtrl*, int, int)
{
    return 0;
}

void CAutomapLibrary::Unload()
{
    // The map is the entries' only owner: emptying it deletes them.
    Clear();
    ToggleLoaded();
}

CAutomapEntry* CAutomapLibrary::FindEntry(const CString& code) const
{
    void* value = nullptr;
    return m_entries.Lookup(code, value) ? static_cast<CAutomapEntry*>(value) : nullptr;
}

CString CAutomapLibrary::CodeProblem(const CString& code)
{
    if (code.IsEmpty() || code == "(null)")
        return "an automap code cannot be empty";
    if (code.GetLength() > static_cast<int>(sizeof(fcf_feature_rec::name)) - 1)
        return "an automap code holds at most 32 characters";
    if (code[0] == ' ' || code[code.GetLength() - 1] == ' ')
        return "an automap code cannot start or end with a blank";
    for (int i = 0; i < code.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(code[i]);
        if (c == ',' || c == '"' || c < 0x20 || c == 0x7F)
            return "an automap code cannot hold a comma, a double quote or a control character";
    }
    return CString();
}

CString CAutomapLibrary::LoadedCodeProblem(const char* line, CString* code)
{
    // The column as the file holds it: to its comma or the line's end,
    // control characters and all.
    std::string text;
    for (const char* p = line != nullptr ? line : ""; *p != '\0' && *p != ',' && *p != '\r' && *p != '\n';
         ++p)
        text += *p;
    const size_t first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string()
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
    if (code != nullptr)
        *code = CString(text.c_str());
    std::string meant = text;
    if (!text.empty() && text[0] == '"') {
        if (text.size() < 2 || text.back() != '"')
            return "its quotes do not close around it";
        meant = text.substr(1, text.size() - 2);
    }
    // Blanks, or "(null)": a line without a code, as the reader takes it.
    if (meant.find_first_not_of(' ') == std::string::npos || meant == "(null)")
        return CString();
    return CodeProblem(CString(meant.c_str()));
}

CAutomapEntry* CAutomapLibrary::GetEntry(const CString& code)
{
    CAutomapEntry* entry = code.IsEmpty() ? nullptr : FindEntry(code);
    // The coding bar hears of every code handed out, known or new.
    if (entry != nullptr) {
        CTopoToolbar1::PostCommandToBar(kCodeChosenCommand);
        return entry;
    }
    if (!CodeProblem(code).IsEmpty())
        return nullptr;
    // A new code: a new feature record after the last one, named by it.
    fcf_feature_rec* last = cogo_fcf_first();
    while (last != nullptr && last->next != nullptr)
        last = last->next;
    fcf_feature_rec* record = cogo_fcf_insert(last, nullptr);
    if (record == nullptr || record == last)
        return nullptr;
    record->line_status = 'n';
    record->no_dtm = 0;
    record->in_use = 0;
    CopyField(record->line_level, sizeof record->line_level, code);
    CopyField(record->name, sizeof record->name, code);
    entry = new CAutomapEntry();
    entry->SetFeatureRecord(record);
    entry->SetCsvLine(code);
    entry->CreateStyleSegment(code);
    entry->SetCode(code);
    AddEntry(code, entry);
    CTopoToolbar1::PostCommandToBar(kCodeChosenCommand);
    return entry;
}

void CAutomapLibrary::AddEntry(const CString& code, CAutomapEntry* entry)
{
    CAutomapEntry* old = FindEntry(code);
    // Filing a code again replaces its entry (the load keeps a later
    // definition of a code apart, see Load).
    if (old != nullptr && old != entry)
        delete old;
    m_entries.SetAt(code, entry);
}

void CAutomapLibrary::GetEntries(CArray<CAutomapEntry*, CAutomapEntry*>& entries) const
{
    entries.RemoveAll();
    POSITION pos = m_entries.GetStartPosition();
    while (pos != nullptr) {
        CString key;
        void* value = nullptr;
        m_entries.GetNextAssoc(pos, key, value);
        entries.Add(static_cast<CAutomapEntry*>(value));
    }
}

int CAutomapLibrary::RemoveEntry(const CString& code)
{
    CAutomapEntry* entry = FindEntry(code);
    if (entry == nullptr)
        return 0;
    m_entries.RemoveKey(code);
    delete entry;
    // The code goes with every definition of it.
    std::erase_if(m_keptLines, [&code](const std::pair<CString, CString>& kept) { return kept.first == code; });
    return 1;
}

void CAutomapLibrary::Clear()
{
    POSITION pos = m_entries.GetStartPosition();
    while (pos != nullptr) {
        CString key;
        void* value = nullptr;
        m_entries.GetNextAssoc(pos, key, value);
        delete static_cast<CAutomapEntry*>(value);
    }
    m_entries.RemoveAll();
    m_keptLines.clear();
}

int CAutomapLibrary::SaveCsv(const char* path)
{
    CString target = path != nullptr ? CString(path) : m_path;
    // Written in text mode: every line feed reaches the disk as CR LF.
    std::string content;
    auto append = [&content](const CString& text) {
        for (int i = 0; i < text.GetLength(); ++i) {
            char c = text[i];
            if (c == '\n')
                content += "\r\n";
            else
                content += c;
        }
    };
    append(m_header);
    POSITION pos = m_entries.GetStartPosition();
    while (pos != nullptr) {
        CString key;
        void* value = nullptr;
        m_entries.GetNextAssoc(pos, key, value);
        append(static_cast<CAutomapEntry*>(value)->GetCsvLine() + "\n");
        // A code's later definitions follow its own line, as read.
        for (const auto& [code, line] : m_keptLines)
            if (code == key)
                append(line + "\n");
    }
    for (const auto& [code, line] : m_keptLines)
        if (FindEntry(code) == nullptr)
            append(line + "\n");
    if (target.IsEmpty() || !WriteFileAtomic(target, content)) {
        // Which file and why, as the system said (a full disk, a folder
        // gone).
        CString text = LoadStr(27446, "Error opening Automap file (.csv)");
        if (!target.IsEmpty())
            text += "\n" + UnsavedFileText(target);
        CMessageDlg box(LoadStr(27445, "Automap Library"));
        box.ShowOk(text);
        return 0;
    }
    return 1;
}

CString CAutomapLibrary::ReadColumn(const char* line, int column, int width, bool* present)
{
    if (present != nullptr)
        *present = false;
    if (line == nullptr || column < 1)
        return CString();
    const char* p = line;
    for (int comma = 1; comma < column; ++comma) {
        p = std::strchr(p, ',');
        if (p == nullptr)
            return CString();
        ++p;
    }
    if (present != nullptr)
        *present = true;
    // The column ends at a comma or a control byte of 10 or less (line ends,
    // tabs). Bytes from 0x80 up are Windows-1252 letters such as accented
    // vowels and belong to the text: ending the column there cut descriptions.
    std::string text;
    for (; *p != '\0' && *p != ',' && static_cast<unsigned char>(*p) > 10; ++p)
        text += *p;
    if (static_cast<int>(text.size()) > width)
        text.resize(static_cast<size_t>(width));
    CString value(text.c_str());
    value.Trim(' ');
    if (!value.IsEmpty() && value[0] == '"') {
        value = value.GetLength() >= 2 ? value.Mid(1, value.GetLength() - 2) : CString();
        value.Trim(' ');
    }
    if (value == "(null)")
        value.Empty();
    return value;
}

int CAutomapLibrary::Load(const char* path)
{
    CString found = path != nullptr ? ResolvePathNoCase(CString(path)) : CString();
    FILE* file = found.IsEmpty() ? nullptr : std::fopen(OsPath(found).c_str(), "r");
    if (file == nullptr) {
        CMessageDlg box(CString("Automap Error"));
        box.ShowOk(CString("Error opening Automap library (.csv)"));
        return -1;
    }
    cogo_fcf_free();
    Clear();
    m_path = path;
    char buffer[kLineBufferSize];
    // The file's CR LF line ends read as one line feed.
    // A line longer than the buffer is read whole: its tail is no code of
    // its own.
    auto readLine = [&](CString& line) {
        std::string text;
        while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
            text += buffer;
            if (!text.empty() && text.back() == '\n')
                break;
        }
        if (text.empty())
            return false;
        size_t n = text.size();
        if (n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n')
            text.erase(n - 2, 1);
        line = text.c_str();
        return true;
    };
    CString line;
    m_header.Empty();
    if (readLine(line))
        m_header = line;
    int count = 0;
    fcf_feature_rec* previous = nullptr;
    // A code defined again (the feature code list finds codes whatever
    // their case) keeps its first definition everywhere: the coding bar,
    // the line mode, the layer and the map style. The later lines stay in
    // the file as they are and are named once the file is read.
    std::map<std::string, std::pair<CString, CString>> firstLines; // upper-case code: code, line numbers
    // Lines whose code the reader would give back as another (its blanks
    // inside the quotes taken off, its quotes not closing, longer than a
    // code holds): no code is made of them, the file keeps them as they are,
    // and they are named once the file is read.
    CString refused;
    int lineNumber = 1;
    // A line as the entries keep theirs: without the line feed.
    auto withoutLineEnd = [](CString kept) {
        while (!kept.IsEmpty() && (kept[kept.GetLength() - 1] == '\n' || kept[kept.GetLength() - 1] == '\r'))
            kept = kept.Left(kept.GetLength() - 1);
        return kept;
    };
    while (readLine(line)) {
        ++lineNumber;
        CString number;
        number.Format("%d", lineNumber);
        CString written;
        const CString problem = LoadedCodeProblem(line, &written);
        if (!problem.IsEmpty()) {
            // Filed under a name no code can have (codes hold no comma): saved
            // after the codes, removed with none of them.
            m_keptLines.push_back({ "," + number, withoutLineEnd(line) });
            refused += "\n" + written + " (line " + number + ": " + problem + ")";
            continue;
        }
        const CString code = ReadColumn(line, 1, 64);
        std::string key = code.str();
        std::transform(key.begin(), key.end(), key.begin(),
            [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
        auto seen = firstLines.find(key);
        // A line without a code still makes a record (it draws with the
        // map's own style), but only the first is filed under the empty
        // code.
        const bool again = seen != firstLines.end();
        if (again) {
            m_keptLines.push_back({ seen->second.first, withoutLineEnd(line) });
            seen->second.second += " and " + number;
            if (!key.empty())
                continue;
        } else {
            firstLines.emplace(key, std::make_pair(code, number));
        }
        fcf_feature_rec* record = cogo_fcf_insert(previous, nullptr);
        if (record == nullptr || record == previous)
            break;
        ++count;
        // The number field holds four digits: an entry past 9999 keeps it
        // empty rather than show a number cut to another entry's.
        if (count <= 9999)
            std::snprintf(record->num, sizeof record->num, "%u", static_cast<unsigned>(count) % 10000u);
        ReadStyle(record, line);
        previous = record;
        if (again)
            continue;
        auto* entry = new CAutomapEntry();
        entry->SetFeatureRecord(record);
        entry->SetCsvLine(line);
        entry->CreateStyleSegment(record->name);
        entry->SetCode(record->name);
        AddEntry(CString(record->name), entry);
    }
    std::fclose(file);
    CString twice;
    for (const auto& [key, first] : firstLines)
        if (!key.empty() && first.second.Find(" and ") >= 0)
            twice += "\n" + first.first + " (lines " + first.second + ")";
    // What the load did not take as the file says it, in one message.
    CString said;
    if (!twice.IsEmpty())
        said = "The automap file " + CString(path)
            + " defines these codes more than once; the first definition of each is used, and the others are "
              "kept in the file unchanged:"
            + twice;
    if (!refused.IsEmpty())
        said += (said.IsEmpty() ? CString() : CString("\n\n")) + "The automap file " + CString(path)
            + " holds these codes, which would be read as other codes; they are not used, and their lines "
              "are kept in the file unchanged:"
            + refused;
    if (!said.IsEmpty()) {
        CMessageDlg box(LoadStr(27445, "Automap Library"));
        box.ShowOk(said);
    }
    return count;
}

void CAutomapLibrary::EditPointSize(CAutomapEntry* entry, float size)
{
    if (entry == nullptr || !entry->SetPointSize(size))
        return;
    entry->SetColumnFloat(22, size);
    SaveCsv(nullptr);
}

void CAutomapLibrary::EditPointSymbol(CAutomapEntry* entry, int index)
{
    if (entry == nullptr)
        return;
    entry->SetPointSymbol(index);
    entry->SetColumnInt(21, index);
    SaveCsv(nullptr);
}

void CAutomapLibrary::EditPointColour(CAutomapEntry* entry, int colour)
{
    if (entry == nullptr || !entry->SetPointColour(colour))
        return;
    entry->SetColumnInt(23, colour);
    SaveCsv(nullptr);
}

void CAutomapLibrary::EditLineColour(CAutomapEntry* entry, int colour)
{
    if (entry == nullptr || !entry->SetLineColour(colour))
        return;
    entry->SetColumnInt(15, colour);
    SaveCsv(nullptr);
}

void CAutomapLibrary::EditSummary(CAutomapEntry* entry, const CString& text)
{
    if (entry == nullptr)
        return;
    CString safe = LineSafe(text);
    if (entry->GetFeatureRecord() != nullptr)
        CopyField(entry->GetFeatureRecord()->summary, sizeof entry->GetFeatureRecord()->summary, safe);
    entry->SetColumn(2, safe);
    SaveCsv(nullptr);
}

void CAutomapLibrary::EditLayer(CAutomapEntry* entry, const CString& text)
{
    if (entry == nullptr)
        return;
    CString safe = LineSafe(text);
    if (entry->GetFeatureRecord() != nullptr)
        CopyField(entry->GetFeatureRecord()->line_level, sizeof entry->GetFeatureRecord()->line_level, safe);
    entry->SetColumn(13, safe);
    SaveCsv(nullptr);
}

void CAutomapLibrary::EditLineToggle(CAutomapEntry* entry, int on)
{
    if (entry == nullptr)
        return;
    entry->SetColumnInt(12, on != 0 ? 1 : 0);
    SaveCsv(nullptr);
}

void CAutomapLibrary::EditNoDtm(CAutomapEntry* entry, int on)
{
    if (entry == nullptr)
        return;
    entry->SetColumnInt(24, on != 0 ? 1 : 0);
    SaveCsv(nullptr);
}
