// The line partition tool: divides one segment of a figure (a straight
// segment or an arc by centre) into parts by equal partitions, a distance
// interval or (arcs only) an angle interval at the centre. The dividing
// points are previewed on the map while the method and value are edited;
// Partition stores them as project points and rebuilds the figure with
// them as nodes, as a new figure: the next free number, the coding bar's
// current code and its next sequence, active.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGToolbar.h"

#include <vector>

struct FigureNode;

class CLinePartitionToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CLinePartitionToolbar)
public:
    enum : UINT {
        IDD = 2979,
        IDC_PARTITION = 1151,
        IDC_CANCEL = 1501,
        IDC_VALUE = 2990,
        IDC_METHOD = 2759,
        IDC_METHOD_LABEL = 2991,
        IDC_PARTITION_LABEL = 2992,
    };
    enum { MethodEqual = 0, MethodDistance = 1, MethodAngle = 2 };

    CLinePartitionToolbar();
    ~CLinePartitionToolbar() override;

    // Opens the tool on the segment that starts at the node.
    void SetSegment(FigureNode* node);
    // Redraws the preview; with `clear` it only removes it.
    void DrawPreview(int clear);

    // The stations of the dividing points of a segment by a method and
    // value (see the station rules in the source).
    static std::vector<double> ComputeStations(const FigureNode* node, int method, double value, bool* canPartition);

    void OnMethodChange();
    // The value box's text changed (`leaving`: the box lost the focus).
    void OnValueText(bool leaving);
    void ShowValue();
    void Cancel();
    void Partition();

    int GetMethod() const { return m_method; }
    double GetValue() const { return m_value; }
    int CanPartition() const { return m_canPartition; }
    FigureNode* GetSelectedNode() const { return m_selectedNode; }
    const std::vector<double>& GetPreviewStations() const { return m_previewStations; }
    CValueCombo& GetMethodList() { return m_methodList; }
    CPointIdEdit& GetValueBox() { return m_valueBox; }
    CToolButton& GetPartitionButton() { return m_partitionButton; }
    CToolButton& GetCancelButton() { return m_cancelButton; }

    void DoDataExchange(CDataExchange* dx) override;

protected:
    afx_msg void OnPaint();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void Layout();
    void UpdateButtons();

    CToolButton m_partitionButton;
    CToolButton m_cancelButton;
    CPointIdEdit m_valueBox;
    CString m_valueText;
    // The text last put in the value box for m_value.
    CString m_shownValueText;
    CValueCombo m_methodList;
    CStatic m_methodLabel;
    CStatic m_partitionLabel;
    int m_canPartition = 0;
    int m_method = MethodEqual;
    double m_value = 2.0;
    FigureNode* m_selectedNode = nullptr;
    std::vector<double> m_previewStations;
};
