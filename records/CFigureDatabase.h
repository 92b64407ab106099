// The project's figures (line work): numbered figures, each an ordered list
// of nodes that refer to stored points. Figures grow while the crew
// measures (AddPointToFigure with a line command), are edited by the line
// tools, follow their points when these are renamed, edited or deleted, are
// kept in the figures table (every change written through at once) and are
// written to LandXML as Chain elements.
//
// Threads: the user-interface thread and the GNSS controller thread (its
// automatic store adds points and sets the current figure) both reach the
// database. Every public operation takes the database's one lock (a
// recursive mutex, so that operations may call each other); a caller that
// walks the figure list itself holds GetLock() while it walks.
//
// Segment rule, used throughout: the segment that starts at a node is
// decided by the next node's type. Next type 0 or 6: the segment ends at the
// next node. Next type 1, 2 or 3: the next node is the arc's centre or
// middle point and the segment ends at the node after it (a partial arc
// when there is none). Arc middle nodes never start a segment.
#pragma once

#include "foundation/cogo_point.h"
#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "records/FigurePointIndex.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct FigureRecord;
struct fcf_feature_rec;
struct cogo_figure_rec;
struct cogo_figure_element_rec;
struct FigureRow;
class CFigureTable;
class CLandXmlWriter;
class CPointDatabase;
class CCgPoint;

// Node types: how the figure arrives at a node.
enum FigureNodeType : int16_t {
    FigureNodeStraight = 0, // straight from the previous node; also every arc end
    FigureNodeArcCentre = 1, // centre of a minor arc from the previous to the next node
    FigureNodeArcCentreMajor = 2, // as 1, the long way round
    FigureNodeOnArc = 3, // a point on an arc from the previous node to the next
    FigureNodeSpline = 6, // on a smooth curve through the run of spline nodes
};

// Line commands: how a new point joins a figure (also the coding tool bar's
// line-mode command ids).
enum FigureLineCommand : int {
    LineCommandStraight = 2332,
    LineCommandSpline = 2333,
    LineCommandArcThroughPoint = 2334,
    LineCommandArcByCentre = 2336,
};

// The command posted to the coding tool bar after a figure is made, split
// or converted.
inline constexpr int kFiguresChangedCommand = 2343;

// One node. Nodes and figures are zero-filled blocks from std::calloc; the
// database frees them with std::free.
struct FigureNode {
    FigureNode* previous;
    FigureNode* next;
    FigureRecord* figure;
    void* reserved;
    cogo_point_rec point; // a full copy of the point record
    int16_t node_type;
    int16_t arc_kind; // 0 straight, 1 arc by centre, 2 arc through a point (conversion only)
    // 1-based position in the figure. A line of continuous topography or an
    // attached polyline runs past 32,767 nodes: the number is as wide as the
    // count, and NODE_NUM (16 digits) holds every value of it.
    int32_t node_number;
    int32_t map_key;
};

// One figure.
struct FigureRecord {
    FigureRecord* next;
    int16_t number; // 1 to 32766, unique in the database
    int16_t sequence; // running number within the feature code; 0 without a code
    int16_t figure_type; // 0 for figures made here; 5 smooth, 6 from a DXF layer
    int16_t reserved;
    int32_t reserved_words[2];
    fcf_feature_rec* code;
    char description[33];
    int32_t created;
    int32_t status; // 0 active, 1 finished
    int32_t closed; // 1 when the figure ends on the point it starts with
    int32_t node_count;
    FigureNode* first_node;
    // The name of the code the figure was linked to, kept so that the figure
    // can be linked again when the feature code list is reloaded or the code
    // is deleted (the code record itself is then gone).
    char code_name[33];
};

class CFigureDatabase : public CLandXmlElement {
public:
    CFigureDatabase();
    ~CFigureDatabase() override;
    CFigureDatabase(const CFigureDatabase&) = delete;
    CFigureDatabase& operator=(const CFigureDatabase&) = delete;

    std::recursive_mutex& GetLock() const { return m_mutex; }

    // --- Creation and lookup ---------------------------------------------

    // Adds the point to the figure by the line command (0: nothing, none
    // returned). Without a figure a new one is made (number: the lowest
    // free at or above the project settings' current figure number; code:
    // the given one, else the list's first entry) and returned. With a
    // figure the node type follows the command: 2332 straight (a repeat of
    // the last ID adds nothing), 2333 spline (not closer than 0.00001 to the
    // last node), 2334 point on an arc and 2336 arc centre (type 2 with
    // `major`), neither as the first node, after another arc node or closer
    // than 0.001 to the last node; any other command straight. The node is
    // stored and the figure returned, also when nothing was added.
    // When the open figures table refuses the node (a full disk), neither the
    // node nor a new figure is kept and none is returned; the user is told
    // once (see StoreNode).
    FigureRecord* AddPointToFigure(const cogo_point_rec* point, int lineCommand, fcf_feature_rec* code,
        FigureRecord* figure, int spare, int major);
    // The lowest number at or above `start` (taken as 1 outside 1..32766)
    // that no figure uses; 0 when there is none.
    int NextFreeFigureNumber(int start) const;
    // 0 without a code; else 1 + the largest sequence among the figures of
    // this code entry.
    int NextSequenceForCode(const fcf_feature_rec* code) const;
    // A zero-filled figure, not linked (none when memory is short).
    FigureRecord* NewFigure();
    // Links the figure at the front of the list and counts it; marks it
    // closed when its last node is not its first and both refer to the same
    // stored point. Nothing is stored.
    FigureRecord* AddFigure(FigureRecord* figure, bool draw);
    FigureRecord* GetFirstFigure() const { return m_firstFigure; }
    int GetFigureCount() const { return m_figureCount; }
    // The first figure in the list with this number; none for 0.
    FigureRecord* FindFigure(int number) const;
    static FigureNode* GetLastNode(const FigureRecord* figure);
    static int CountNodes(const FigureRecord* figure);
    static bool HasSplineNodes(const FigureRecord* figure);
    // The first node whose map key is `key` (0 finds nothing).
    FigureNode* FindNodeByKey(int32_t key) const;
    // "%s:%d": the code name and the sequence; without a code name, the
    // code's description and the sequence followed by the figure's
    // description when that differs (any case). Empty for no figure.
    static CString FormatFigureLabel(const FigureRecord* figure);

    // --- Current and picked figure ---------------------------------------

    // The figure of that number (none for 0 or an unknown number) becomes
    // current; the coding bar's current line becomes its last node.
    void SetCurrentFigure(int number);
    FigureRecord* GetCurrentFigure() const { return m_currentFigure; }
    // As SetCurrentFigure for a figure chosen in a list; the coding bar
    // also shows the figure's label as its line text.
    void SelectCurrentFigure(FigureRecord* figure);
    void SetPickedNode(FigureNode* node);
    FigureNode* GetPickedNode() const { return m_pickedNode; }
    // Posts the figures-changed command to the coding bar.
    void NotifyFiguresChanged();

    // --- Editing ---------------------------------------------------------

    // Three nodes or more: the first point is appended as a straight node
    // and the figure marked closed and finished (in memory). Two nodes: the
    // "Figure contains only 1 segment. Cannot be closed." message.
    void CloseFigure(FigureRecord* figure);
    void SetFigureActive(FigureRecord* figure, bool active);
    // The operations below that change stored figures keep memory and the
    // table alike: when the open table refuses a write (a full disk), the
    // figures go back to what they were before the call, in memory and in
    // the table as far as it takes the rows back, and the caller gets the
    // failure (the user is told once, see StoreNode).

    // Reverses the node order; a linked figure takes the lowest free number
    // above its old one and its rows are rewritten. Answers the node that
    // now starts the segment the given node started before (none when the
    // table refused the change).
    FigureNode* ReverseFigure(FigureRecord* figure, FigureNode* node);
    // Moves the node and every node after it into a new figure (same code,
    // status, type and description), which is linked and returned (none
    // when the table refused the change).
    FigureRecord* SplitFigure(FigureNode* node);
    void ConvertFigureToSplines(FigureRecord* figure);
    void ConvertFigureToLines(FigureRecord* figure);
    // Cuts the figure at the node (neighbours not joined) and frees it;
    // with `deleteRow` its row goes too. 1, or 0 when the table refused.
    int DeleteNode(FigureNode* node, bool deleteRow);
    // Removes the segment that starts at the node: 1, or 0 when the table
    // refused the change.
    int DeleteSegment(FigureNode* node);
    // Deletes the figure's nodes; with `inDatabase` it is unlinked and its
    // rows deleted (1, or 0 when the table refused and the figure stays),
    // without it (a tool's own figure) it is only freed.
    int DeleteFigure(FigureRecord* figure, bool inDatabase);
    // Frees every node and figure; the table is not touched.
    void DeleteAll();
    // Asks, then deletes the figure (the current line ends with it). False
    // when not asked to, or when the table refused the deletion.
    bool ConfirmDeleteFigure(FigureRecord* figure);
    // Runs the figure list (all figures, or the active ones only); true
    // with the chosen figure when the list ends with OK on a figure.
    bool ChooseFigureFromList(FigureRecord** chosen, int showAll);
    void ConfirmDeleteSegment(FigureNode* node);

    // --- Following the point database ------------------------------------

    // Nodes of the old ID take the new one (and, with a point, its values):
    // 1, or 0 when the table refused and the nodes keep the old ID.
    int RenamePointInFigures(const char* oldId, const char* newId, CCgPoint* point);
    // Every node of the stored point (by its handle; a node without one, or
    // whose point is gone, by its ID, as a load links it) takes the point's
    // data as it now is, and each figure whose nodes changed is redrawn.
    // Nothing is stored: a row holds the ID only. The point database calls
    // it whenever a point's record is written over, so that no writer or
    // measure of a figure sees an old position. The nodes are found through
    // the index of the points the figures use, not by a walk of them all.
    void RefreshPointInFigures(CCgPoint* point);
    // A tool's own figure (never entered here: a segment or a line by points
    // the line chooser made) takes each node's point as it now is, by the
    // same rule; a node whose point is gone keeps what it holds. Tools that
    // hold such a line call it when they use it.
    void RefreshOwnFigure(FigureRecord* figure) const;
    // Figures that hold the point lose it: the segments that touch each
    // node of the point are removed (figures left with one node go), and a
    // figure whose only node is the point is deleted. Every figure is
    // visited. When the point stood inside a line (both its segments go),
    // the crew is told which line was cut. 1, or 0 when the table refused
    // and every figure keeps the point.
    int DeletePointFromFigures(const char* pointId);
    // Declared before an operation's lock, so that it ends after the lock
    // is released: the message of a table failure is shown by the outermost
    // operation only, and no other thread waits on the box. A batch (the
    // deletion of many points) declares one around its steps, so that the
    // crew reads what they did in one message, not one per point.
    class FailureReport {
    public:
        explicit FailureReport(CFigureDatabase* database);
        ~FailureReport();
        FailureReport(const FailureReport&) = delete;
        FailureReport& operator=(const FailureReport&) = delete;

    private:
        CFigureDatabase* m_database;
    };

    // --- Feature codes ---------------------------------------------------

    // Links every figure again to the entry of the loaded feature code list
    // named as its code was (the list's first entry when that code is gone).
    // `goingAway`, when given, is an entry about to be deleted: no figure is
    // left on it. Called after the list is (re)loaded and before a code is
    // deleted, so that no figure keeps a pointer to a freed entry.
    void RelinkFeatureCodes(const fcf_feature_rec* goingAway = nullptr);

    // --- Persistence (the figures table and the older figure files) ------

    // At project load: empties the database, opens (or creates) the
    // project's figures table and reads it; converts an older ".fig" or
    // ".kw2" file once, when the project has no table yet. False, with the
    // user told, when the project's table could neither be opened nor
    // created: every figure edit is then refused as a refused write is,
    // until a later open succeeds.
    bool Open(CPointDatabase* points);
    // The same with the project's files named by a base path (folder and
    // project name, no extension). An empty base is no project: figures
    // then live in memory only.
    bool Open(CPointDatabase* points, const CString& projectBase);
    // At project close: frees every figure and closes the project's figures
    // table, so that no lock of it outlives the project; figures then live in
    // memory only until the next Open.
    void Close();
    void Load();
    void Save();
    // Write the rows of every node of the figure, or of the one node, and
    // flush: 1, or 0 when the open table refused a row (without an open
    // table, when no project is open, the figures live in memory alone and
    // the answer is 1). A refusal starts a run of failures that one message
    // reports, shown when the outermost operation ends and without the
    // database's lock; the next write that succeeds ends the run. Changes
    // the table refused are taken back in memory by the operations that
    // store a node, a figure, a status or a node type.
    int StoreFigure(FigureRecord* figure);
    int StoreNode(FigureNode* node);
    static void RenumberNodes(FigureRecord* figure);
    // A figure from one record of an older figure file, linked without
    // drawing (nothing stored).
    FigureRecord* AddLegacyFigure(const cogo_figure_rec* record);
    // One LandXML Chain element for the figure. A chain whose list cannot
    // carry a point's name (empty, or holding a blank) is not written: the
    // answer is false and `refused` names the chain and the point.
    bool WriteChainXml(CLandXmlWriter& writer, const FigureRecord* figure, CString* refused = nullptr) const;
    int ReportMissingPoint(const char* pointId);
    CFigureTable& GetTable() { return *m_table; }
    const CString& GetTablePath() const { return m_tablePath; }
    CPointDatabase* GetPointCollection() const { return m_points; }

    // Fills a COGO figure from the database figure of the record's number:
    // the header (sequence, description, code name, start station 0, type,
    // closed flag) and, for alignments (0), cross-sections (3) and cubic
    // splines (5), one element per segment of its nodes, numbered from 1.
    // 0 when no record is given or no figure has that number.
    int BuildCogoFigure(cogo_figure_rec* record);

    // --- Segment geometry (a spline segment counts as straight) ----------

    // The next node's type; -1 without a node or a next node.
    static int GetSegmentType(const FigureNode* node);
    static FigureNode* GetSegmentEndNode(const FigureNode* node);
    // The end node when it has a next node itself, else none.
    static FigureNode* GetNextSegmentStart(const FigureNode* node);
    // Sets the COGO library's current element to the segment.
    static bool SetSegmentElement(const FigureNode* node);
    // The element's length; the slope length adds the elevation change
    // from the node to the segment's end node when both are set.
    static double GetSegmentLength(const FigureNode* node, bool horizontal);
    static double GetFigureLength(const FigureRecord* figure, bool horizontal);
    static bool GetSegmentArcCentre(const FigureNode* node, cogo_point_rec* centre);
    static bool GetSegmentRadius(const FigureNode* node, double* radius);
    // The long-way flag of the arc about `centre` from `start` to `end` that
    // turns clockwise (`major` 0) or counter-clockwise (`major` 1): 1 when
    // that arc is the long way round, 0 when it is the short way (an exact
    // half circle by cogo_arc_by_centre_turn's rule) or has no side.
    static int GetArcDirection(
        const cogo_point_rec* start, const cogo_point_rec* centre, const cogo_point_rec* end, int major);
    static int GetArcDirectionFromMidPoint(
        const cogo_point_rec* start, const cogo_point_rec* centre, const cogo_point_rec* end, int major);
    // Degrees; -99999999 without a node or a previous node.
    static double GetArrivalDirection(const FigureNode* node);
    static bool IsFigureClosed(const FigureRecord* figure);
    static bool GetFigureArea(const FigureRecord* figure, double* area, double* perimeter);
    static bool PointAtStationOnSegment(
        const FigureNode* node, double station, double offset, cogo_point_rec* point);
    static bool StationOffsetOnSegment(
        const FigureNode* node, cogo_point_rec point, double* station, double* offset, cogo_point_rec* foot);
    static bool PointAtDistanceAlongFigure(
        const FigureRecord* figure, double distance, double offset, cogo_point_rec* point);

    // --- Drawing ----------------------------------------------------------
    // Each segment is one piece of map geometry in the display segment of
    // the figure's feature code (shared with the points of that code); its
    // key is kept in the segment's start node. Without a map view nothing is
    // drawn. Map segments change only on the user-interface thread: drawing
    // asked for on another thread is posted to it.

    void DrawFigure(FigureRecord* figure, int32_t target, bool arrow);
    void DrawAllFigures();
    void DrawSegment(FigureNode* node, int32_t target, bool arrow);
    void HighlightActiveFigure(FigureNode* node);
    // Draws what a node just added at the end of its figure changes: the
    // segment it ends (a whole spline run when it joins one).
    void DrawAddedNode(FigureNode* node);

    // The report of the segment starting at the node and of its figure.
    static CString FormatFigureReport(const FigureNode* node);

    // A zero-filled node holding a copy of the point (an initialised record
    // when none), not linked; none when memory is short.
    static FigureNode* NewNode(const cogo_point_rec* point, int type);

private:
    // The largest figure number the figures table keeps.
    static constexpr int kHighestFigureNumber = 32766;
    // The largest node number a node takes (NODE_NUM holds more).
    static constexpr int32_t kHighestNodeNumber = INT32_MAX;
    void LinkCode(FigureRecord* figure, fcf_feature_rec* code);
    bool IsLinked(const FigureRecord* figure) const;
    void UnlinkFigure(FigureRecord* figure);
    int DeleteSegmentOf(FigureNode* node, bool* figureDeleted);
    void DropGeometry(FigureNode* node);
    void EraseNodeGeometry(FigureNode* node);
    // Opens the segment figures of the code are drawn into; answers how many
    // segments were opened (0: nowhere to draw).
    int OpenFigureSegment(FigureRecord* figure);
    // Draws the segment (or spline run) starting at the node into the open
    // segment, keeping keys when asked; answers the node the walk goes on
    // from and the arc direction (-1 straight or partial, 0 clockwise, 1
    // counter-clockwise, 2 spline).
    FigureNode* DrawNodeSegment(FigureNode* node, bool keepKey, int* direction, int32_t* key);
    void RefreshNodePoint(FigureNode* node);
    // The stored point a node stands for: by its handle, else (no handle, or
    // its point gone) by its ID; none when there is none.
    CCgPoint* PointOfNode(const FigureNode* node) const;
    // Whether the node stands for this point (see RefreshPointInFigures).
    bool NodeHoldsPoint(const FigureNode* node, const cogo_point_rec& point) const;
    void DrawActiveFigureSegments(FigureNode* node);
    // Flushes the open table: 1 when every write since the last flush
    // reached it, else 0 (also without an open table); a failure is noted
    // for the one message.
    int FlushTable();
    void NoteTableWrite(bool written);
    // True when changes must reach a table: one is open, or the project's
    // table should be and could not be opened (the change is then refused).
    bool TableExpected() const;
    static void ShowTableOpenFailure();
    // A message for the crew, shown with the table failure's when the
    // outermost operation ends (see FailureReport); notices of one
    // operation are shown together.
    void NoteNotice(const CString& title, const CString& text);
    static void ShowTableFailure(const CString& path, const CString& reason);
    // One edit of stored figures, begun after the database's lock is taken
    // and ended by Finish (or when it goes out of scope). The figures the
    // edit changes are remembered first (RememberFigure), the nodes and
    // figures it removes are kept until it ends (ReleaseNode,
    // ReleaseFigure), and figures it makes are noted (NoteCreatedFigure).
    // When the table refused any write, the outermost edit puts every
    // remembered figure back as it was and writes its rows again; edits
    // within it only answer whether a write was refused so far.
    struct EditRecord;
    class EditScope {
    public:
        explicit EditScope(CFigureDatabase* database);
        ~EditScope();
        EditScope(const EditScope&) = delete;
        EditScope& operator=(const EditScope&) = delete;
        // Flushes the table: 1 when every write of the edit reached it (or
        // no table is open), else 0.
        int Finish();

    private:
        CFigureDatabase* m_database;
        std::unique_ptr<EditRecord> m_record; // held by the outermost edit
        bool m_finished = false;
        int m_result = 1;
    };
    void RememberFigure(FigureRecord* figure);
    void NoteCreatedFigure(FigureRecord* figure);
    // Frees the node or figure, or keeps it until the open edit ends.
    void ReleaseNode(FigureNode* node);
    void ReleaseFigure(FigureRecord* figure);
    void NoteEditRefused();
    bool EditRefused() const;
    void TakeBackEdit(EditRecord& edit);
    // Makes the figures of these numbers what the table holds (a disk that
    // filled in the middle of an edit took part of it and refuses to take it
    // back): the nodes are kept where the rows still match them.
    void FollowTable(const std::vector<int>& numbers);
    // After an edit the table took: a figure's rows may still disagree on
    // the figure's own columns where a filling disk once took part of an
    // edit; the figure then has what its first row says, as a load gives.
    void FollowFirstRows(EditRecord& edit);
    void EndEdit(EditRecord& edit);
    // Unlinks the node from its neighbours and releases it (its row marked
    // deleted with `deleteRow`); no flush.
    void CutNode(FigureNode* node, bool deleteRow);
    // Every node of type `from` becomes `to` and is stored; when the table
    // refuses, the types are put back.
    void ConvertNodeTypes(FigureRecord* figure, int from, int to);
    FigureRecord* LoadFigureStart(const FigureRow& row);
    // False when the older file could not be read (nothing converted).
    bool ConvertLegacyFiles(const CString& projectBase);
    bool AddLegacySegment(FigureRecord* figure, FigureNode*& last, const cogo_figure_element_rec& entry);

    mutable std::recursive_mutex m_mutex;
    FigureNode* m_pickedNode = nullptr;
    CPointDatabase* m_points = nullptr;
    int m_figureCount = 0;
    FigureRecord* m_firstFigure = nullptr;
    FigureRecord* m_currentFigure = nullptr;
    std::unique_ptr<CFigureTable> m_table;
    CString m_tablePath;
    bool m_projectTable = false; // the open project has a figures table to write through
    int m_reportDepth = 0;
    bool m_tableFailing = false;
    bool m_failureToShow = false;
    CString m_failureReason;
    CString m_noticeTitle;
    CString m_notice;
    EditRecord* m_edit = nullptr; // the outermost open edit's record
    // The nodes of every linked figure by their point's handle and ID.
    FigurePointIndex m_index;
    // The node AddPointToFigure last added and its figure, so that a line
    // of continuous topography does not walk its whole length for every
    // point. Forgotten (ForgetLastAdded) by every change that cuts, moves,
    // reverses or frees nodes; a node appended since by other means fails
    // its check (it has a next node) and the figure is walked.
    FigureRecord* m_lastAddedFigure = nullptr;
    FigureNode* m_lastAddedNode = nullptr;
    void ForgetLastAdded()
    {
        m_lastAddedFigure = nullptr;
        m_lastAddedNode = nullptr;
    }
    FigureNode* LastNodeForAdding(FigureRecord* figure) const;
};
