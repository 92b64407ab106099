// The line tool: the map tool for one segment of one figure. The main frame
// shows it (tool-bar mode 6) when a figure segment or a DXF entity is
// picked; it names the segment in the map's message line, highlights the
// segment's figure and offers the commands on the figure: make it the
// current line, reverse, close, finish, delete a segment or the figure,
// convert between lines and splines, partition the segment, stake it, the
// station/offset and drawing tools, attach a DXF entity, choose another
// figure from the list, the figure report and closing.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

struct FigureNode;
struct FigureRecord;

class CLineCmdBar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CLineCmdBar)
public:
    enum : UINT {
        IDD = 2027,
        IDC_CLOSE_TOOL = 2691,
        IDC_OFFSET = 1152,
        IDC_ATTACH_DXF = 2837,
        IDC_PARTITION = 1151,
        IDC_MAKE_CURRENT = 62,
        IDC_REVERSE = 56,
        IDC_CLOSE_LINE = 2338,
        IDC_FINISH = 2397,
        IDC_DELETE_SEGMENT = 1627,
        IDC_DELETE_LINE = 1636,
        IDC_CHOOSE = 2986,
        IDC_CONVERT = 2894,
        IDC_STAKE = 1995,
        IDC_DRAW = 50,
        IDC_REPORT = 2815,
    };

    CLineCmdBar();
    ~CLineCmdBar() override;

    // Makes the segment that starts at the node the selected one; a null
    // node or the last node of a figure (which starts no segment) changes
    // nothing.
    void SetSegment(FigureNode* node);
    FigureNode* GetSegment() const { return m_selectedNode; }
    // Stores the node (null clears) without any other effect.
    void SetSelectedNode(FigureNode* node) { m_selectedNode = node; }
    const CString& GetReportText() const { return m_reportText; }
    const CString& GetMapMessage() const { return m_mapMessage; }

    // Removes the active-figure highlight; unless `clear`, highlights the
    // selected node's figure (the current figure with nothing selected);
    // then updates the map.
    void RefreshHighlight(bool clear);
    // Whether the command of a control is offered now.
    bool IsCommandEnabled(UINT id) const;
    // Enables the buttons by IsCommandEnabled.
    void UpdateButtons();

    // The map message of the segment that starts at the node (empty when
    // the node starts no segment).
    static CString FormatMapMessage(const FigureNode* node);
    // Empties the map's message line (the main frame, on closing the tool).
    static void ClearMapMessage();

    void DoDataExchange(CDataExchange* dx) override;

    // The commands (their buttons call them; disabled ones do nothing).
    void OnCloseTool();
    void OnOffset();
    void OnAttachDxf();
    void OnPartition();
    void OnMakeCurrent();
    void OnReverse();
    void OnCloseLine();
    void OnFinish();
    void OnDeleteSegment();
    void OnDeleteLine();
    void OnChoose();
    void OnConvert();
    void OnStake();
    void OnDraw();
    void OnReport();

    CToolButton* GetButton(UINT id);

protected:
    afx_msg void OnPaint();
    // The idle update enables each button by IsCommandEnabled.
    afx_msg void OnUpdateCommand(CCmdUI* state);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    FigureRecord* SelectedFigure() const;
    bool IsOrdinary() const;
    void ConfigureButtons();
    void Layout();

    CToolButton m_makeCurrent;
    CToolButton m_reverse;
    CToolButton m_choose;
    CToolButton m_partition;
    CToolButton m_finish;
    CToolButton m_closeLine;
    CToolButton m_deleteSegment;
    CToolButton m_offset;
    CToolButton m_draw;
    CToolButton m_deleteLine;
    CToolButton m_closeTool;
    CToolButton m_stake;
    CToolButton m_convert;
    CToolButton m_attachDxf;
    CToolButton m_report;
    int m_layoutPending = 1;
    FigureNode* m_selectedNode = nullptr;
    CString m_reportText;
    CString m_mapMessage;
};
