// The point tool bar: the two-row strip shown over the map for the point
// the user tapped. It names the point in the map's message line and marks
// it, steps to the previous or next point, takes a typed ID, and starts the
// common actions on the point (inverse, drawing tool, perpendicular
// distance to lines, edit, delete, new point, list, recentre, stake out,
// seed a GNSS receiver's position). A LandXML or DXF point offers one
// action besides: storing it in the project.
#pragma once

#include "foundation/cogo_point.h"
#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

class CCgPoint;

class CPointToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CPointToolbar)
public:
    enum : UINT {
        IDD = 2031,
        IDC_POINT_ID = 2813,
        IDC_NEW = 2807,
        IDC_LIST = 2986,
        IDC_CLOSE = 2691,
        IDC_RECENTER = 1632,
        IDC_EDIT = 1184,
        IDC_STAKEOUT = 1995,
        IDC_NEXT = 1719,
        IDC_PREVIOUS = 1641,
        IDC_DELETE = 1188,
        IDC_PERPENDICULAR = 1152,
        IDC_DRAWING = 50,
        IDC_STORE = 2837,
        IDC_INVERSE = 2683,
        IDC_SEED = 53,
    };
    // Where the current point comes from (the record's status word).
    enum { OriginOther = 0, OriginProject = 1, OriginDxf = 2, OriginLandXml = 3 };

    CPointToolbar();
    ~CPointToolbar() override;

    // Shows the bar for the point (never null).
    void Open(CCgPoint* point);
    // Shows the bar for a picked DXF marker (the point is made from it and
    // kept by the bar); false when the item is no marker.
    bool OpenDxfMarker(class CDxfAttach* layer, int32_t key);
    // Re-reads the state; answers the point-valid flag.
    int Refresh();
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    void ForgetProject() override;

    void OnClose();
    void OnDrawing();
    void OnInverse();
    void OnPerpendicular();
    void OnStakeout();
    void OnRecenter();
    void OnPrevious();
    void OnNext();
    void OnList();
    void OnNew();
    void OnEdit();
    void OnStore();
    void OnDelete();
    void OnSeedGps();
    // The point ID box changed (`leaving` when it lost the focus).
    void OnPointIdChanged(bool leaving);

    // The seed record of a point's GNSS coordinates, six values: latitude
    // and longitude as stored, height and the three standard deviations
    // from the project distance unit to metres. False when the point has
    // no GNSS coordinates.
    static bool MakeSeed(const CCgPoint* point, double seed[6]);
    // Whether a connected receiver takes a seed position (the Seed button
    // shows only then).
    static bool SeedCapableReceiver();

    int IsPointValid() const { return m_pointValid; }
    CCgPoint* GetCurrentPoint() const { return m_current; }
    const cogo_point_rec& GetRecord() const { return m_record; }
    const CString& GetPointIdText() const { return m_pointId; }
    void SetPointIdText(const CString& text) { m_pointId = text; }
    const CString& GetMessageText() const { return m_message; }
    int IsCommandEnabled(UINT id) const;
    CToolButton& GetStoreButton() { return m_store; }

    void DoDataExchange(CDataExchange* dx) override;

protected:
    afx_msg void OnPaint();
    // The idle update enables each button by IsCommandEnabled.
    afx_msg void OnUpdateCommand(CCmdUI* state);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void ShowPointMarker(int clearOnly);
    void UpdateButtons();
    void Layout();
    void CopyPoint(CCgPoint* point);
    // Moves the bar to the point of the record's ID.
    void MoveToRecord(const cogo_point_rec& record);

    CToolButton m_new, m_list, m_close, m_recenter, m_edit, m_stakeout, m_next, m_previous, m_delete,
        m_perpendicular, m_drawing, m_store, m_inverse, m_seed;
    CString m_pointId;
    CPointIdEdit m_pointIdBox;
    int m_pointValid = 0;
    CCgPoint* m_current = nullptr;
    cogo_point_rec m_record {};
    int m_layoutPending = 1;
    CString m_message;
    // A DXF point made from a pick lives here (the layer keeps none).
    CCgPoint* m_ownedPoint = nullptr;
};
