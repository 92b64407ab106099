/*
 * Keeps the figures (lines made of point nodes) in memory and carries every edit through to the
 * figures table, the point index and the map. Figures form a singly linked list, and each has a
 * doubly linked chain of nodes that hold copies of their points. An edit usually makes a
 * FailureReport, takes the recursive mutex, opens an EditScope and calls RememberFigure before the
 * first change; Finish returns 0 when the table refused, and the figures are then put back. Rows
 * are found by figure number and node number, so a row must be sought before its node is
 * renumbered or moved. The report is declared before the lock, so its messages appear once the
 * lock is released.
 */
#include "records/CFigureDatabase.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_fcf.h"
#include "foundation/cogo_figure.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_values.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "records/CFigureListDlg.h"
#include "records/CFigureTable.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "shell/TopoToolbar1.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// An arc takes three nodes: start, one of these types, end. A node of these types therefore does
// not start a segment of its own, which the deleting and reversing code relies on.
bool IsArcMiddleType(int type)
{
    return type == FigureNodeArcCentre || type == FigureNodeArcCentreMajor || type == FigureNodeOnArc;
}

// The size counts the terminator: with a size of 4, "ABCDE" is stored as "ABC". A null source
// gives an empty text.
void CopyFigureText(char* to, size_t size, const char* from)
{
    std::snprintf(to, size, "%s", from != nullptr ? from : "");
}

// Whether a node's copy of a point already holds what the point now holds.
bool SamePointData(const cogo_point_rec& a, const cogo_point_rec& b)
{
    // Coordinates are compared exactly, so even the smallest change counts and leads to a redraw.
    return a.link == b.link && a.east == b.east && a.north == b.north && a.elevation == b.elevation
        && a.status == b.status && std::strcmp(a.id, b.id) == 0 && std::strcmp(a.code, b.code) == 0
        && std::strcmp(a.note, b.note) == 0;
}

} // namespace

// Raises the depth for as long as the report lives. Edits call one another, each with its own
// report, and only the one that brings the depth back to 0 speaks to the user.
CFigureDatabase::FailureReport::FailureReport(CFigureDatabase* database)
    : m_database(database)
{
    std::lock_guard<std::recursive_mutex> lock(m_database->m_mutex);
    ++m_database->m_reportDepth;
}

CFigureDatabase::FailureReport::~FailureReport()
{
    // What is to be shown is copied out under the lock, and the boxes open after it is released,
    // so a waiting user does not hold up other threads that need the figures.
    bool show = false;
    CString path;
    CString reason;
    CString noticeTitle;
    CString notice;
    {
        std::lock_guard<std::recursive_mutex> lock(m_database->m_mutex);
        // When DeletePointFromFigures calls DeleteFigure, the inner report goes from 2 to 1 and
        // stays silent; the outer one goes from 1 to 0 and shows what both have gathered.
        const bool outermost = --m_database->m_reportDepth == 0;
        show = outermost && m_database->m_failureToShow;
        if (show) {
            // Taken back under the lock, so that a failure is shown once.
            m_database->m_failureToShow = false;
            path = m_database->m_tablePath;
            reason = m_database->m_failureReason;
        }
        if (outermost) {
            noticeTitle = m_database->m_noticeTitle;
            notice = m_database->m_notice;
            m_database->m_noticeTitle.Empty();
            m_database->m_notice.Empty();
        }
    }
    if (show)
        ShowTableFailure(path, reason);
    if (!notice.IsEmpty()) {
        CMessageDlg box(noticeTitle);
        box.ShowOk(notice);
    }
}

// Gathers notices for the outermost FailureReport to show in one box: the first title stands and
// each further text goes on a new line. The caller holds the mutex and has a report alive, or the
// notice waits for the next one.
void CFigureDatabase::NoteNotice(const CString& title, const CString& text)
{
    if (m_notice.IsEmpty())
        m_noticeTitle = title;
    else
        m_notice += "\n";
    m_notice += text;
}

CFigureDatabase::CFigureDatabase()
    : m_table(std::make_unique<CFigureTable>())
{
    SetTypeId(kLandXmlTypeFigures);
}

CFigureDatabase::~CFigureDatabase()
{
    // Frees the memory only. The rows stay in the table, which is closed afterwards.
    DeleteAll();
    m_table->Close();
}

// --- Creation and lookup ----------------------------------------------------

FigureRecord* CFigureDatabase::NewFigure()
{
    // Zeroed memory gives null links and zero counts. It comes from calloc and must go back
    // through free, not delete. The caller owns the figure until AddFigure links it.
    return static_cast<FigureRecord*>(std::calloc(1, sizeof(FigureRecord)));
}

// Copies the point into the node, so later changes to the caller's record do not reach it. The
// node belongs to no figure until the caller sets its links and number.
FigureNode* CFigureDatabase::NewNode(const cogo_point_rec* point, int type)
{
    auto* node = static_cast<FigureNode*>(std::calloc(1, sizeof(FigureNode)));
    if (node == nullptr)
        return nullptr;
    if (point != nullptr)
        node->point = *point;
    else
        cogo_point_init(&node->point);
    node->node_type = static_cast<int16_t>(type);
    return node;
}

// Keeps the code's name beside the pointer, so that RelinkFeatureCodes can find the code again by
// name when the code list changes.
void CFigureDatabase::LinkCode(FigureRecord* figure, fcf_feature_rec* code)
{
    figure->code = code;
    CopyFigureText(figure->code_name, sizeof figure->code_name, code != nullptr ? code->name : "");
}

// Starts a figure with the point when none is given, else adds the point at the end of the figure.
// Null means that nothing was added because of bad input, no memory, no number left or a refused
// row. The figure itself comes back also when the point was passed over as a repeat.
FigureRecord* CFigureDatabase::AddPointToFigure(const cogo_point_rec* point, int lineCommand,
    fcf_feature_rec* code, FigureRecord* figure, int /*spare*/, int major)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (lineCommand == 0 || point == nullptr)
        return nullptr;

    if (figure == nullptr) {
        CKestrelwickApp* app = GetApp();
        cogo_job_rec* job = app != nullptr ? app->GetJobSettings() : nullptr;
        FigureRecord* made = NewFigure();
        if (made == nullptr)
            return nullptr;
        made->number = static_cast<int16_t>(NextFreeFigureNumber(job != nullptr ? job->figure_number : 1));
        made->sequence = static_cast<int16_t>(NextSequenceForCode(code));
        made->created = 1;
        LinkCode(made, code != nullptr ? code : cogo_fcf_find_or_first(""));
        if (made->code != nullptr)
            CopyFigureText(made->description, sizeof made->description, made->code->name);
        // An arc needs a node before it, so a figure begun with an arc command gets a straight
        // first node.
        FigureNode* first
            = NewNode(point, lineCommand == LineCommandSpline ? FigureNodeSpline : FigureNodeStraight);
        if (first == nullptr) {
            std::free(made);
            return nullptr;
        }
        first->figure = made;
        first->node_number = 1;
        made->first_node = first;
        made->node_count = 1;
        // Stored before it is linked and drawn: a figure the table refuses
        // is not kept.
        if (!StoreFigure(made)) {
            // Nothing links to the two yet, neither the list nor the index, so freeing them is all
            // the undoing there is.
            std::free(first);
            std::free(made);
            return nullptr;
        }
        AddFigure(made, true);
        NotifyFiguresChanged();
        return made;
    }

    FigureNode* last = LastNodeForAdding(figure);
    int type = FigureNodeStraight;
    switch (lineCommand) {
    case LineCommandStraight:
        // The same point twice in a row would make a segment without length; the figure is
        // returned unchanged, which is not a failure.
        if (last != nullptr && std::strcmp(last->point.id, point->id) == 0)
            return figure;
        break;
    case LineCommandSpline:
        // For a spline, a different point at practically the same place is passed over as well.
        if (last != nullptr
            && (std::strcmp(last->point.id, point->id) == 0 || cogo_distance(&last->point, point) < 0.00001))
            return figure;
        type = FigureNodeSpline;
        break;
    case LineCommandArcThroughPoint:
    case LineCommandArcByCentre:
        // An arc's middle node needs a start to lean on: there must be a last node, it must not be
        // an arc's middle itself, and the point has to lie at least 0.001 away from it.
        if (last == nullptr || IsArcMiddleType(last->node_type) || cogo_distance(&last->point, point) < 0.001)
            return figure;
        if (lineCommand == LineCommandArcThroughPoint)
            type = FigureNodeOnArc;
        else
            type = major != 0 ? FigureNodeArcCentreMajor : FigureNodeArcCentre;
        break;
    default:
        break;
    }

    if (last != nullptr && last->node_number == kHighestNodeNumber) {
        // A row numbered by another program at the top of NODE_NUM's range
        // leaves no number for a node after it: the point is refused, and
        // said so, rather than written over another node's row.
        CString text;
        text.Format(LoadFormatStr(0, "Line %s has no node number left after point %s: point %s is not added to it."),
            static_cast<const char*>(FormatFigureLabel(figure)), last->point.id, point->id);
        NoteNotice(LoadStr(22226, "Figures Database"), text);
        return nullptr;
    }
    FigureNode* node = NewNode(point, type);
    if (node == nullptr)
        return figure;
    node->figure = figure;
    if (last != nullptr) {
        last->next = node;
        node->previous = last;
        // Counted on from the last node's number, not from the number of nodes. After the first of
        // four nodes is cut, the rest are still 2, 3 and 4: the next is 5, while a number taken
        // from the count of 3 would be 4 and hit an existing row.
        node->node_number = last->node_number + 1;
    } else {
        figure->first_node = node;
        node->node_number = 1;
    }
    ++figure->node_count;
    // One row is sought by its whole key and written; the rest of the figure
    // is not touched.
    if (!StoreNode(node)) {
        // Not in the table, so not in the figure either.
        if (last != nullptr)
            last->next = nullptr;
        else
            figure->first_node = nullptr;
        --figure->node_count;
        std::free(node);
        return nullptr;
    }
    // The index and the remembered last node follow only after the row is stored, so neither can
    // point to a node that was freed on refusal.
    m_index.Add(node);
    m_lastAddedFigure = figure;
    m_lastAddedNode = node;
    // Only what the new node changes is drawn again: a long figure does not
    // cost its whole length on every point.
    DrawAddedNode(node);
    return figure;
}

// Spares the walk along a long figure when points are added one after another. The remembered node
// counts only while it still belongs to this figure and has nothing after it; methods that cut or
// reorder nodes call ForgetLastAdded first, since the pointer may otherwise lead to freed memory.
FigureNode* CFigureDatabase::LastNodeForAdding(FigureRecord* figure) const
{
    if (figure == m_lastAddedFigure && m_lastAddedNode != nullptr && m_lastAddedNode->figure == figure
        && m_lastAddedNode->next == nullptr)
        return m_lastAddedNode;
    return GetLastNode(figure);
}

// Finds the lowest unused number from start upwards: with 3, 4 and 6 in use and a start of 3 the
// answer is 5. Numbers below start are not offered even when free. The answer 0 means that none is
// left or that memory ran out.
int CFigureDatabase::NextFreeFigureNumber(int start) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A start outside the valid range begins at 1 instead.
    if (start <= 0 || start > kHighestFigureNumber)
        start = 1;
    if (m_firstFigure == nullptr)
        return start;
    std::vector<int> used;
    try {
        used.reserve(static_cast<size_t>(m_figureCount));
        for (const FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next)
            if (figure->number >= start)
                used.push_back(figure->number);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    std::sort(used.begin(), used.end());
    // The list is sorted, so start climbs past each used number and the first gap ends the search.
    // A number held twice does no harm: with 3, 3, 4 the second 3 is already below start and is
    // passed over.
    for (int number : used) {
        if (number == start)
            ++start;
        else if (number > start)
            break;
    }
    return start >= 1 && start <= kHighestFigureNumber ? start : 0;
}

// One more than the largest sequence of the same code: 1, 2 and 5 give 6, so gaps are not filled
// again. Codes are compared by address, and a figure without a code gets 0.
int CFigureDatabase::NextSequenceForCode(const fcf_feature_rec* code) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (code == nullptr)
        return 0;
    int largest = 0;
    for (const FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next)
        if (figure->code == code && figure->sequence > largest)
            largest = figure->sequence;
    return largest + 1;
}

// Takes over the figure and puts it at the front of the list. DeletePointFromFigures depends on
// that place, since its pass has already gone by the front when a figure is split off. The table
// is not written here.
FigureRecord* CFigureDatabase::AddFigure(FigureRecord* figure, bool draw)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (figure == nullptr)
        return nullptr;
    figure->next = m_firstFigure;
    m_firstFigure = figure;
    ++m_figureCount;
    for (FigureNode* node = figure->first_node; node != nullptr; node = node->next)
        m_index.Add(node);
    FigureNode* first = figure->first_node;
    FigureNode* last = GetLastNode(figure);
    // A single node is both first and last and does not make a closed figure.
    if (first != nullptr && last != first && last->point.link == first->point.link)
        figure->closed = 1;
    if (draw)
        DrawFigure(figure, 0, false);
    return figure;
}

// Number 0 stands for no figure. If two figures had the same number, the one nearer the front,
// linked later, would be found.
FigureRecord* CFigureDatabase::FindFigure(int number) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (number == 0)
        return nullptr;
    for (FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next)
        if (figure->number == number)
            return figure;
    return nullptr;
}

FigureNode* CFigureDatabase::GetLastNode(const FigureRecord* figure)
{
    if (figure == nullptr)
        return nullptr;
    FigureNode* node = figure->first_node;
    while (node != nullptr && node->next != nullptr)
        node = node->next;
    return node;
}

// Counts along the chain itself, so the result also holds in the middle of an edit, when
// node_count may not have caught up yet.
int CFigureDatabase::CountNodes(const FigureRecord* figure)
{
    int count = 0;
    if (figure != nullptr)
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            ++count;
    return count;
}

bool CFigureDatabase::HasSplineNodes(const FigureRecord* figure)
{
    if (figure != nullptr)
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            if (node->node_type == FigureNodeSpline)
                return true;
    return false;
}

// Key 0 marks a node without geometry on the map (see DropGeometry), so it matches nothing.
FigureNode* CFigureDatabase::FindNodeByKey(int32_t key) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (key == 0)
        return nullptr;
    for (FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next)
        for (FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            if (node->map_key == key)
                return node;
    return nullptr;
}

// Gives "KERB:2" for the second figure of a code named KERB. Without a code name the code's
// summary takes its place, and the figure's description is added when it differs from the summary
// in more than case.
CString CFigureDatabase::FormatFigureLabel(const FigureRecord* figure)
{
    CString label;
    if (figure == nullptr)
        return label;
    const fcf_feature_rec* code = figure->code;
    if (code != nullptr && code->name[0] != '\0') {
        label.Format("%s:%d", code->name, static_cast<int>(figure->sequence));
        return label;
    }
    const CString codeDescription(code != nullptr ? code->summary : "");
    label.Format("%s:%d", static_cast<const char*>(codeDescription), static_cast<int>(figure->sequence));
    if (codeDescription.CompareNoCase(figure->description) != 0)
        label += figure->description;
    return label;
}

// --- Current and picked figure ----------------------------------------------

void CFigureDatabase::SetCurrentFigure(int number)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // An unknown number, or 0, finds nothing and so clears the current figure; the bar is then
    // given a null node.
    m_currentFigure = FindFigure(number);
    // The coding bar's current line follows: the figure's last node.
    if (CKestrelwickApp* app = GetApp())
        if (CTopoToolbar1* bar = app->GetTopoToolbar1())
            bar->SetCurrentFigure(GetLastNode(m_currentFigure));
}

// Unlike SetCurrentFigure, takes the figure itself and also puts its label on the bar. For a null
// figure the line text is left as it is.
void CFigureDatabase::SelectCurrentFigure(FigureRecord* figure)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_currentFigure = figure;
    CKestrelwickApp* app = GetApp();
    CTopoToolbar1* bar = app != nullptr ? app->GetTopoToolbar1() : nullptr;
    if (bar == nullptr)
        return;
    bar->SetCurrentFigure(GetLastNode(figure));
    if (figure != nullptr)
        bar->SetLineText(FormatFigureLabel(figure));
}

void CFigureDatabase::SetPickedNode(FigureNode* node)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A null node is ignored and does not clear the pick. CutNode clears it when the picked node
    // goes.
    if (node == nullptr)
        return;
    m_pickedNode = node;
    CKestrelwickApp* app = GetApp();
    if (app != nullptr && app->GetMapView() != nullptr)
        app->GetMainFrame()->ShowLineToolbar(1, node);
}

void CFigureDatabase::NotifyFiguresChanged()
{
    CTopoToolbar1::PostCommandToBar(kFiguresChangedCommand);
}

// --- Editing ------------------------------------------------------------------

void CFigureDatabase::CloseFigure(FigureRecord* figure)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (figure == nullptr || figure->first_node == nullptr)
        return;
    // A figure can be closed from three nodes on: one is passed over silently, and two, a single
    // segment, get a message.
    const int count = CountNodes(figure);
    if (count <= 1)
        return;
    if (count == 2) {
        CMessageDlg box(LoadStr(22287, "Close Figure"));
        box.ShowOk(LoadStr(22288, "Figure contains only 1 segment. Cannot be closed."));
        return;
    }
    // Closing adds the first point again at the end: A, B, C becomes A, B, C, A. If the last node
    // already is that point, AddPointToFigure adds nothing and the figure is simply marked as
    // closed.
    const cogo_point_rec first = figure->first_node->point;
    if (AddPointToFigure(&first, LineCommandStraight, figure->code, figure, 0, 0) == nullptr)
        return;
    figure->closed = 1;
    figure->status = 1;
    DrawFigure(figure, 0, false);
}

void CFigureDatabase::SetFigureActive(FigureRecord* figure, bool active)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (figure == nullptr)
        return;
    // Refused, the figure keeps its status (see EditScope).
    EditScope edit(this);
    // The figure has to be remembered before its first change, as the scope can only put back what
    // it was shown.
    RememberFigure(figure);
    // Status 0 stands for an active figure and 1 for one that is not, the same value CloseFigure
    // sets.
    figure->status = active ? 0 : 1;
    StoreFigure(figure);
    edit.Finish();
}

// Compares addresses and does not look into the figure, so it also answers for a figure that was
// never put in the list.
bool CFigureDatabase::IsLinked(const FigureRecord* figure) const
{
    for (const FigureRecord* entry = m_firstFigure; entry != nullptr; entry = entry->next)
        if (entry == figure)
            return true;
    return false;
}

// Turns the order of the nodes round and returns the node at which the segment that began at the
// given node now starts. Null comes back for no figure, no node, or a refused edit.
FigureNode* CFigureDatabase::ReverseFigure(FigureRecord* figure, FigureNode* node)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (figure == nullptr)
        return nullptr;
    ForgetLastAdded();
    FigureNode* oldLast = GetLastNode(figure);
    if (IsLinked(figure)) {
        EditScope edit(this);
        RememberFigure(figure);
        const int oldNumber = figure->number;
        // The figure's own number is in use, so the search gives another: 7 becomes 8 if that is
        // free. Under the new number the renumbered rows cannot collide with those still waiting
        // under the old one: 7/3, 7/2, 7/1 become 8/1, 8/2, 8/3.
        figure->number = static_cast<int16_t>(NextFreeFigureNumber(oldNumber));
        m_table->SelectSegmentOrder();
        int32_t number = 1;
        for (FigureNode* walk = oldLast; walk != nullptr;) {
            // Read before the swap below, after which this link leads the other way.
            FigureNode* previous = walk->previous;
            // The row is sought under its old key, before the node gets its new number; afterwards
            // it could no longer be found. A node without a row gets a new one.
            const bool found = m_table->IsOpen() && m_table->SeekRow(oldNumber, walk->node_number);
            walk->node_number = number++;
            if (found)
                m_table->RewriteRow(walk);
            else
                m_table->AppendRow(walk);
            DropGeometry(walk);
            std::swap(walk->previous, walk->next);
            walk = previous;
        }
        figure->first_node = oldLast;
        if (edit.Finish() == 0)
            return nullptr; // back as it was, and drawn again
        DrawFigure(figure, 0, false);
    } else {
        // A figure outside the list has no rows to follow, so turning the links is enough.
        for (FigureNode* walk = oldLast; walk != nullptr;) {
            FigureNode* previous = walk->previous;
            std::swap(walk->previous, walk->next);
            walk = previous;
        }
        figure->first_node = oldLast;
    }
    if (node == nullptr)
        return nullptr;
    // Segments belong to their start node. If B began the segment B to C, the reversed chain reads
    // C, B and the segment now starts at C, the node before B. With an arc's middle in between,
    // the start lies one node further back.
    FigureNode* previous = node->previous;
    if (previous == nullptr || previous->node_type == FigureNodeSpline)
        return node;
    if (previous->node_type == FigureNodeStraight)
        return previous;
    if (IsArcMiddleType(previous->node_type))
        return previous->previous != nullptr ? previous->previous : node;
    return node;
}

// Makes a new figure of the node and all that follow it, with the same code, status, type and
// description but its own number and sequence. The old figure keeps what came before, possibly
// nothing. Returns null when the table refuses.
FigureRecord* CFigureDatabase::SplitFigure(FigureNode* node)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (node == nullptr || node->figure == nullptr)
        return nullptr;
    ForgetLastAdded();
    FigureRecord* from = node->figure;
    EditScope edit(this);
    RememberFigure(from);
    FigureRecord* split = NewFigure();
    if (split == nullptr)
        return nullptr;
    NoteCreatedFigure(split);
    split->number = static_cast<int16_t>(NextFreeFigureNumber(from->number));
    split->code = from->code;
    CopyFigureText(split->code_name, sizeof split->code_name, from->code_name);
    split->status = from->status;
    split->figure_type = from->figure_type;
    CopyFigureText(split->description, sizeof split->description, from->description);
    split->sequence = static_cast<int16_t>(NextSequenceForCode(from->code));
    split->created = 1;
    split->first_node = node;
    // A first node has no segment leading to it, so whatever type it had towards its former
    // neighbour no longer applies.
    node->node_type = FigureNodeStraight;
    // Cut here as well as by the caller: two figures must never share nodes.
    if (node->previous != nullptr)
        node->previous->next = nullptr;
    else if (from->first_node == node)
        from->first_node = nullptr;
    node->previous = nullptr;
    from->closed = 0;

    m_table->SelectSegmentOrder();
    int32_t moved = 0;
    for (FigureNode* walk = node; walk != nullptr; walk = walk->next) {
        // The row is still filed under the old figure and node number, so it is sought before
        // either is changed. Splitting figure 4 with five nodes at node 3 turns rows 4/3, 4/4, 4/5
        // into nodes 1, 2, 3 of the new figure.
        const bool found = m_table->IsOpen() && m_table->SeekRow(from->number, walk->node_number);
        walk->figure = split;
        walk->node_number = ++moved;
        if (found)
            m_table->RewriteRow(walk);
        else
            m_table->AppendRow(walk);
    }
    split->node_count = moved;
    // In that example three nodes move, and the count of the old figure goes from 5 to 2.
    from->node_count -= moved;
    // Linked only after the nodes have their new owner and numbers, as AddFigure files them in the
    // index and draws them.
    AddFigure(split, true);
    if (edit.Finish() == 0)
        return nullptr;
    NotifyFiguresChanged();
    return split;
}

void CFigureDatabase::ConvertFigureToSplines(FigureRecord* figure)
{
    ConvertNodeTypes(figure, FigureNodeStraight, FigureNodeSpline);
}

void CFigureDatabase::ConvertFigureToLines(FigureRecord* figure)
{
    ConvertNodeTypes(figure, FigureNodeSpline, FigureNodeStraight);
}

// Changes each node of one type into the other and leaves further types, such as arc middles,
// alone. The geometry of all nodes is dropped, even of those unchanged, because the figure is
// drawn again as a whole.
void CFigureDatabase::ConvertNodeTypes(FigureRecord* figure, int from, int to)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (figure == nullptr)
        return;
    // Refused, the figure keeps its node types (see EditScope).
    EditScope edit(this);
    RememberFigure(figure);
    for (FigureNode* node = figure->first_node; node != nullptr; node = node->next) {
        if (node->node_type == from) {
            node->node_type = static_cast<int16_t>(to);
            // A row that cannot be stored refuses the edit only while the table is open; with a
            // closed table the change lives in memory.
            if (m_table->StoreRow(node) == 0 && m_table->IsOpen())
                NoteEditRefused();
        }
        DropGeometry(node);
    }
    if (edit.Finish() == 1 || !IsLinked(figure))
        DrawFigure(figure, 0, false);
}

void CFigureDatabase::DropGeometry(FigureNode* node)
{
    // The map geometry goes with the key (unless the map reports the key
    // invalid: it is gone already).
    if (node == nullptr)
        return;
    // The geometry is erased while the node still has its key; setting it to 0 first would leave
    // the drawing without an owner on the map.
    EraseNodeGeometry(node);
    node->map_key = 0;
}

int CFigureDatabase::DeleteNode(FigureNode* node, bool deleteRow)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (node == nullptr)
        return 1;
    // Without the row only memory changes, so no scope is needed and the result is 1.
    if (!deleteRow) {
        CutNode(node, false);
        return 1;
    }
    EditScope edit(this);
    RememberFigure(node->figure);
    CutNode(node, true);
    return edit.Finish();
}

// Takes one node out, together with its geometry, index entry and, on request, its row. The
// neighbours are not joined: the chain is severed on both sides, so the caller has to cut at an
// end or first give the remaining nodes a figure. The node must not be used afterwards.
void CFigureDatabase::CutNode(FigureNode* node, bool deleteRow)
{
    ForgetLastAdded();
    FigureRecord* figure = node->figure;
    if (figure != nullptr && figure->first_node == node)
        figure->first_node = node->next;
    if (node->previous != nullptr)
        node->previous->next = nullptr;
    if (node->next != nullptr)
        node->next->previous = nullptr;
    DropGeometry(node);
    m_index.Remove(node);
    // Comes before the node is released, as the row is found through the node.
    if (deleteRow)
        m_table->DeleteRow(node);
    if (figure != nullptr)
        --figure->node_count;
    if (m_pickedNode == node)
        m_pickedNode = nullptr;
    ReleaseNode(node);
}

int CFigureDatabase::DeleteSegment(FigureNode* node)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    EditScope edit(this);
    if (node != nullptr)
        RememberFigure(node->figure);
    bool deleted = false;
    DeleteSegmentOf(node, &deleted);
    return edit.Finish();
}

// Removes the segment that starts at the node, within the edit the caller has opened. A segment
// inside the figure splits it, and one at an end shortens it. When figureDeleted comes back true,
// the figure and its nodes are gone and the caller must not touch them.
int CFigureDatabase::DeleteSegmentOf(FigureNode* node, bool* figureDeleted)
{
    *figureDeleted = false;
    if (node == nullptr)
        return 0;
    FigureRecord* figure = node->figure;
    FigureNode* r = node->next;
    if (r == nullptr || figure == nullptr)
        return FlushTable();

    // For an arc, r is the middle and e the end. Without e the arc is unfinished and only the
    // middle goes; with e as the last node both go and the figure ends at the start node.
    if (IsArcMiddleType(r->node_type)) {
        FigureNode* e = r->next;
        if (e == nullptr) {
            CutNode(r, true);
        } else if (e->next == nullptr) {
            CutNode(e, true);
            CutNode(r, true);
            DropGeometry(node);
        } else if (figure->first_node == node) {
            // Set by hand, because cutting r severs the start node from the rest. CutNode would
            // then find no next node and leave the figure empty.
            figure->first_node = e;
            CutNode(r, true);
            CutNode(node, true);
        } else {
            // The end of the arc begins a new figure with all that follows. Only then is r cut, as
            // the last node of what remains.
            SplitFigure(e);
            CutNode(r, true);
            DropGeometry(node);
        }
    } else if (figure->first_node == node) {
        CutNode(node, true);
    } else if (r->next != nullptr) {
        // The node after this one begins a figure of its own. It has at least one more node behind
        // it, so the new figure has a segment.
        SplitFigure(r);
        node->next = nullptr;
        DropGeometry(node);
    } else {
        CutNode(r, true);
        DropGeometry(node);
    }

    // One node alone is no line, so the whole figure goes with it.
    if (CountNodes(figure) == 1) {
        DeleteFigure(figure, true);
        *figureDeleted = true;
    } else {
        DrawFigure(figure, 0, false);
    }
    return FlushTable();
}

void CFigureDatabase::UnlinkFigure(FigureRecord* figure)
{
    ForgetLastAdded();
    // Walks over the links instead of the figures, so the head of the list needs no case of its
    // own. A figure that is not in the list changes nothing, and the count stays right.
    for (FigureRecord** link = &m_firstFigure; *link != nullptr; link = &(*link)->next) {
        if (*link == figure) {
            *link = figure->next;
            --m_figureCount;
            return;
        }
    }
}

// With inDatabase the rows go too and the figure leaves the list, all as one edit. Without it only
// the memory is released and the list is not touched, so such a figure must not be linked.
int CFigureDatabase::DeleteFigure(FigureRecord* figure, bool inDatabase)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (figure == nullptr)
        return 1;
    std::unique_ptr<EditScope> edit;
    if (inDatabase) {
        edit = std::make_unique<EditScope>(this);
        RememberFigure(figure);
    }
    // Done while the figure still exists, so that neither this class nor the coding bar keeps a
    // pointer to it.
    if (figure == m_currentFigure)
        SetCurrentFigure(0);
    // Works from the last node backwards, reading the previous link first because the node is gone
    // after the cut. Each cut is then at the open end, and no part of the chain is lost.
    for (FigureNode* node = GetLastNode(figure); node != nullptr;) {
        FigureNode* previous = node->previous;
        CutNode(node, inDatabase);
        node = previous;
    }
    if (!inDatabase) {
        ReleaseFigure(figure);
        return 1;
    }
    // Unlinked by identity: a figure of the same number that is not this one
    // must stay in the list.
    UnlinkFigure(figure);
    ReleaseFigure(figure);
    return edit->Finish();
}

// Empties the memory for good, without a scope to take it back. Table rows and map geometry are
// not touched. Nodes and figures come from calloc and are given back with free.
void CFigureDatabase::DeleteAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    ForgetLastAdded();
    while (m_firstFigure != nullptr) {
        FigureRecord* figure = m_firstFigure;
        m_firstFigure = figure->next;
        while (figure->first_node != nullptr) {
            FigureNode* node = figure->first_node;
            figure->first_node = node->next;
            std::free(node);
        }
        std::free(figure);
    }
    // The pointers and the index would otherwise lead to freed nodes.
    m_currentFigure = nullptr;
    m_pickedNode = nullptr;
    m_figureCount = 0;
    m_index.Clear();
}

bool CFigureDatabase::ConfirmDeleteFigure(FigureRecord* figure)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (figure == nullptr)
        return false;
    CString text;
    if (figure->first_node != nullptr) {
        const FigureNode* last = GetLastNode(figure);
        // A line has one segment fewer than nodes, counting node to node: four nodes are announced
        // as three segments.
        text.Format(LoadFormatStr(22290, "Delete line from point %s to point %s (%d segments)?"),
            figure->first_node->point.id, last->point.id, CountNodes(figure) - 1);
    } else {
        text = LoadStr(22291, "Delete line?");
    }
    CMessageDlg box(LoadStr(22289, "Delete Figure"));
    if (box.AskBeforeLosing(text) != 1)
        return false;
    // The current line ends with its figure (not when the figure stays).
    const bool current = figure == m_currentFigure;
    // Whether this was the current line has been settled before, since DeleteFigure clears the
    // current figure and releases this one.
    if (DeleteFigure(figure, true) == 0)
        return false;
    if (current)
        if (CKestrelwickApp* app = GetApp())
            app->SetLineMode(0);
    return true;
}

bool CFigureDatabase::ChooseFigureFromList(FigureRecord** chosen, int showAll)
{
    // The caller's variable is written only after a figure was really chosen; on cancel it keeps
    // its value. A caller that only wants the yes or no may pass null.
    CFigureListDlg dialog(nullptr);
    dialog.SetShowAll(showAll);
    if (dialog.DoModal() != IDOK || dialog.GetChosenFigure() == nullptr)
        return false;
    if (chosen != nullptr)
        *chosen = dialog.GetChosenFigure();
    return true;
}

void CFigureDatabase::ConfirmDeleteSegment(FigureNode* node)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The last node starts no segment, so there is nothing to ask about.
    if (node == nullptr || node->next == nullptr)
        return;
    const FigureRecord* figure = node->figure;
    CString first;
    first.Format(LoadFormatStr(22292, "Fig %s %d:%s"),
        figure != nullptr && figure->code != nullptr ? figure->code->name : "",
        figure != nullptr ? static_cast<int>(figure->sequence) : 0,
        figure != nullptr ? figure->description : "");
    // For an arc the segment ends at e, beyond its middle node r. If e is not there yet, the arc
    // is called partial and named by r instead.
    const FigureNode* r = node->next;
    const FigureNode* e = r->next;
    CString second;
    switch (r->node_type) {
    case FigureNodeStraight:
        second.Format(LoadFormatStr(22293, "Line from %s to %s"), node->point.id, r->point.id);
        break;
    case FigureNodeArcCentre:
    case FigureNodeArcCentreMajor:
        if (e != nullptr)
            second.Format(LoadFormatStr(22294, "Arc from %s to %s"), node->point.id, e->point.id);
        else
            second.Format(LoadFormatStr(22295, "Partial Arc from %s to %s"), node->point.id, r->point.id);
        break;
    case FigureNodeOnArc:
        if (e != nullptr)
            second.Format(
                LoadFormatStr(22296, "3pt Arc from %s thru %s to %s"), node->point.id, r->point.id, e->point.id);
        else
            second.Format(LoadFormatStr(22297, "Partial Arc from %s to %s"), node->point.id, r->point.id);
        break;
    default:
        break;
    }
    CString text;
    text.Format("%s\n%s\n%s", static_cast<const char*>(LoadStr(22299, "Delete Segment?")),
        static_cast<const char*>(first), static_cast<const char*>(second));
    CMessageDlg box(LoadStr(22298, "Delete Segment"));
    if (box.AskBeforeLosing(text) == 1)
        DeleteSegment(node);
}

// --- Following the point database ---------------------------------------------

int CFigureDatabase::RenamePointInFigures(const char* oldId, const char* newId, CCgPoint* point)
{
    // Follows a point's new ID into each node that carries the old one, as a single edit. It
    // returns 1 also when no node has the ID, as nothing had to be written then.
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (oldId == nullptr || newId == nullptr)
        return 1;
    EditScope edit(this);
    bool stored = false;
    for (FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next) {
        for (FigureNode* node = figure->first_node; node != nullptr; node = node->next) {
            if (std::strcmp(node->point.id, oldId) != 0)
                continue;
            RememberFigure(figure);
            // With a point given, the node's whole copy is renewed; without one just the ID
            // changes. The new ID is written after that, so it stands whichever ID the point
            // itself reports.
            if (point != nullptr) {
                cogo_point_init(&node->point);
                point->ToCogoPoint(&node->point);
            }
            CopyFigureText(node->point.id, sizeof node->point.id, newId);
            // The index has to be told after the node's link or ID changes, or
            // RefreshPointInFigures would look for it under the old ones.
            m_index.Refile(node);
            m_table->StoreRow(node);
            stored = true;
        }
    }
    return stored ? edit.Finish() : 1;
}

CCgPoint* CFigureDatabase::PointOfNode(const FigureNode* node) const
{
    if (m_points == nullptr || node == nullptr)
        return nullptr;
    // The handle comes first, as it still finds a point whose ID has changed. The ID is tried when
    // there is no link or the handle finds nothing.
    if (node->point.link != 0)
        if (CCgPoint* point = m_points->FromHandle(node->point.link))
            return point;
    return node->point.id[0] != '\0' ? m_points->FindPoint(node->point.id) : nullptr;
}

bool CFigureDatabase::NodeHoldsPoint(const FigureNode* node, const cogo_point_rec& point) const
{
    if (node->point.link == point.link)
        return true;
    // A node without a link, or whose point is gone (a re-process removed
    // it and stored the ID again), names its point by ID alone, as its row
    // does: a reload would tie it to this point too.
    if (std::strcmp(node->point.id, point.id) != 0)
        return false;
    return node->point.link == 0 || m_points == nullptr || m_points->FromHandle(node->point.link) == nullptr;
}

// Brings the copies in the nodes up to date with a changed point and draws the figures concerned.
// The table is not written, and a point without a handle is passed over.
void CFigureDatabase::RefreshPointInFigures(CCgPoint* point)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (point == nullptr || point->GetHandle() == 0)
        return;
    cogo_point_rec fresh;
    cogo_point_init(&fresh);
    point->ToCogoPoint(&fresh);
    std::vector<FigureNode*> nodes;
    // The index gives the candidates by link or ID, which saves a walk over all figures. They are
    // collected first, so that refiling a node does not disturb the loop.
    m_index.Find(fresh.link, fresh.id, nodes);
    std::vector<FigureRecord*> changed;
    for (FigureNode* node : nodes) {
        // A node that shares only the ID may belong to another living point and is left alone; one
        // that is already up to date costs no redraw.
        if (!NodeHoldsPoint(node, fresh) || SamePointData(node->point, fresh))
            continue;
        node->point = fresh;
        m_index.Refile(node);
        // A figure that holds the point several times, as a closed one does, is drawn once.
        if (node->figure != nullptr && std::find(changed.begin(), changed.end(), node->figure) == changed.end())
            changed.push_back(node->figure);
    }
    for (FigureRecord* figure : changed)
        DrawFigure(figure, 0, false);
}

void CFigureDatabase::RefreshOwnFigure(FigureRecord* figure) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (figure == nullptr)
        return;
    for (FigureNode* node = figure->first_node; node != nullptr; node = node->next) {
        const CCgPoint* point = PointOfNode(node);
        // A node whose point can no longer be found keeps its last copy, so the figure still has
        // coordinates there.
        if (point == nullptr)
            continue;
        cogo_point_rec fresh;
        cogo_point_init(&fresh);
        point->ToCogoPoint(&fresh);
        node->point = fresh;
    }
}

// Takes the point out of every figure by deleting the segments that touch it, all in one edit.
// With P deleted, A, B, P, C, D becomes the two lines A, B and C, D. From A, P, B nothing remains:
// B goes first, then A, and the lone P takes the figure with it.
int CFigureDatabase::DeletePointFromFigures(const char* pointId)
{
    FailureReport report(this);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (pointId == nullptr || *pointId == '\0')
        return 1;
    EditScope edit(this);
    for (FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next)
        for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
            if (std::strcmp(node->point.id, pointId) == 0) {
                // Once per figure is enough, so the inner loop ends at the first hit.
                RememberFigure(figure);
                break;
            }
    // The lines cut where the point stood inside them, by their labels.
    std::vector<CString> cut;
    // Passes over the whole list until one changes nothing: figures split
    // off during a pass are linked at the front, where the pass has already
    // been, and may hold the point too.
    bool changed = true;
    while (changed) {
        changed = false;
        FigureRecord* figure = m_firstFigure;
        while (figure != nullptr) {
            // Read in advance, because the figure may be gone by the end of this round.
            FigureRecord* following = figure->next;
            FigureNode* node = figure->first_node;
            while (node != nullptr) {
                if (std::strcmp(node->point.id, pointId) != 0) {
                    node = node->next;
                    continue;
                }
                if (node->previous == nullptr && node->next == nullptr) {
                    // The figure's only node: the figure goes. The walk goes
                    // on: every other figure that holds the point must lose
                    // it too, or the exports would still bend through it and
                    // a later point of the ID would come back into them.
                    DeleteFigure(figure, true);
                    break;
                }
                if (node->previous != nullptr && node->next != nullptr && !IsArcMiddleType(node->node_type)) {
                    // Both segments at the point go: the line is cut in two.
                    const CString label = FormatFigureLabel(figure);
                    // The label is noted before the cut, while the figure is whole, and each label
                    // only once.
                    if (std::find(cut.begin(), cut.end(), label) == cut.end())
                        cut.push_back(label);
                }
                // The start of a segment that touches the node: the node
                // itself when it starts one, else the nearest start before it
                // (for a last node, the segment that ends there).
                FigureNode* start = node;
                // In A, B, P the last node P starts nothing, so the walk goes back to B, whose
                // segment ends at P. An arc's middle leads back to the arc's start in the same
                // way.
                while (start != nullptr && (start->next == nullptr || IsArcMiddleType(start->node_type)))
                    start = start->previous;
                if (start == nullptr)
                    break; // nothing to remove: the figure stays as it is
                const int before = CountNodes(figure);
                bool deleted = false;
                DeleteSegmentOf(start, &deleted);
                changed = true;
                // A figure of two nodes has one segment, and without it the figure goes as well,
                // so its pointer must not be followed again.
                if (deleted || before <= 2)
                    break;
                // Begins again at the front, because the deletion may have freed the node or moved
                // it to another figure.
                node = figure->first_node;
            }
            figure = following;
        }
    }
    const int result = edit.Finish();
    // The user hears about cut lines only when the edit held; after a refusal the lines are whole
    // again.
    if (result == 1)
        for (const CString& label : cut) {
            CString text;
            text.Format(LoadFormatStr(0, "Point %s is deleted: line %s is cut where it stood."), pointId,
                static_cast<const char*>(label));
            NoteNotice(LoadStr(23858, "Delete Point"), text);
        }
    return result;
}

// --- Feature codes --------------------------------------------------------------

void CFigureDatabase::RelinkFeatureCodes(const fcf_feature_rec* goingAway)
{
    // Ties each figure to the code of its remembered name, ignoring case. A code about to be
    // removed is still in the list and is stepped over; pass null when none goes.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    fcf_feature_rec* head = cogo_fcf_first();
    // Figures whose code cannot be found take the first code that stays. LinkCode then also
    // replaces their remembered name, so they do not return to the earlier code by themselves.
    fcf_feature_rec* fallback = head;
    if (fallback == goingAway && fallback != nullptr)
        fallback = fallback->next;
    for (FigureRecord* figure = m_firstFigure; figure != nullptr; figure = figure->next) {
        fcf_feature_rec* found = nullptr;
        if (figure->code_name[0] != '\0') {
            for (fcf_feature_rec* entry = head; entry != nullptr; entry = entry->next) {
                if (entry != goingAway && CString(entry->name).CompareNoCase(figure->code_name) == 0) {
                    found = entry;
                    break;
                }
            }
        }
        LinkCode(figure, found != nullptr ? found : fallback);
    }
}

// True also when the project has a table that is not open at the moment, which tells a failure
// apart from a state in which no table is needed.
bool CFigureDatabase::TableExpected() const
{
    return m_table->IsOpen() || m_projectTable;
}

// Returns 1 only when the flush went through and no earlier row write had failed. Without an open
// table the answer is 0, but it is noted as a failure only if the project has one.
int CFigureDatabase::FlushTable()
{
    if (!m_table->IsOpen()) {
        // The project's table is missing: nothing can be kept.
        if (m_projectTable)
            NoteTableWrite(false);
        return 0;
    }
    const int flushed = m_table->Flush();
    // The failure mark is asked for first, so it is taken even when the flush itself failed and
    // cannot spoil the verdict on a later write.
    const bool written = !m_table->TakeWriteFailure() && flushed == 1;
    NoteTableWrite(written);
    return written ? 1 : 0;
}

void CFigureDatabase::NoteTableWrite(bool written)
{
    // One message for a run of failures (a full disk refuses every row);
    // the next write that succeeds starts a new run. Within an edit the
    // table refused, a later flush with nothing left to write is no such
    // write: the edit is taken back and tells the user once.
    if (written) {
        if (!EditRefused())
            m_tableFailing = false;
        return;
    }
    // Each failure refuses the running edit, though only the first of a run is put up for showing.
    NoteEditRefused();
    if (!m_tableFailing) {
        m_tableFailing = true;
        m_failureToShow = true;
        // Kept now, as the message appears only when the outermost FailureReport ends.
        m_failureReason = m_table->GetWriteFailureReason();
    }
}

// The reason is worked in by replacing the sentence about the file. A translated text that words
// it otherwise is shown without the reason. It is called after the lock is released, so path and
// reason come in as copies.
void CFigureDatabase::ShowTableFailure(const CString& path, const CString& reason)
{
    CString text;
    text.Format(LoadFormatStr(22300,
                    "The figures table %s could not be written. Changes to the figures are not kept until it "
                    "can be written again."),
        static_cast<const char*>(path));
    // Why, after the file's name, as the other tables' messages say it.
    if (!reason.IsEmpty())
        text.Replace(path + " could not be written.", path + " could not be written (" + reason + ").");
    CMessageDlg box(LoadStr(22226, "Figures Database"));
    box.ShowContinue(text);
}
