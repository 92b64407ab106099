// The parcel tool (tool-bar mode 20): opened when a parcel is picked on the
// map. It shows the parcel's description and owner, draws its boundary in
// the map's work area, and offers turning the boundary into project points,
// the Parcels Manager and closing.
#pragma once

#include "platform/base/CString.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

class CParcel;

class CParcelToolbar : public CXGToolbar {
public:
    enum : UINT {
        IDD = 2028,
        IDC_STAKEOUT = 1016,
        IDC_LIST = 923,
        IDC_CLOSE = 52,
        IDC_COORDINATE = 1771,
        IDC_INFO = 1774,
        IDC_INFO_LABEL = 1635,
    };

    CParcelToolbar();
    ~CParcelToolbar() override;

    void SetParcel(CParcel* parcel);
    // The parcel is the closing project's.
    void ForgetProject() override;
    CParcel* GetParcel() const { return m_parcel; }
    const CString& GetInfoText() const { return m_infoText; }
    // Draws the parcel's boundary into the map's "stakeline" work segment.
    void DrawBoundary();

    void OnCoordinate();
    void OnStakeout();
    void OnList();
    void OnCloseTool();

    CToolButton* GetButton(UINT id);
    void DoDataExchange(CDataExchange* dx) override;

protected:
    afx_msg void OnPaint();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    CToolButton m_stakeout;
    CToolButton m_list;
    CToolButton m_close;
    CToolButton m_coordinate;
    CString m_infoText;
    int m_layoutPending = 1;
    CParcel* m_parcel = nullptr;
};
