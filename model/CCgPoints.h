// The collection of points that the LandXML element "CgPoints" stands for:
// the project point database (bound to the project's point table) or a
// point set read from a LandXML file (in memory only). Every change to a
// project point is written back to the table record by record.
//
// Besides the point map (the ID index) the collection keeps an index of
// plan positions, built on the first position search and kept up to date
// by every store, save and delete, so that the duplicate check of an
// import does not walk every stored point.
//
// The collection owns its points (through the point map) and the elements
// of its child element map; its child element list does not own.
#pragma once

#include "model/CCgPoint.h"
#include "model/CPointTable.h"
#include "model/LandXmlCollections.h"
#include "model/PointPositionIndex.h"
#include "model/PointTableOrder.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CGridCtrl;
class CImageList;
struct fcf_feature_rec;

class CPointDatabase;
class CPointIdSeq;
struct GV_DISPINFO;

class CCgPoints : public CLandXmlElement {
public:
    using PointMap = CLandXmlElementMap<CCgPoint, true>;

    explicit CCgPoints(CLandXmlElement* parent = nullptr);
    ~CCgPoints() override;

    // "<CgPoints", desc and name when set, ">", every point, the child
    // element list and map, "</CgPoints>".
    void WriteXml(CLandXmlWriter& writer) override;
    // Deletes every point and flips the display-built and loaded bits; the
    // child element list and map stay.
    void Unload() override;

    virtual PointMap& GetPointMap() { return m_points; }
    virtual CLandXmlElementList<CLandXmlElement>& GetElementList() { return m_elements; }
    virtual CLandXmlMapElement<CLandXmlElement, true>& GetElementMap() { return m_elementMap; }

    // Set stores the value and raises the flag; Clear lowers the flag only.
    virtual CString GetDesc() const { return m_desc; }
    virtual void SetDesc(const CString& desc);
    virtual bool HasDesc() const { return m_hasDesc; }
    virtual void ClearDesc() { m_hasDesc = false; }
    virtual CString GetName() const { return m_name; }
    virtual void SetName(const CString& name);
    virtual bool HasName() const { return m_hasName; }
    virtual void ClearName() { m_hasName = false; }
    virtual int GetState() const { return m_state; }
    virtual void SetState(int state);
    virtual bool HasState() const { return m_hasState; }
    virtual void ClearState() { m_hasState = false; }
    virtual CString GetCode() const { return m_code; }
    virtual void SetCode(const CString& code);
    virtual bool HasCode() const { return m_hasCode; }
    virtual void ClearCode() { m_hasCode = false; }
    virtual int GetZoneNumber() const { return m_zoneNumber; }
    virtual void SetZoneNumber(int zone);
    virtual bool HasZoneNumber() const { return m_hasZoneNumber; }
    virtual void ClearZoneNumber() { m_hasZoneNumber = false; }
    virtual int GetDTMAttribute() const { return m_dtmAttribute; }
    virtual void SetDTMAttribute(int attribute);
    virtual bool HasDTMAttribute() const { return m_hasDtmAttribute; }
    virtual void ClearDTMAttribute() { m_hasDtmAttribute = false; }

    // At the end tag: marks the collection loaded when its load was
    // requested and its display built when its display was requested (the
    // segment held open for the points is closed).
    virtual void EndElement();
    // Closes the segment that ReadAttributes left open for the points of a
    // file, when it is still open (a read that stopped before the end tag).
    void CloseReadDisplay();
    // Whether ReadAttributes holds the collection's segment open for the
    // markers of the points being read.
    bool IsReadDisplayOpen() const { return m_readDisplayOpen; }
    // The number of points: of the table for the project collection, else
    // the number of CgPoint elements the reader counted in the file.
    virtual int GetPointCount() const;
    virtual void SetPointCount(int count) { m_storedPointCount = count; }

    // name, desc, code; state and DTMAttribute when their text is in the
    // table; zoneNumber when it is one number above 0. When the display is
    // requested and not built, the collection's segment is made and left
    // open (in the point set colour) for the markers of the points read
    // next, until EndElement.
    void ReadAttributes(LandXmlAttributes attributes);

    // True for the project point database (bound to its point table).
    bool HasTable() const { return m_hasTable; }
    bool HasOpenTable() const { return m_hasTable && m_tableOpened == 1; }
    CPointTable& GetPointTable() { return m_table; }
    // The points that have a table record, in the order of the table's ID
    // index, for walks in ID order. Kept in step with every store, rename
    // and delete made through the collection, and made again from the
    // table when the point map was changed some other way. Empty without
    // an open table.
    const PointTableOrder& GetTableOrder();
    // Whether that order is in step with the map as it stands, so that its
    // next use needs no walk of the table.
    bool IsTableOrderKept() const { return m_tableOrder.IsCurrent(m_points.GetChangeCount()); }

    // Binds the collection to its point table, opening the file or
    // creating it; 1 when the table is open. A failure says so in a box.
    int OpenOrCreate(const char* fileName);
    // Reads every record of the table into the map (ID order); 1, or 0
    // without an open table.
    int LoadFromTable();
    // Closes the point table (its project is closed): the points stay in
    // memory, and nothing more is stored through the collection.
    void CloseTable();
    // Writes a point: its record when the ID is known, else a new record
    // (stamped with the time) after which the map holds the point. 1 on
    // success; with auto-flush on, success means the table is flushed.
    int StorePoint(CCgPoint* point);
    // StorePoint for a point whose ID the caller has just found not stored
    // (the look-up is not made again).
    int StoreNewPoint(CCgPoint* point);
    // Rewrites the record of a known point; a refused write says so.
    int SavePoint(CCgPoint* point);
    // Renames a known point in its record; 1 only when the record was
    // written; otherwise the point keeps its ID. The map is re-keyed by the
    // caller (RekeyPoint).
    int RenamePoint(CCgPoint* point, const CString& newId);
    // Deletes the point's record (flushed), takes it out of the map and
    // destroys it; false, the point kept, when the record cannot be written.
    bool DeletePoint(CCgPoint* point);
    // 1: the table is flushed after every stored point (flushed at once
    // when switched on); 0 for a batch. Answers 1 unless switching on found
    // that the table could not commit: the batch's new records are then off
    // the table again (the engine said why), while their points are still
    // in the map for the caller to take back.
    int SetAutoFlush(int on);
    int GetAutoFlush() const { return m_autoFlush; }

    // Files the point under its ID in memory (no table write) and gives it
    // a handle of the recorded point database.
    void AddToMap(CCgPoint* point);
    // Files the point under its (new) name in place of `oldId`.
    void RekeyPoint(const CString& oldId, CCgPoint* point);

    // Paints the labels (ID, code, elevation, as the application's label
    // options ask) of the points in view onto the map window, after the map
    // has drawn. A nonzero argument starts a new redraw's count of points in
    // view: the density rule counts the collections of one redraw together.
    void DrawPointLabels(int resetCounter);

    // Makes the collection's map segment under its parent's, in the point
    // set colour, texts hidden, in the map font.
    void CreateDisplay(const char* name);
    // The display segment of a feature code, shared by the points and the
    // figures of the code: made on first use (inside `parent`, else inside
    // the collection's segment) and styled after the code; none without a
    // segment to make it in.
    int32_t GetStyleSegment(const CString& styleKey, fcf_feature_rec* code, int32_t parent = 0);

    // The point whose map marker has the key; none when no point has.
    CCgPoint* FindPointBySegment(int32_t key) const;
    // The point nearest a probe at the position (mode 1 slope distance, else
    // horizontal), when it lies within the tolerance.
    CCgPoint* FindPointAt(double tolerance, double north, double east, double elevation, int mode) const;
    CCgPoint* FindNearestPoint(double tolerance, const CCgPoint* probe, int mode) const;
    // The first point (in map order) whose northing, easting and elevation
    // each lie within the duplicate tolerance of the given ones: 1 and its
    // link in `link`; 0 when there is none.
    int FindPointByCoordinates(double east, double north, double elevation, int32_t* link);
    // The point nearest (north, east) in plan (of the given role when role
    // is not 0); of points at one distance the one whose ID `ids` orders
    // first, and of those the first in map order. Null when none qualifies.
    CCgPoint* FindNearestInPlan(double north, double east, int role, const CPointIdSeq& ids);
    double GetDuplicateTolerance() const { return m_duplicateTolerance; }

    // Every point's feature code looked up again (the default "No Desc"
    // code when its own is not in the list).
    void RelinkFeatureCodes();
    // The local time as yyyy-MM-ddThh:mm:ss (24-hour clock).
    static CString MakeTimeStamp();

    CPointDatabase* GetPointDatabase() const { return m_database; }
    void SetPointDatabase(CPointDatabase* database) { m_database = database; }
    // A point database's own collection keeps its points in memory without
    // a table: stores succeed there without a record.
    void SetMemoryStore(bool on) { m_memoryStore = on; }

    // ---- the points grid, statistics and the point picker ----
    // Prepares the grid of the points database dialog for this collection
    // in virtual mode (selection mode 0: several rows, 1: one row). Cells
    // are read from the point table when the grid draws them; one such
    // grid exists at a time.
    void FillGrid(CGridCtrl* grid, int selectionMode);
    // The grid's cell callback; always 1.
    static BOOL GridCallback(GV_DISPINFO* info, LPARAM lParam);
    // The number of shown columns (10).
    static int GetVisibleColumnCount();
    // A click on the heading row sorts by that column; a second click on
    // the sorted column reverses the order.
    void OnGridHeaderClick(CGridCtrl* grid, int row, int column);
    // Deletes the points of the selected rows (raw file record first).
    void DeleteSelectedRows(CGridCtrl* grid);
    // The point of the first selected row, or none.
    CCgPoint* GetPointAtRow(CGridCtrl* grid);
    // The point listed on a grid row (1 the first), or none.
    CCgPoint* GetPointOfRow(int row);
    // The points of the grid's rows whose first data column is selected, in
    // row order (Find selects rows that need not be one block).
    std::vector<CCgPoint*> GetSelectedRowPoints(const CGridCtrl* grid);
    // Whether the grid is the one the cell callback serves now.
    static bool IsServingGrid(const CGridCtrl* grid);
    // A grid that goes away: the callback stops serving it.
    static void ReleaseGrid(const CGridCtrl* grid);
    // The callback stops serving this collection's grid (the collection
    // goes away).
    void DetachGrid();
    // A point of this collection was stored, changed or deleted (`records`
    // the change in the table's record count): the grid it serves, shown
    // or not, lists the table as it is now, whoever made the change.
    void FollowChangeInGrid(int records);
    // Opens the store/edit point dialog on that point.
    void EditPointAtRow(CGridCtrl* grid);
    // The field id of the sort column, negative for descending.
    int GetSortKey() const { return m_sortKey; }
    // The statistics report of the project point collection.
    static CString GetStatisticsText();
    // The row icons: one strip of 16-pixel images on white (the mask
    // colour) that the point list, the parcel manager, the keyboard
    // shortcuts, the control pairs and the road editors make their image
    // lists from.
    enum : UINT { kRowIconBitmap = 430 };
    enum : int { kRowIconWidth = 16 };
    // Registers the row icons under kRowIconBitmap: the point roles and
    // states (10, 11, 16, 35, 36, 38, 39, 40), the use of a control pair
    // (12 not used, 13 used, 14 not usable), a folded list, an unfolded one
    // and one of its items (26, 27, 28), hidden or not current and visible
    // or current (32, 33) and the user button's mark (37). Every window
    // calls it before it makes its image list from the strip.
    static void RegisterRowIcons();
    // The modal point picker: mode 0 every point, mode 1 the points with
    // GNSS data. 1 and the chosen point in `point`; 0 leaves it alone.
    int SelectPoint(CCgPoint*& point, int mode, const CString& caption);

private:
    int Store(CCgPoint* point, bool known);
    // MakeTimeStamp's text, kept for the second it names.
    static const CString& TimeStampNow();
    void IndexPosition(CCgPoint* point);
    // A stored point's record was written over: the point database's
    // figures follow it (every rewrite of a point comes through here).
    void FollowRewrite(CCgPoint* point) const;
    // Builds the index of plan positions when it is not built or no longer
    // files every point of the map.
    void EnsurePositions();
    bool m_hasTable = false;
    bool m_hasDesc = false;
    bool m_hasName = false;
    bool m_hasState = false;
    bool m_hasCode = false;
    bool m_hasZoneNumber = false;
    bool m_hasDtmAttribute = false;
    CString m_name;
    CString m_desc;
    CString m_code;
    int m_zoneNumber = 0;
    int m_state = 0;
    int m_dtmAttribute = 0;
    PointMap m_points;
    CLandXmlMapElement<CLandXmlElement, true> m_elementMap;
    CLandXmlElementList<CLandXmlElement> m_elements;
    int m_storedPointCount = 0;
    int m_tableOpened = 0;
    int m_autoFlush = 1;
    bool m_memoryStore = false;
    CString m_tableFileName;
    double m_duplicateTolerance = 0.0001;
    CPointTable m_table;
    CPointDatabase* m_database = nullptr;
    PointPositionIndex m_positions;
    PointTableOrder m_tableOrder;
    std::unordered_map<std::string, int32_t> m_styleSegments;
    bool m_positionsBuilt = false;
    // The segment that ReadAttributes opened is still open.
    bool m_readDisplayOpen = false;
    // The points grid (FillGrid).
    int m_gridReady = 1;
    std::unique_ptr<CImageList> m_imageList;
    int m_gridRecordCount = 0;
    int16_t m_gridFieldCount = 0;
    int16_t m_sortKey = 1;
};
