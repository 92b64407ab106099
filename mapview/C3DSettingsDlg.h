// The map's reference grids and the "Map Grid Settings" dialog: the planar
// grid ("xygrid" in the view's segment) laid out from an origin with
// lengths and intervals towards north and east, sized to the drawing when
// nothing is set and refused when its intervals would make more cells than
// the screen can show; and the vertical grid ("vertgrid") standing on the
// line from the setup's occupied point to its backsight point. The planar
// grid's geometry is kept in the project settings.
#pragma once

#include "foundation/cogo_point.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CSettingsFileCheck;

class C3DSettingsDlg : public CXGDialog {
public:
    static constexpr double kUnset = -99999999.0;
    enum : UINT {
        IDD = 715,
        IDC_ORIGIN_POINT = 1835,
        IDC_ORIGIN_NORTH = 2900,
        IDC_ORIGIN_EAST = 2901,
        IDC_ORIGIN_ELEVATION = 1284,
        IDC_LENGTH_NORTH = 764,
        IDC_LENGTH_EAST = 1837,
        IDC_INTERVAL_NORTH = 791,
        IDC_INTERVAL_EAST = 782,
        IDC_PLANAR_SOLID = 1420,
        IDC_VERTICAL_LINES = 1426,
        IDC_VERTICAL_SOLID = 1415,
        IDC_HEIGHT = 2659,
        IDC_AUTO_SIZE = 1151,
        IDC_LABEL_NORTH = 2661,
        IDC_LABEL_EAST = 2662,
    };
    // DoModal's answer when the user asked to pick the origin on the map.
    static constexpr int kPickOrigin = 3;

    explicit C3DSettingsDlg(CWnd* parent = nullptr);
    ~C3DSettingsDlg() override;

    // Builds (1) or removes (0) the planar grid. 1 when done; 0 with the
    // reason in `error` when the grid cannot be built (no map, nothing to
    // size it to, or too many cells), the old grid then removed.
    int ShowPlanarGrid(int show, CString* error = nullptr);
    // Builds (1) or removes (0) the vertical grid on the setup's line. 1 when
    // done; 0 when there is no map or no setup line to stand it on.
    int ShowVerticalGrid(int show);
    // Sizes the planar grid to the drawing: the box of what the view shows
    // (the grid itself left out), five cells each way, the origin at its
    // lower-left corner. False when the view shows nothing.
    bool AutoSize();

    // The most cells the grid may have along east and along north: one a
    // pixel of the screen's width and height.
    static int MostCellsEast();
    static int MostCellsNorth();

    // The planar grid's keys in section SETTINGS of the open project
    // settings file: written only when the origin easting is set (a value
    // still unset is left out); on
    // reading, a key with a value sets its field.
    void WriteProjectSettings() const;
    // Entries the grid cannot use keep the field and are named in `check`.
    void ReadProjectSettings(CSettingsFileCheck& check);

    double GetOriginX() const { return m_origin.east; }
    double GetOriginY() const { return m_origin.north; }
    double GetOriginZ() const { return m_origin.elevation; }
    void SetOrigin(double x, double y, double z) { m_origin.east = x, m_origin.north = y, m_origin.elevation = z; }
    void SetOriginPoint(const cogo_point_rec& point) { m_origin = point; }
    double GetLengthX() const { return m_eastLength; }
    double GetLengthY() const { return m_northLength; }
    void SetLengths(double east, double north) { m_eastLength = east, m_northLength = north; }
    double GetIntervalX() const { return m_eastInterval; }
    double GetIntervalY() const { return m_northInterval; }
    void SetIntervals(double east, double north) { m_eastInterval = east, m_northInterval = north; }
    double GetVerticalGridHeight() const { return m_height; }
    void SetVerticalGridHeight(double height) { m_height = height; }
    int IsPlanarShown() const { return m_planarShown; }
    int IsVerticalShown() const { return m_verticalShown; }
    void SetPlanarSolid(int solid) { m_planarSolid = solid; }
    int IsPlanarSolid() const { return m_planarSolid; }

    // ---- the dialog ----
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // A value edit was left: the texts are parsed into the fields and a
    // shown planar grid is rebuilt.
    void OnValueChanged();
    void OnAutoSize();
    void OnPlanarSolid();
    void OnVerticalSolid();
    void OnVerticalLines();
    void OnOriginPoint();

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPaint();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void UpdateTexts();
    void Layout();
    // Sets a visibility option on the view's grid segment and redraws.
    void SetGridVisibility(const char* segment, const char* option);

    cogo_point_rec m_origin {};
    double m_northLength = kUnset, m_eastLength = kUnset;
    double m_northInterval = kUnset, m_eastInterval = kUnset;
    double m_height = 5.0;
    int m_planarSolid = 0;
    int m_verticalSolid = 1;
    int m_verticalLines = 1;
    int m_planarShown = 0;
    int m_verticalShown = 0;
    // What Cancel restores.
    cogo_point_rec m_savedOrigin {};
    double m_savedLengths[2] = {kUnset, kUnset}, m_savedIntervals[2] = {kUnset, kUnset};
    // The edits' texts in the order origin north, east, elevation, north and
    // east length, north and east interval, height.
    CString m_texts[8];
    // The texts last put in the boxes for the values.
    CString m_shownTexts[8];
    CPointIdEdit m_edits[8];
    CToolButton m_originButton;
    CToolButton m_autoSizeButton;
};
