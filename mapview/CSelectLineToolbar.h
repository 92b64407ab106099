// The line selection tool bar: the one bar through which tools obtain a
// line. The user picks a whole figure (project line work or a DXF line), a
// figure segment, or defines a line by points (straight, arc clockwise or
// counter-clockwise about a centre, arc through three points); the line is
// highlighted on the map, described, its direction can be switched, and OK
// hands a figure record to the tool that asked.
//
// Switching the direction of a picked figure is a preview until OK: the
// stored figure is reversed only when the user confirms, and Cancel leaves
// it as it was. Every line handed out stays valid until the requester lets
// it go (ReleaseLine) or the bar is destroyed.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/ColorStatic.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGToolbar.h"

#include <vector>

class CCgPoint;
struct cogo_point_rec;
struct FigureNode;
struct FigureRecord;

class CSelectLineToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CSelectLineToolbar)
public:
    enum : UINT {
        IDD = 2905,
        IDC_SWITCH = 1983,
        IDC_CANCEL = 1501,
        IDC_OK = 1481,
        IDC_LABEL_ARC = 2948,
        IDC_LABEL_START = 2938,
        IDC_LABEL_END = 2946,
        IDC_LABEL_MODE = 1084,
        IDC_INFO = 2799,
        IDC_LABEL_TYPE = 2942,
        IDC_START = 2939,
        IDC_END = 2947,
        IDC_ARC = 2949,
        IDC_LINE_TYPE = 2804,
        IDC_MODE = 1246,
    };
    enum { ModeFigure = 1, ModeSegment = 2, ModePoints = 3 };
    enum { TypeStraight = 0, TypeArcCw = 1, TypeArcCcw = 2, TypeArc3Point = 3 };

    CSelectLineToolbar();
    ~CSelectLineToolbar() override;

    // Opens a selection: nothing chosen, in the mode and line type of the
    // last use.
    void Open();
    // The chosen line: the picked figure (mode 1) or the bar's result
    // figure (modes 2 and 3); none after Cancel.
    FigureRecord* GetSelectedLine() const { return m_chosenLine; }
    // The line a tool chose by other means (the line tool's Stake).
    void SetChosenFigure(FigureRecord* figure) { m_chosenLine = figure; }
    FigureRecord* GetChosenFigure() const { return m_chosenLine; }
    // The requester is done with a line the bar made; it is freed.
    void ReleaseLine(FigureRecord* figure);
    // Whether `figure` is a line the bar made (a segment or a line by
    // points) that no requester has let go yet.
    bool HoldsLine(const FigureRecord* figure) const;

    // Map picks: code 2382 with a figure node (modes 1 and 2, in `object`)
    // or a point element (mode 3).
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    void ForgetProject() override;

    void OnModeChange();
    void OnLineTypeChange();
    void ResolvePointIds();
    // A point box got (1) or lost (0) the focus; `box` 1 start, 2 end, 3 arc.
    void OnPointBoxFocus(int box, int gained);
    void OnSwitchDirection();
    void OnOk();
    void OnCancel();
    void DrawSelection(int clearOnly);
    void UpdateInfoText();

    int GetMode() const { return m_mode; }
    int GetLineType() const { return m_lineType; }
    int IsLineReady() const { return m_lineReady; }
    int IsReversePending() const { return m_reversePending; }
    const CString& GetInfoText() const { return m_infoText; }
    FigureNode* GetPickedSegment() const { return m_pickedSegment; }
    CValueCombo& GetModeList() { return m_modeList; }
    CPointIdEdit& GetStartBox() { return m_startBox; }
    CPointIdEdit& GetEndBox() { return m_endBox; }
    CValueCombo& GetLineTypeList() { return m_lineTypeList; }
    void SetPointIds(const CString& start, const CString& end, const CString& arc)
    {
        m_startId = start, m_endId = end, m_arcId = arc;
    }
    const CString& GetStartId() const { return m_startId; }
    const CString& GetEndId() const { return m_endId; }
    CToolButton& GetOkButton() { return m_ok; }

    void DoDataExchange(CDataExchange* dx) override;

protected:
    afx_msg void OnPaint();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void UpdateButtons();
    void EndPickRouting();
    void ListenForPicks(int pickMode);
    // The figure the map shows and OK works on: the picked one, or its
    // reversed preview.
    FigureRecord* ShownFigure() const;
    FigureNode* ShownSegment() const;
    void DropPreview();
    FigureRecord* MakeFigure();
    void AppendNode(FigureRecord* figure, const cogo_point_rec* point, int type);
    FigureRecord* CopyFigure(const FigureRecord* figure, bool reversed);

    CToolButton m_switch, m_cancel, m_ok;
    CColorStatic m_info;
    CPointIdEdit m_startBox, m_endBox, m_arcBox;
    CValueCombo m_lineTypeList, m_modeList;
    CString m_arcId, m_endId, m_startId;
    CString m_infoText;
    CString m_arcLabel;
    int m_lineReady = 0;
    int m_mode = ModeFigure;
    int m_lineType = TypeStraight;
    int m_activeBox = 1;
    // The unknown ID each point box last said so: it is said once, not at
    // every tap elsewhere.
    CString m_unknownSaid[3];
    FigureRecord* m_chosenLine = nullptr;
    FigureNode* m_pickedSegment = nullptr;
    CCgPoint* m_startPoint = nullptr;
    CCgPoint* m_endPoint = nullptr;
    CCgPoint* m_arcPoint = nullptr;
    CString m_message;
    // Switch Direction on a picked figure: shown reversed, applied on OK.
    int m_reversePending = 0;
    FigureRecord* m_preview = nullptr;
    FigureNode* m_previewSegment = nullptr;
    // Lines the bar made and handed out; freed on release or at the end.
    std::vector<FigureRecord*> m_results;
    int m_layoutPending = 1;
};
