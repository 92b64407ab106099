// CRoadsManagerDlg: the entry to road work. It lists the road sets of the
// project's LandXML data, each with its roads while it is expanded, adds
// and deletes roads, draws the selected road in the map and opens a road
// in the Road Editor. The staking controller makes it once and keeps it,
// hidden between uses. It never writes a file: its changes reach the disk
// with the Road Editor's next save.
#pragma once

#include "ui/XGDialog.h"

#include <memory>

class CAlignment;
class CAlignments;
class CAlignmentsCollection;
class CGridCtrl;
class CImageList;
class CLandXmlElement;
class CNDCControl;
class CToolButton;
struct NMHDR;

class CRoadsManagerDlg : public CXGDialog {
    DECLARE_DYNAMIC(CRoadsManagerDlg)
public:
    enum : UINT {
        IDD = 2171,
        IdGrid = 1150,
        IdPreview = 2611,
        IdAddRoad = 2807,
        IdManageRoad = 1184,
        IdDeleteRoad = 1188,
        IdMapView = 1186,
    };
    // The images of the rows: a closed and an open road set, a road.
    enum : int { ImageClosedSet = 26, ImageOpenSet = 27, ImageRoad = 28 };

    explicit CRoadsManagerDlg(CWnd* parent = nullptr);
    ~CRoadsManagerDlg() override;
    CRoadsManagerDlg(const CRoadsManagerDlg&) = delete;
    CRoadsManagerDlg& operator=(const CRoadsManagerDlg&) = delete;

    BOOL OnInitDialog() override;

    // Shows the collection's road sets, `roadSet` current (may be none),
    // no road selected.
    void SetRoadSet(CAlignmentsCollection* collection, CAlignments* roadSet);
    void FillRoadList();
    // Opens or folds a road set and lists the roads again.
    void ToggleRoadSet(CAlignments* set);
    void UpdateButtons();
    // Draws the selected road in the map's work area; only clears it with
    // `clearOnly`.
    void DrawSelectedRoad(int clearOnly);
    // Hides the manager and has the staking controller open the Road
    // Editor on the road.
    void OpenRoad(CAlignment* road);

    afx_msg void OnAddRoad();
    afx_msg void OnManageRoad();
    afx_msg void OnDeleteRoad();
    afx_msg void OnMapView();
    afx_msg void OnClose();

    CGridCtrl* GetGrid() const { return m_grid.get(); }
    CToolButton* GetToolButton(UINT id) const;
    CNDCControl* GetPreview() const { return m_preview.get(); }
    CAlignmentsCollection* GetCollection() const { return m_collection; }
    CAlignments* GetCurrentRoadSet() const { return m_roadSet; }
    CAlignment* GetSelectedRoad() const { return m_selectedRoad; }
    // Forgets a road about to be deleted elsewhere.
    void ForgetRoad(const CAlignment* road);

protected:
    void OnCancel() override;
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnGridDblClick(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // The road or road set of a tapped row, or none.
    CLandXmlElement* TappedElement(const NMHDR* header) const;
    // The road set a new road goes into: the current one, else the first.
    CAlignments* RoadSetForAdding();

    CAlignmentsCollection* m_collection = nullptr;
    CAlignments* m_roadSet = nullptr;
    CAlignment* m_selectedRoad = nullptr;
    int m_firstFillDone = 0;
    std::unique_ptr<CGridCtrl> m_grid;
    std::unique_ptr<CImageList> m_images;
    std::unique_ptr<CNDCControl> m_preview;
    std::unique_ptr<CToolButton> m_addRoad, m_manageRoad, m_deleteRoad, m_mapView;
};
