// The Parcels Manager: a modeless two-column tree-style grid of the
// document's parcel collections and their parcels. The user shows or hides
// a collection on the map, expands or collapses it, marks one parcel as the
// current parcel, selects a parcel and turns the selected parcel's boundary
// into project points (and optionally a figure).
#pragma once

#include "platform/grid/GridCtrl.h"
#include "platform/win/ImageList.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CParcel;
class CParcels;
class CLandXmlElement;
class CParcelsCollection;

class CParcelManagerDlg : public CXGDialog {
public:
    enum : UINT { IDD = 2559, IDC_COORDINATE = 1771, IDC_STAKEOUT = 1016, IDC_GRID = 1150 };
    // Row images of the program's row icons (CCgPoints::RegisterRowIcons).
    enum : int {
        ImageCollapsed = 26,
        ImageExpanded = 27,
        ImageParcel = 28,
        ImageOff = 32,
        ImageOn = 33,
    };

    explicit CParcelManagerDlg(CWnd* parent);
    ~CParcelManagerDlg() override;

    void SetParcelCollection(CParcelsCollection* collection) { m_collection = collection; }
    void SetSelectedParcel(CParcel* parcel) { m_selectedParcel = parcel; }
    CParcel* GetSelectedParcel() const { return m_selectedParcel; }
    CParcel* GetCurrentParcel() const { return m_currentParcel; }

    // Refills the grid from the collection.
    void FillList();
    // A click on a cell (what the grid's click notification does).
    void OnGridClick(int row, int column);
    void OnCoordinate();
    void OnStakeout();

    CGridCtrl& GetGrid() { return m_grid; }
    CToolButton& GetCoordinateButton() { return m_coordinate; }
    CToolButton& GetStakeoutButton() { return m_stakeout; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void EnableButtons(bool enable);
    // Forgets parcels that are no longer in the collection.
    void DropVanishedParcels();

    CToolButton m_coordinate;
    CToolButton m_stakeout;
    CGridCtrl m_grid;
    CParcel* m_selectedParcel = nullptr;
    CParcelsCollection* m_collection = nullptr;
    CParcel* m_currentParcel = nullptr;
    CImageList m_images;
    int m_expandOnce = 0;
};
