#include "roadui/CGradeModelEditorDlg.h"

#include "platform/win/DialogTemplate.h"
#include "shell/KestrelwickApp.h"

namespace {

DialogTemplate MakeGradeModelEditorTemplate(UINT id)
{
    DialogTemplate t = MakeEmptyDialogTemplate(id);
    t.cx = 212;
    t.cy = 233;
    return t;
}
DialogTemplate MakeGradeModelEditorDesktopTemplate()
{
    return MakeGradeModelEditorTemplate(CGradeModelEditorDlg::IDD);
}
DialogTemplate MakeGradeModelEditorHandheldTemplate()
{
    return MakeGradeModelEditorTemplate(CGradeModelEditorDlg::IddHandheld);
}
KW_REGISTER_DIALOG_TEMPLATE(MakeGradeModelEditorDesktopTemplate);
KW_REGISTER_DIALOG_TEMPLATE(MakeGradeModelEditorHandheldTemplate);

UINT GradeModelEditorTemplateId()
{
    CKestrelwickApp* app = GetApp();
    return app != nullptr && !app->IsDesktopLayout() ? CGradeModelEditorDlg::IddHandheld : CGradeModelEditorDlg::IDD;
}

} // namespace

IMPLEMENT_DYNAMIC(CGradeModelEditorDlg, CXGDialog)

CGradeModelEditorDlg::CGradeModelEditorDlg(CWnd* parent)
    : CXGDialog(GradeModelEditorTemplateId(), parent)
{
}

CGradeModelEditorDlg::~CGradeModelEditorDlg()
{
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

void CGradeModelEditorDlg::RefreshView()
{
}
