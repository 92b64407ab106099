// The Satellite Plot dialog: the satellites the connected receiver reports,
// as a sky plot (azimuth and elevation around the zenith, north up, with
// the elevation mask and each satellite marked used or not) or as a list
// (number, azimuth, elevation, signal to noise). The first bottom button
// switches between the two, a third (offered only for a receiver with
// GLONASS) switches GLONASS tracking. Refreshed every 5 s.
#pragma once

#include "gnss/CGnssData.h"
#include "gnssui/GnssDialogSupport.h"
#include "platform/grid/GridCtrl.h"
#include "ui/XGDialog.h"

#include <memory>

class CImageList;

class CGPSDlgSkyPlot : public CXGDialog {
public:
    enum : UINT { IDD = 2792, IDC_GRID = 1150 };
    // The list's images: a satellite used in the solution, and one not used.
    enum : int { ImageUnused = 12, ImageUsed = 13 };

    explicit CGPSDlgSkyPlot(CWnd* parent = nullptr);
    ~CGPSDlgSkyPlot() override;

    BOOL OnInitDialog() override;
    // 0 the plot, 1 the list.
    void SetView(int view);
    int GetView() const { return m_view; }
    // Asks the receiver for its satellites (answered on the query thread)
    // and shows the last record.
    void Refresh();
    CGridCtrl& GetGrid() { return m_grid; }
    const CRect& GetPlotRect() const { return m_plotRect; }

    // The plot's geometry. The horizon's radius: 0.4 of the smaller side.
    static int PlotRadius(const CRect& plot);
    // The radius of the ring of an elevation (whole degrees).
    static int RingRadius(int radius, int elevation);
    // Where a satellite of that azimuth and elevation stands.
    static CPoint SatellitePosition(CPoint centre, int radius, int azimuth, int elevation);
    // Paints the sky plot of `satellites` into `plot`, the mask ring at
    // `elevationMask` degrees.
    static void DrawPlot(
        CDC* dc, const CRect& plot, const CGnssSatList& satellites, int elevationMask, CFont& font);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnToggleGlonass();
    afx_msg LRESULT OnQueryDone(WPARAM kind, LPARAM answer);
    DECLARE_MESSAGE_MAP()

private:
    void UpdateGlonassButton();
    void SetupList();
    void FillList();

    int m_view = 0;
    CRect m_plotRect;
    CFont m_font;
    CGridCtrl m_grid;
    std::unique_ptr<CImageList> m_images;
    CGnssData m_data;
    GnssQueryGate m_queries { this };
};
