// "Tape Layout": laying out a point with two tapes from a baseline. The
// crew names two stored points A and B and the point to lay out; the
// dialog shows the baseline length and the horizontal distances from A and
// from B, and sketches the baseline and the two tapes on the map. It
// stores nothing. Kept by the setup manager once made.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CCgPoint;

class CTapeLayoutDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2981,
        IDD_LANDSCAPE = 2982,
        IdPointA = 2993,
        IdPointB = 752,
        IdStatus = 975,
        IdLayoutPoint = 772,
        IdDistanceA = 2994,
        IdDistanceB = 2995,
    };
    // The map sketch of the baseline and the tapes.
    static constexpr const char* kSketchName = "tapestaking";

    CTapeLayoutDlg();
    ~CTapeLayoutDlg() override;

    // Shows the dialog and refreshes it from the points already entered.
    void Show();
    void UpdateResults();

    const CString& GetStatusText() const { return m_statusText; }
    const CString& GetDistanceAText() const { return m_distanceAText; }
    const CString& GetDistanceBText() const { return m_distanceBText; }
    CCgPoint* GetPointA() const { return m_points[0]; }
    CCgPoint* GetPointB() const { return m_points[1]; }
    CCgPoint* GetLayoutPoint() const { return m_points[2]; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnPointAChanged();
    afx_msg void OnPointBChanged();
    afx_msg void OnLayoutPointChanged();
    afx_msg void OnPointALeft();
    afx_msg void OnPointBLeft();
    afx_msg void OnLayoutPointLeft();
    DECLARE_MESSAGE_MAP()

private:
    // Resolves box `index` (A, B, layout point) to a stored point; with
    // `message` an ID that is not stored is said.
    void Resolve(int index, int message);
    void DrawSketch(bool closing);

    CPointIdEdit m_boxes[3];
    CString m_texts[3];
    CCgPoint* m_points[3] = { nullptr, nullptr, nullptr };
    CString m_statusText, m_distanceAText, m_distanceBText;
};
