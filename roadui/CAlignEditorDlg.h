// CAlignEditorDlg: the editor of a road's horizontal alignment. The element
// editors hand the element they edited back to it when they close.
#pragma once

#include "ui/XGDialog.h"

class CGeomElement;

class CAlignEditorDlg : public CXGDialog {
    DECLARE_DYNAMIC(CAlignEditorDlg)
public:
    enum : UINT { IDD = 2114 };

    explicit CAlignEditorDlg(CWnd* parent = nullptr);
    ~CAlignEditorDlg() override;

    // An element editor closed after editing `element`; it becomes the
    // selected element.
    void ElementChanged(CGeomElement* element);
    CGeomElement* GetSelectedElement() const { return m_selected; }

private:
    CGeomElement* m_selected = nullptr;
};
