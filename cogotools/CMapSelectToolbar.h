// The map select tool bar (frame mode 19): acts on a location chosen on the
// map. It shows the location's coordinates, sums the distances between
// successively chosen locations, turns a robotic total station towards the
// location and stores a new point there.
#pragma once

#include "foundation/cogo_obs.h"
#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

#include <memory>

class CMapSelectToolbar : public CXGToolbar {
    DECLARE_DYNCREATE(CMapSelectToolbar)
public:
    enum : UINT {
        IDD = 2189,
        IdLocation = 1774,
        IdDistance = 1776,
        IdMeasure = 1611,
        IdTurn = 2014,
        IdStore = 1771,
        IdClose = 52,
    };

    CMapSelectToolbar();
    ~CMapSelectToolbar() override;
    CMapSelectToolbar(const CMapSelectToolbar&) = delete;
    CMapSelectToolbar& operator=(const CMapSelectToolbar&) = delete;

    // The location chosen on the map (null resets it); every further
    // choice while the bar is open comes here again.
    void SetLocation(const cogo_point_rec* location);
    const cogo_point_rec& GetPosition() const { return *m_current; }
    const CString& GetLocationText() const { return m_locationText; }
    const CString& GetDistanceText() const { return m_distanceText; }
    double GetMeasuredDistance() const { return m_measured; }
    const cogo_obs_rec& GetTurnObservation() const { return m_turn; }
    int IsCommandEnabled(UINT id) const;
    CToolButton& GetMeasureButton() { return m_measureButton; }
    CToolButton& GetTurnButton() { return m_turnButton; }
    CToolButton& GetStoreButton() { return m_storeButton; }

    void OnMeasure();
    void OnTurn();
    void OnStore();
    void OnCloseTool();

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateButton(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void WriteTexts();
    void Layout();

    CToolButton m_measureButton;
    CToolButton m_turnButton;
    CToolButton m_storeButton;
    CToolButton m_closeButton;
    CString m_locationText;
    CString m_distanceText;
    std::unique_ptr<cogo_point_rec> m_current = std::make_unique<cogo_point_rec>();
    std::unique_ptr<cogo_point_rec> m_previous = std::make_unique<cogo_point_rec>();
    double m_measured = 0.0;
    cogo_obs_rec m_turn {};
    int m_initialised = 0;
    int m_needLayout = 1;
};
