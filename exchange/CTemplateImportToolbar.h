// The point/figure template import tool bar (tool-bar mode 29): reads a
// ".tpl" file, places it on an insert point picked on the map or typed,
// turned by a rotation, lets the user pick which template point is the
// origin (step 2), previews the placed template on the map and stores it.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

#include <memory>

class CCgPoint;
class CPointTemplate;

class CTemplateImportToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CTemplateImportToolbar)
public:
    enum : UINT {
        IDD = 2986,
        IDC_INSERT_LABEL = 2951,
        IDC_INSERT_POINT = 2952,
        IDC_ROTATE_LABEL = 2997,
        IDC_ROTATION = 2998,
        IDC_NEXT = 1739,
        IDC_CANCEL = 1501,
    };

    CTemplateImportToolbar();
    ~CTemplateImportToolbar() override;
    CTemplateImportToolbar(const CTemplateImportToolbar&) = delete;
    CTemplateImportToolbar& operator=(const CTemplateImportToolbar&) = delete;

    // Opened by the main frame: the file browser, then step 1, or the tool
    // closes again when no template was read.
    void Start();
    // The insertion point is the closing project's.
    void ForgetProject() override;
    // Closed by the main frame: the preview goes.
    void Close(int closing);
    int IsOpen() const { return m_open; }

    // 1: choose the insert point; 2: choose the origin point.
    void SetStep(int step);
    // The boxes show the insert point and the rotation; the preview is
    // drawn again.
    void UpdateFields();
    void Redraw(int clearOnly);
    // Map picks (code 2382): the insert point in step 1, the origin marker
    // in step 2.
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    void OnNext();
    void OnCancel();
    int IsNextEnabled() const;

    CPointTemplate* GetTemplate() const { return m_template.get(); }
    int GetStep() const { return m_step; }
    CCgPoint* GetInsertPoint() const { return m_insertPoint; }
    double GetRotation() const { return m_rotation; }
    CPointIdEdit& GetInsertBox() { return m_insertBox; }
    CPointIdEdit& GetRotationBox() { return m_rotationBox; }
    CToolButton& GetNextButton() { return m_nextButton; }
    CToolButton& GetCancelButton() { return m_cancelButton; }

    void DoDataExchange(CDataExchange* dx) override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateNext(CCmdUI* ui);
    afx_msg void OnUpdateCancel(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void PrepareControls();
    void OnInsertText();
    void OnRotationText(bool leaving);
    void UpdateNextButton();
    void Place();
    void EndPick();
    void Layout();
    void ShowMessage(const CString& text);

    std::unique_ptr<CPointTemplate> m_template;
    CStatic m_insertLabel;
    CStatic m_rotateLabel;
    CPointIdEdit m_insertBox;
    CPointIdEdit m_rotationBox;
    CToolButton m_nextButton;
    CToolButton m_cancelButton;
    CString m_insertText;
    CString m_rotationText;
    CCgPoint* m_insertPoint = nullptr;
    double m_rotation = 0.0;
    int m_step = 1;
    int m_open = 0;
    int m_prepared = 0;
    int m_writing = 0;
};
