// Edits of stored figures that the figures table may refuse: what an edit
// changes is remembered before it changes, and when the table refused any of
// its writes (a full disk), memory goes back to what it was and the rows are
// written back, so that memory and the table stay alike.
#include "records/CFigureDatabase.h"

#include "foundation/cogo_point.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CFigureTable.h"
#include "shell/KestrelwickApp.h"
#include "shell/TopoToolbar1.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

struct CFigureDatabase::EditRecord {
    struct SavedFigure {
        FigureRecord* figure = nullptr;
        FigureRecord copy {};
        std::vector<FigureNode*> nodes;
        std::vector<FigureNode> copies;
    };
    // The figure list as it stood when the first figure was remembered
    // (nothing in the list changes before that).
    bool listSaved = false;
    std::vector<FigureRecord*> list;
    int figureCount = 0;
    FigureRecord* current = nullptr;
    FigureNode* picked = nullptr;

    std::vector<SavedFigure> saved;
    std::unordered_set<const FigureRecord*> remembered;
    std::vector<FigureRecord*> created;
    std::vector<FigureRecord*> releasedFigures;
    std::vector<FigureNode*> releasedNodes;
    bool refused = false;
    uint64_t tableChanges = 0; // the table's change count when the edit began
};

CFigureDatabase::EditScope::EditScope(CFigureDatabase* database)
    : m_database(database)
{
    if (m_database->m_edit != nullptr)
        return;
    m_record = std::make_unique<EditRecord>();
    m_database->m_edit = m_record.get();
    m_record->tableChanges = m_database->m_table->ChangeCount();
    // A failure noted before this edit is none of its own.
    m_database->m_table->TakeWriteFailure();
}

CFigureDatabase::EditScope::~EditScope()
{
    Finish();
}

int CFigureDatabase::EditScope::Finish()
{
    if (m_finished)
        return m_result;
    m_finished = true;
    CFigureDatabase& database = *m_database;
    EditRecord& edit = *database.m_edit;
    if (database.TableExpected() && database.FlushTable() == 0)
        edit.refused = true;
    m_result = edit.refused ? 0 : 1;
    if (m_record == nullptr)
        return m_result; // the outermost edit decides
    database.m_edit = nullptr;
    if (edit.refused)
        database.TakeBackEdit(edit);
    else
        database.FollowFirstRows(edit);
    database.EndEdit(edit);
    return m_result;
}

void CFigureDatabase::RememberFigure(FigureRecord* figure)
{
    EditRecord* edit = m_edit;
    if (edit == nullptr || figure == nullptr || edit->remembered.count(figure) != 0)
        return;
    // A figure made within the edit goes away as a whole when it is taken
    // back; its nodes are remembered with the figure they came from.
    if (std::find(edit->created.begin(), edit->created.end(), figure) != edit->created.end())
        return;
    if (!edit->listSaved) {
        edit->listSaved = true;
        for (FigureRecord* entry = m_firstFigure; entry != nullptr; entry = entry->next)
            edit->list.push_back(entry);
        edit->figureCount = m_figureCount;
        edit->current = m_currentFigure;
        edit->picked = m_pickedNode;
    }
    edit->remembered.insert(figure);
    EditRecord::SavedFigure saved;
    saved.figure = figure;
    saved.copy = *figure;
    for (FigureNode* node = figure->first_node; node != nullptr; node = node->next) {
        saved.nodes.push_back(node);
        saved.copies.push_back(*node);
    }
    edit->saved.push_back(std::move(saved));
}

void CFigureDatabase::NoteCreatedFigure(FigureRecord* figure)
{
    if (m_edit != nullptr && figure != nullptr)
        m_edit->created.push_back(figure);
}

void CFigureDatabase::NoteEditRefused()
{
    if (m_edit != nullptr)
        m_edit->refused = true;
}

bool CFigureDatabase::EditRefused() const
{
    return m_edit != nullptr && m_edit->refused;
}

void CFigureDatabase::ReleaseNode(FigureNode* node)
{
    ForgetLastAdded();
    if (m_edit != nullptr)
        m_edit->releasedNodes.push_back(node);
    else
        std::free(node);
}

void CFigureDatabase::ReleaseFigure(FigureRecord* figure)
{
    ForgetLastAdded();
    if (m_edit != nullptr)
        m_edit->releasedFigures.push_back(figure);
    else
        std::free(figure);
}

void CFigureDatabase::EndEdit(EditRecord& edit)
{
    // What the edit removed (and a refused edit did not bring back) goes.
    std::unordered_set<const void*> freed;
    for (FigureNode* node : edit.releasedNodes)
        if (freed.insert(node).second)
            std::free(node);
    for (FigureRecord* figure : edit.releasedFigures)
        if (freed.insert(figure).second)
            std::free(figure);
}

void CFigureDatabase::TakeBackEdit(EditRecord& edit)
{
    ForgetLastAdded();
    // Whether any row of the edit reached the table before it refused.
    const bool tableChanged = m_table->ChangeCount() != edit.tableChanges;
    std::unordered_set<const FigureRecord*> touched(edit.remembered);
    touched.insert(edit.created.begin(), edit.created.end());

    // The rows the refused state has, which the table may hold in part.
    std::set<std::pair<int, int>> refusedKeys;
    for (FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next)
        if (touched.count(figure) != 0)
            for (FigureNode* node = figure->first_node; node != nullptr; node = node->next)
                refusedKeys.insert({ figure->number, node->node_number });
    // A figure the edit made may have left the list again within the edit
    // (deleted as too short, say) after the table took some of its rows:
    // those rows are found by its number.
    if (m_table->IsOpen() && tableChanged) {
        for (const FigureRecord* figure : edit.created) {
            m_table->SelectSegmentOrder();
            for (bool more = m_table->SeekFigure(figure->number); more; more = m_table->Next()) {
                FigureRow row;
                m_table->ReadRow(row);
                if (row.figureNumber != figure->number)
                    break;
                refusedKeys.insert({ row.figureNumber, row.nodeNumber });
            }
        }
    }

    // Memory as it was: figures, nodes, the list and what was current. The
    // map geometry of the refused state goes; the figures are drawn again.
    for (const EditRecord::SavedFigure& saved : edit.saved)
        for (FigureNode* node : saved.nodes)
            DropGeometry(node);
    std::unordered_set<const void*> restored;
    for (const EditRecord::SavedFigure& saved : edit.saved) {
        *saved.figure = saved.copy;
        restored.insert(saved.figure);
        for (size_t i = 0; i < saved.nodes.size(); ++i) {
            *saved.nodes[i] = saved.copies[i];
            saved.nodes[i]->map_key = 0;
            restored.insert(saved.nodes[i]);
        }
    }
    if (edit.listSaved) {
        m_firstFigure = edit.list.empty() ? nullptr : edit.list.front();
        for (size_t i = 0; i < edit.list.size(); ++i)
            edit.list[i]->next = i + 1 < edit.list.size() ? edit.list[i + 1] : nullptr;
        m_figureCount = edit.figureCount;
        m_pickedNode = edit.picked;
    }
    const std::unordered_set<const FigureRecord*> listed(edit.list.begin(), edit.list.end());

    // Figures the edit made go; what it removed comes back.
    std::unordered_set<const void*> freed;
    for (FigureRecord* figure : edit.created)
        if (restored.count(figure) == 0 && listed.count(figure) == 0 && freed.insert(figure).second)
            std::free(figure);
    edit.created.clear();
    std::vector<FigureRecord*> releasedFigures;
    for (FigureRecord* figure : edit.releasedFigures)
        if (restored.count(figure) == 0 && listed.count(figure) == 0 && freed.count(figure) == 0)
            releasedFigures.push_back(figure);
    edit.releasedFigures.swap(releasedFigures);
    std::vector<FigureNode*> releasedNodes;
    for (FigureNode* node : edit.releasedNodes)
        if (restored.count(node) == 0)
            releasedNodes.push_back(node);
    edit.releasedNodes.swap(releasedNodes);

    // The table as it was, as far as it takes it: rows only the refused
    // state has are deleted, the remembered figures' rows written again.
    if (m_table->IsOpen()) {
        std::set<std::pair<int, int>> keptKeys;
        for (const EditRecord::SavedFigure& saved : edit.saved)
            if (listed.count(saved.figure) != 0)
                for (FigureNode* node : saved.nodes)
                    keptKeys.insert({ saved.figure->number, node->node_number });
        m_table->SelectSegmentOrder();
        for (const auto& key : refusedKeys)
            if (keptKeys.count(key) == 0 && m_table->SeekRow(key.first, key.second))
                m_table->DeleteCurrentRow();
        bool stored = true;
        for (const EditRecord::SavedFigure& saved : edit.saved)
            if (listed.count(saved.figure) != 0)
                for (FigureNode* node : saved.nodes)
                    stored = m_table->StoreRow(node) != 0 && stored;
        if ((FlushTable() == 0 || !stored) && tableChanged) {
            // The table took part of the edit and would not take the figures
            // back: memory follows the table.
            std::set<int> numbers;
            for (const auto& key : refusedKeys)
                numbers.insert(key.first);
            for (const auto& key : keptKeys)
                numbers.insert(key.first);
            FollowTable(std::vector<int>(numbers.begin(), numbers.end()));
        }
    }

    // Nodes came back, went or took their old points: the index of the
    // points the figures use is made again from the figures as they now are.
    m_index.Rebuild(m_firstFigure);
    for (const EditRecord::SavedFigure& saved : edit.saved)
        if (listed.count(saved.figure) != 0)
            DrawFigure(saved.figure, 0, false);
    if (edit.listSaved && m_currentFigure != edit.current) {
        m_currentFigure = edit.current;
        if (CKestrelwickApp* app = GetApp())
            if (CTopoToolbar1* bar = app->GetTopoToolbar1())
                bar->SetCurrentFigure(GetLastNode(m_currentFigure));
    }
}

void CFigureDatabase::FollowTable(const std::vector<int>& numbers)
{
    ForgetLastAdded();
    for (int number : numbers) {
        std::vector<FigureRow> rows;
        m_table->SelectSegmentOrder();
        for (bool more = m_table->SeekFigure(number); more; more = m_table->Next()) {
            FigureRow row;
            m_table->ReadRow(row);
            if (row.figureNumber != number)
                break;
            rows.push_back(row);
        }
        FigureRecord* figure = FindFigure(number);
        std::vector<FigureNode*> nodes;
        if (figure != nullptr) {
            for (FigureNode* node = figure->first_node; node != nullptr; node = node->next) {
                DropGeometry(node);
                nodes.push_back(node);
            }
        }
        // The nodes the rows give, in order, reusing the figure's own.
        FigureRecord* building = figure != nullptr || rows.empty() ? figure : LoadFigureStart(rows.front());
        if (building == nullptr)
            continue;
        size_t reused = 0;
        FigureNode* tail = nullptr;
        building->first_node = nullptr;
        building->node_count = 0;
        for (const FigureRow& row : rows) {
            CCgPoint* point = m_points != nullptr ? m_points->FindPoint(row.pointId) : nullptr;
            if (point == nullptr || row.nodeNumber < 0)
                continue;
            FigureNode* node = reused < nodes.size() ? nodes[reused++] : NewNode(nullptr, row.nodeType);
            if (node == nullptr)
                break;
            cogo_point_init(&node->point);
            point->ToCogoPoint(&node->point);
            node->node_type = static_cast<int16_t>(row.nodeType);
            node->node_number = row.nodeNumber;
            node->figure = building;
            node->map_key = 0;
            node->previous = tail;
            node->next = nullptr;
            (tail != nullptr ? tail->next : building->first_node) = node;
            tail = node;
            ++building->node_count;
        }
        for (size_t i = reused; i < nodes.size(); ++i) {
            if (m_pickedNode == nodes[i])
                m_pickedNode = nullptr;
            std::free(nodes[i]);
        }
        if (!rows.empty()) {
            building->status = rows.front().status;
            building->sequence = static_cast<int16_t>(rows.front().sequence);
        }
        if (building->first_node == nullptr) {
            // No row of it is left: the figure goes.
            if (figure != nullptr)
                UnlinkFigure(figure);
            if (m_currentFigure == building)
                m_currentFigure = nullptr;
            std::free(building);
            continue;
        }
        if (figure == nullptr)
            AddFigure(building, false);
        DrawFigure(building, 0, false);
    }
    m_table->TakeWriteFailure();
}

void CFigureDatabase::FollowFirstRows(EditRecord& edit)
{
    if (!m_table->IsOpen())
        return;
    std::vector<FigureRecord*> figures;
    for (const EditRecord::SavedFigure& saved : edit.saved)
        figures.push_back(saved.figure);
    figures.insert(figures.end(), edit.created.begin(), edit.created.end());
    const std::unordered_set<const FigureRecord*> released(edit.releasedFigures.begin(), edit.releasedFigures.end());
    m_table->SelectSegmentOrder();
    for (FigureRecord* figure : figures) {
        if (released.count(figure) != 0 || figure->first_node == nullptr || !m_table->SeekFigure(figure->number))
            continue;
        FigureRow row;
        m_table->ReadRow(row);
        if (row.figureNumber != figure->number)
            continue;
        figure->status = row.status;
        figure->sequence = static_cast<int16_t>(row.sequence);
        figure->figure_type = static_cast<int16_t>(row.figureType);
    }
    m_table->TakeWriteFailure();
}
