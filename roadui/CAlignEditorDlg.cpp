#include "roadui/CAlignEditorDlg.h"

#include "platform/win/DialogTemplate.h"

namespace {

DialogTemplate MakeAlignEditorTemplate()
{
    return MakeEmptyDialogTemplate(CAlignEditorDlg::IDD);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeAlignEditorTemplate);

} // namespace

IMPLEMENT_DYNAMIC(CAlignEditorDlg, CXGDialog)

CAlignEditorDlg::CAlignEditorDlg(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CAlignEditorDlg::~CAlignEditorDlg() = default;

void CAlignEditorDlg::ElementChanged(CGeomElement* element)
{
    m_selected = element;
}
