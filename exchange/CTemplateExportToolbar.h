// The point/figure template export tool bar (tool-bar mode 28): collects
// points and figures picked on the map (one by one or by window, all
// objects or points only) into a template, previews them, and saves the
// template as a ".tpl" file. The template only refers to the project's
// objects: clearing it never deletes a point or a figure.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/ToolButton.h"
#include "ui/ValueCombo.h"
#include "ui/XGToolbar.h"

#include <memory>

class CPointTemplate;

class CTemplateExportToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CTemplateExportToolbar)
public:
    enum : UINT {
        IDD = 2983,
        IDC_METHOD_LABEL = 2996,
        IDC_METHOD = 2779,
        IDC_SAVE = 1263,
        IDC_CLEAR = 2692,
        IDC_CANCEL = 1501,
    };
    // Selection methods: also the map's pick modes while the bar is open.
    enum { WindowAll = 8, WindowPoints = 6, SingleAll = 4, SinglePoints = 2 };

    CTemplateExportToolbar();
    ~CTemplateExportToolbar() override;
    CTemplateExportToolbar(const CTemplateExportToolbar&) = delete;
    CTemplateExportToolbar& operator=(const CTemplateExportToolbar&) = delete;

    // Opened by the main frame: an empty selection, picks by the method.
    void Start();
    // Closed by the main frame: the preview goes.
    void Close(int closing);
    int IsOpen() const { return m_open; }

    // Takes the combo's method and has the map deliver picks by it.
    void ApplySelectionMethod();
    // Map picks (code 2382): kind 2 a point, 3 a figure (by one of its
    // nodes), 9 the end of a window selection.
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    void Redraw(int clearOnly);
    void OnSave();
    void OnClearSelection();
    void OnCancel();

    CPointTemplate* GetTemplate() const { return m_template.get(); }
    int GetSelectionMethod() const { return m_method; }
    CValueCombo& GetMethodList() { return m_methodList; }
    CToolButton& GetSaveButton() { return m_saveButton; }
    CToolButton& GetClearButton() { return m_clearButton; }
    CToolButton& GetCancelButton() { return m_cancelButton; }

    void DoDataExchange(CDataExchange* dx) override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateNeedsEntries(CCmdUI* ui);
    afx_msg void OnUpdateCancel(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void PrepareControls();
    void UpdateButtons();
    void EndPick();
    void Layout();

    std::unique_ptr<CPointTemplate> m_template;
    CStatic m_methodLabel;
    CValueCombo m_methodList;
    CToolButton m_saveButton;
    CToolButton m_clearButton;
    CToolButton m_cancelButton;
    int m_method = WindowAll;
    int m_open = 0;
    int m_prepared = 0;
};
