// The figures database's persistence: the figures table at project load,
// the one-time conversion of an older figure file, the rows written through
// on every change, and the LandXML Chain elements.
#include "records/CFigureDatabase.h"

#include "foundation/LegacyFigureFile.h"
#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_figure.h"
#include "model/CCgPoint.h"
#include "model/CLandXmlWriter.h"
#include "model/CPointDatabase.h"
#include "model/LandXmlEnums.h"
#include "model/LandXmlValueWriters.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "records/CFigureTable.h"
#include "records/LegacyFigFile.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MessageDlg.h"
#include "ui/ProgressWindow.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool IsCurveType(int type)
{
    return type == FigureNodeArcCentre || type == FigureNodeArcCentreMajor || type == FigureNodeOnArc
        || type == FigureNodeSpline;
}

// "No Desc" and "<No Desc>" are written as "NODESC".
CString NormaliseNoDesc(const CString& text)
{
    if (text == CString(LoadStr(22087, "No Desc")) || text == CString(LoadStr(22088, "<No Desc>")))
        return CString("NODESC");
    return text;
}

} // namespace

bool CFigureDatabase::Open(CPointDatabase* points)
{
    CString base;
    if (CKestrelwickApp* app = GetApp()) {
        if (CKestrelwickDoc* document = app->GetProjectDoc())
            base = app->GetProjectFolder() + document->GetProjectName();
    }
    return Open(points, base);
}

bool CFigureDatabase::Open(CPointDatabase* points, const CString& projectBase)
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    DeleteAll();
    m_points = points;
    m_table->Close();
    m_tableFailing = false;
    m_projectTable = !projectBase.IsEmpty();
    if (projectBase.IsEmpty())
        return true;
    m_tablePath = projectBase + "_figures.dbf";

    const CString figPath = projectBase + ".fig";
    const CString kw2Path = projectBase + ".kw2";
    if (FileExists(m_tablePath)) {
        if (m_table->Open(m_tablePath))
            Load();
    } else if (!FileExists(figPath) && !FileExists(kw2Path)) {
        // A table that cannot be made (a full disk) is no reason to keep
        // quiet: every figure the user draws would be lost.
        if (m_table->Create(m_tablePath)) {
            m_table->Close();
            if (!m_table->Open(m_tablePath))
                DeleteFileAt(m_tablePath);
        } else {
            DeleteFileAt(m_tablePath);
        }
    } else if (!ConvertLegacyFiles(projectBase)) {
        // An older file that cannot be read leaves the project as it was
        // (no table; the next load tries again), as before any table.
        m_projectTable = false;
        return true;
    }
    // A conversion that could not write its table runs again at the next
    // load; the figures it read stay on the map for this session, and
    // changes to them are refused like every other.
    if (m_table->IsOpen())
        return true;
    // The user is told once; the edits refused from now on say no more
    // until a write succeeds again.
    m_tableFailing = true;
    lock.unlock();
    ShowTableOpenFailure();
    return false;
}

void CFigureDatabase::Close()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    DeleteAll();
    m_table->Close();
    m_projectTable = false;
    m_tableFailing = false;
}

void CFigureDatabase::ShowTableOpenFailure()
{
    CMessageDlg box(LoadStr(22226, "Figures Database"));
    box.ShowContinue(LoadStr(22227, "Unable to open figures database."));
}

// The older file is read into memory and written into a new table under a
// temporary name; only the complete table takes the table's name, so an
// interrupted conversion leaves no table and runs again at the next load.
// The user's older files are only read: a ".fig" file of the other layout
// and a ".kw2" file are read from a private copy, which the figure store may
// rewrite as it needs.
bool CFigureDatabase::ConvertLegacyFiles(const CString& projectBase)
{
    const CString figPath = projectBase + ".fig";
    const CString kw2Path = projectBase + ".kw2";
    bool converted = false;
    if (!FileExists(kw2Path) && legacy_fig_check(figPath)) {
        if (legacy_fig_open(figPath)) {
            cogo_figure_rec record {};
            while (legacy_fig_read(&record)) {
                AddLegacyFigure(&record);
                cogo_figure_rec_free(&record);
            }
            legacy_fig_close();
            converted = true;
        }
    } else {
        const CString source = FileExists(kw2Path) ? kw2Path : figPath;
        const CString copy = projectBase + "_figures_convert.kw2";
        std::string content;
        if (ReadWholeFile(source, content) && WriteFileAtomic(copy, content)) {
            cogo_figfile_reset_state();
            if (cogo_figfile_open(copy, 0) == 1 && cogo_figfile_begin_read() == 1) {
                cogo_figure_rec record {};
                while (cogo_figfile_read_next(&record) == 1) {
                    AddLegacyFigure(&record);
                    cogo_figure_rec_free(&record);
                }
                cogo_figfile_end_read();
                converted = true;
            }
            cogo_figfile_reset_state();
        }
        DeleteFileAt(copy);
    }
    if (!converted)
        return false; // the table is not made: the next load tries again

    for (FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next)
        if (figure->figure_type == 5)
            for (FigureNode* node = figure->first_node; node != nullptr; node = node->next)
                if (node->node_type == FigureNodeStraight)
                    node->node_type = FigureNodeSpline;

    const CString partPath = projectBase + "_figures_new.dbf";
    DeleteFileAt(partPath);
    if (!m_table->Create(partPath)) {
        DeleteFileAt(partPath);
        return true;
    }
    m_table->TakeWriteFailure();
    Save();
    const bool complete = m_table->Flush() == 1 && !m_table->TakeWriteFailure();
    m_table->Close();
    if (!complete || std::rename(OsPath(partPath).c_str(), OsPath(m_tablePath).c_str()) != 0) {
        DeleteFileAt(partPath);
        return true;
    }
    m_table->Open(m_tablePath);
    DrawAllFigures();
    NotifyFiguresChanged();
    return true;
}

void CFigureDatabase::Load()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const int rows = m_table->CountRows();
    if (rows == 0)
        return;
    CProgressWindow progress(nullptr, LoadStr(22223, "Loading Line Database"));
    progress.SetMessage(LoadStr(22222, "%d Segments"), rows);
    progress.SetRange(0, 100, 5);
    CKestrelwickApp* app = GetApp();
    int read = 0;
    int shownPercent = 0;
    FigureRecord* building = nullptr;
    FigureNode* tail = nullptr;
    FigureRow row;
    for (bool more = m_table->First(); more; more = m_table->Next()) {
        const int percent = static_cast<int>(static_cast<int64_t>(++read) * 100 / rows);
        if (percent - shownPercent > 4) {
            if (app != nullptr)
                app->CheckFreeMemory(1024.0, 1);
            progress.StepIt();
            progress.PumpMessages();
            shownPercent = percent;
        }
        m_table->ReadRow(row);
        // Numbers the figure and node fields cannot hold are not rows of
        // this program; they are left in the table as they are.
        if (row.figureNumber <= 0 || row.figureNumber > kHighestFigureNumber || row.nodeNumber < 0)
            continue;
        if (building == nullptr || row.figureNumber != building->number) {
            if (building != nullptr)
                AddFigure(building, true);
            building = LoadFigureStart(row);
            tail = nullptr;
            if (building == nullptr)
                break;
        }
        CCgPoint* point = m_points != nullptr ? m_points->FindPoint(row.pointId) : nullptr;
        if (point == nullptr)
            continue;
        cogo_point_rec record;
        cogo_point_init(&record);
        point->ToCogoPoint(&record);
        FigureNode* node = NewNode(&record, row.nodeType);
        if (node == nullptr)
            break;
        node->figure = building;
        node->node_number = row.nodeNumber;
        if (tail != nullptr) {
            tail->next = node;
            node->previous = tail;
        } else {
            building->first_node = node;
        }
        tail = node;
        ++building->node_count;
        const int geometry = ParsePointGeometryType(IsCurveType(row.nodeType) ? "curve" : "point");
        if (!point->HasPointGeometry() || point->GetPointGeometry() != geometry)
            point->SetPointGeometry(geometry);
    }
    if (building != nullptr)
        AddFigure(building, true);
    // The NODE_ID repairs are made where the table takes them; one it
    // refuses is made again at the next load, and is no failure of the
    // next change.
    m_table->TakeWriteFailure();
}

FigureRecord* CFigureDatabase::LoadFigureStart(const FigureRow& row)
{
    FigureRecord* figure = NewFigure();
    if (figure == nullptr)
        return nullptr;
    figure->number = static_cast<int16_t>(row.figureNumber);
    figure->sequence = static_cast<int16_t>(row.sequence);
    figure->figure_type = static_cast<int16_t>(row.figureType);
    figure->status = row.status;
    std::snprintf(
        figure->description, sizeof figure->description, "%s", static_cast<const char*>(row.description));
    figure->created = 1;
    LinkCode(figure, cogo_fcf_find_or_first(row.code));
    // The name the row gave, so that a code list loaded later links it.
    std::snprintf(figure->code_name, sizeof figure->code_name, "%s", static_cast<const char*>(row.code));
    return figure;
}

void CFigureDatabase::Save()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    int figures = 0;
    for (FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next)
        ++figures;
    CProgressWindow progress(nullptr, LoadStr(22224, "Saving Line Database"));
    progress.SetRange(0, figures, 1);
    // One sync for the whole line database, not one for each row.
    m_table->BeginBatch();
    for (FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next) {
        RenumberNodes(figure);
        for (FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            m_table->AppendRow(node);
        progress.StepIt();
        progress.PumpMessages();
    }
    m_table->EndBatch();
    m_table->Flush();
}

int CFigureDatabase::StoreFigure(FigureRecord* figure)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (figure == nullptr || !TableExpected())
        return 1;
    if (!m_table->IsOpen())
        return FlushTable();
    m_table->TakeWriteFailure();
    // The first row refused ends the walk: the rest would be refused too.
    bool rows = true;
    for (FigureNode* node = figure->first_node; node != nullptr && rows; node = node->next)
        rows = m_table->StoreRow(node) != 0;
    return FlushTable() == 1 && rows ? 1 : 0;
}

int CFigureDatabase::StoreNode(FigureNode* node)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (node == nullptr || !TableExpected())
        return 1;
    if (!m_table->IsOpen())
        return FlushTable();
    m_table->TakeWriteFailure();
    const bool row = m_table->StoreRow(node) != 0;
    return FlushTable() == 1 && row ? 1 : 0;
}

void CFigureDatabase::RenumberNodes(FigureRecord* figure)
{
    if (figure == nullptr)
        return;
    int32_t number = 1;
    for (FigureNode* node = figure->first_node; node != nullptr; node = node->next)
        node->node_number = number++;
}

FigureRecord* CFigureDatabase::AddLegacyFigure(const cogo_figure_rec* record)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (record == nullptr)
        return nullptr;
    FigureRecord* figure = NewFigure();
    if (figure == nullptr)
        return nullptr;
    // A number the table cannot keep (below 1, above 32766) or one already
    // taken would lose the figure or merge it with another at the next
    // load: such a figure takes a free number.
    int number = record->number;
    if (number < 1 || number > kHighestFigureNumber || FindFigure(number) != nullptr)
        number = NextFreeFigureNumber(number);
    figure->number = static_cast<int16_t>(number);
    figure->sequence = record->second_value;
    std::snprintf(figure->description, sizeof figure->description, "%.32s", record->name);
    figure->created = 1;
    figure->figure_type = static_cast<int16_t>((record->flags >> 1) & 0xFF);
    figure->status = static_cast<int32_t>((record->flags >> 9) & 1u);
    char codeText[sizeof record->feature_code + 1];
    std::snprintf(codeText, sizeof codeText, "%s", record->feature_code);
    LinkCode(figure, cogo_fcf_find_or_first(codeText));
    std::snprintf(figure->code_name, sizeof figure->code_name, "%.32s", codeText);

    const int type = figure->figure_type;
    if (type == 0 || type == 3 || type == 5) {
        FigureNode* last = nullptr;
        const int count = cogo_figure_element_count(record);
        for (int i = 0; i < count && record->elements != nullptr; ++i)
            if (!AddLegacySegment(figure, last, record->elements[i]))
                break;
    }
    figure->node_count = CountNodes(figure);
    FigureNode* first = figure->first_node;
    FigureNode* last = GetLastNode(figure);
    if (figure->status == 1 && first != nullptr && last != first && last->point.link == first->point.link)
        figure->closed = 1;
    return AddFigure(figure, false);
}

bool CFigureDatabase::AddLegacySegment(
    FigureRecord* figure, FigureNode*& last, const cogo_figure_element_rec& entry)
{
    auto lookUp = [this](const char* id, cogo_point_rec& record) {
        CCgPoint* point = m_points != nullptr ? m_points->FindPoint(id) : nullptr;
        if (point == nullptr)
            return false;
        cogo_point_init(&record);
        point->ToCogoPoint(&record);
        return true;
    };
    auto append = [&](const cogo_point_rec& record, int type, int kind) {
        FigureNode* node = NewNode(&record, type);
        if (node == nullptr)
            return false;
        node->figure = figure;
        node->arc_kind = static_cast<int16_t>(kind);
        if (last != nullptr) {
            last->next = node;
            node->previous = last;
        } else {
            figure->first_node = node;
        }
        last = node;
        return true;
    };

    char ids[5][34];
    for (int i = 0; i < 5; ++i)
        std::snprintf(ids[i], sizeof ids[i], "%.32s", entry.point_id[i]);
    cogo_point_rec start, middle, end;
    if (figure->first_node == nullptr) {
        if (!lookUp(ids[cogo_slot_start], start)) {
            ReportMissingPoint(ids[cogo_slot_start]);
            return false;
        }
        if (!append(start, FigureNodeStraight, 0))
            return false;
    }
    if (!lookUp(ids[cogo_slot_end], end)) {
        ReportMissingPoint(ids[cogo_slot_end]);
        return false;
    }
    switch (entry.type) {
    case 0:
        if (last != nullptr && last->point.link == end.link)
            return true;
        return append(end, FigureNodeStraight, 0);
    case 1:
    case 2:
        if (!lookUp(ids[cogo_slot_third], middle)) {
            ReportMissingPoint(ids[cogo_slot_third]);
            return false;
        }
        if (entry.type == 1) {
            const int type = (entry.flags & cogo_element_flag_long_way) != 0 ? FigureNodeArcCentreMajor
                                                                             : FigureNodeArcCentre;
            return append(middle, type, 1) && append(end, FigureNodeStraight, 1);
        }
        return append(middle, FigureNodeOnArc, 2) && append(end, FigureNodeStraight, 2);
    case 3:
        if (!lookUp(ids[cogo_slot_third], middle))
            ReportMissingPoint(ids[cogo_slot_third]);
        return false;
    default:
        return false;
    }
}

int CFigureDatabase::ReportMissingPoint(const char* pointId)
{
    CString text;
    text.Format("%s %s", static_cast<const char*>(LoadStr(22232, "No coordinates for figure node at point:")),
        pointId != nullptr ? pointId : "");
    CMessageDlg box(LoadStr(22231, "Invalid Line"));
    box.ShowOk(text);
    return 0;
}

namespace {

// A chain's content is a list of point names separated by white space: a
// name that is empty or holds white space would read as other points, or
// none.
bool FitsChainList(const CString& reference)
{
    if (reference.IsEmpty())
        return false;
    for (const char* c = reference.c_str(); *c != '\0'; ++c)
        if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n')
            return false;
    return true;
}

} // namespace

bool CFigureDatabase::WriteChainXml(CLandXmlWriter& writer, const FigureRecord* figure, CString* refused) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (figure == nullptr)
        return true;
    const fcf_feature_rec* code = figure->code;
    CString name, desc, codeText;
    if (code != nullptr && code->name[0] != '\0') {
        codeText = NormaliseNoDesc(CString(code->name));
        name.Format("%s%d", static_cast<const char*>(codeText), static_cast<int>(figure->sequence));
        desc = figure->description;
    } else if (code != nullptr) {
        const CString codeDescription(code->summary);
        codeText = NormaliseNoDesc(codeDescription);
        name.Format("%s%d ", static_cast<const char*>(codeText), static_cast<int>(figure->sequence));
        if (codeDescription.CompareNoCase(figure->description) != 0)
            desc = figure->description;
    } else {
        name.Format("\"\":%d %s", static_cast<int>(figure->sequence), figure->description);
    }
    if (desc == CString(LoadStr(22088, "<No Desc>")))
        desc = "NODESC";
    const bool noDtm = code != nullptr && code->no_dtm != 0;

    // The names the chain refers to, each as its CgPoint is written.
    CKestrelwickApp* app = GetApp();
    const bool prefix = app != nullptr && app->GetLxmlPrefixIds() != 0;
    std::vector<CString> references;
    for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next) {
        CString reference;
        if (prefix) {
            // A point no longer stored is prefixed with the code the node
            // copied from it.
            const CCgPoint* point = m_points != nullptr ? m_points->FindPoint(node->point.id) : nullptr;
            CString pointCode = point != nullptr ? point->GetCode() : CString(node->point.code);
            if (pointCode.IsEmpty() || pointCode == CString(LoadStr(22087, "No Desc"))
                || pointCode == CString(LoadStr(22088, "<No Desc>")))
                pointCode = "NODESC";
            reference = pointCode;
        }
        reference += node->point.id;
        // A chain that cannot name its own points is not written at all:
        // one that named others would survey a line that is not there.
        if (!FitsChainList(reference)) {
            if (refused != nullptr)
                refused->Format("%s (point \"%s\")", static_cast<const char*>(name), static_cast<const char*>(reference));
            return false;
        }
        references.push_back(reference);
    }

    writer.Write("<");
    writer.Write("Chain");
    writer.Write(" name=\"");
    WriteXmlText(name, writer);
    writer.Write("\"");
    if (!desc.IsEmpty()) {
        writer.Write(" desc=\"");
        WriteXmlText(desc, writer);
        writer.Write("\"");
    }
    writer.Write(" code=\"");
    WriteXmlText(codeText, writer);
    writer.Write("\"");
    writer.Write(" DTMAttribute=\"");
    writer.Write(noDtm ? "feature" : "ground");
    writer.Write("\"");
    writer.Write(">");

    for (size_t i = 0; i < references.size(); ++i) {
        if (i > 0)
            writer.Write(" ");
        WriteXmlText(references[i], writer);
    }
    writer.Write("</");
    writer.Write("Chain");
    writer.Write(">");
    return true;
}

int CFigureDatabase::BuildCogoFigure(cogo_figure_rec* record)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (record == nullptr)
        return 0;
    const FigureRecord* figure = FindFigure(record->number);
    if (figure == nullptr)
        return 0;
    const int16_t number = record->number;
    cogo_figure_reset(record);
    record->number = number;
    cogo_figure_set_current(record);
    cogo_figure_set_header(figure->sequence, figure->description,
        figure->code != nullptr ? figure->code->name : "", 0.0, figure->figure_type);
    if (figure->closed != 0)
        record->flags |= cogo_figure_flag_closed;

    const int type = figure->figure_type;
    if (type != cogo_figure_alignment && type != cogo_figure_cross_section
        && type != cogo_figure_cubic_spline)
        return 1;

    // A partial arc (no end yet) ends the figure.
    const FigureNode* node = figure->first_node;
    while (node != nullptr && node->next != nullptr) {
        const FigureNode* next = node->next;
        int added = 0;
        if (next->node_type == FigureNodeArcCentre || next->node_type == FigureNodeArcCentreMajor
            || next->node_type == FigureNodeOnArc) {
            const FigureNode* end = next->next;
            if (end == nullptr)
                break;
            const int elementType
                = next->node_type == FigureNodeOnArc ? cogo_element_three_point : cogo_element_curve;
            const int longWay = next->node_type == FigureNodeArcCentreMajor ? 1 : 0;
            added = cogo_figure_add_element(
                elementType, longWay, node->point.link, next->point.link, end->point.link, 0);
            node = end;
        } else {
            added = cogo_figure_add_element(cogo_element_tangent, 0, node->point.link, next->point.link, 0);
            node = next;
        }
        if (added != 1)
            return 0;
    }
    const int count = cogo_figure_element_count(record);
    for (int i = 0; i < count; ++i)
        record->elements[i].flags = (record->elements[i].flags & 0x3u) | (static_cast<uint32_t>(i + 1) << 2);
    return 1;
}
