/*
 * Asks which of four kinds a new attribute has, through a template built in code and one group of
 * radio buttons. The choice goes into m_kind on OK, before the base class ends the dialog, for the
 * caller to read with GetKind.
 */
#include "featureeditor/AttributeTypeDlg.h"

#include "featureeditor/QuorrinUi.h"

namespace {

DialogTemplate MakeAttributeTypeTemplate()
{
    DialogTemplate t;
    t.id = CAttributeTypeDlg::IdTemplate;
    t.cx = 140;
    t.cy = 96;
    t.caption = "Attribute Type";
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    // The four buttons carry consecutive IDs from IdNumeric to IdTrueFalse, which the range calls
    // in OnInitDialog and OnOK depend on.
    t.AddItem("Button", "Numeric", CAttributeTypeDlg::IdNumeric, 14, 9, 80, 10,
        BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Text", CAttributeTypeDlg::IdText, 14, 23, 80, 10, BS_AUTORADIOBUTTON);
    t.AddItem("Button", "Menu", CAttributeTypeDlg::IdMenu, 14, 37, 80, 10, BS_AUTORADIOBUTTON);
    t.AddItem("Button", "True / False", CAttributeTypeDlg::IdTrueFalse, 14, 51, 80, 10, BS_AUTORADIOBUTTON);
    t.AddItem("Button", "OK", IDOK, 29, 75, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
    t.AddItem("Button", "Cancel", IDCANCEL, 83, 75, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
    return t;
}

} // namespace

BEGIN_MESSAGE_MAP(CAttributeTypeDlg, CQuorrinDialog)
END_MESSAGE_MAP()

CAttributeTypeDlg::CAttributeTypeDlg(CWnd* parent)
    : CQuorrinDialog(IdTemplate, parent)
{
    // Registered as the dialog is made, so that the template in use is this
    // one whatever else a process links.
    RegisterDialogTemplate(MakeAttributeTypeTemplate());
}

BOOL CAttributeTypeDlg::OnInitDialog()
{
    CQuorrinDialog::OnInitDialog();
    CheckRadioButton(IdNumeric, IdTrueFalse, IdNumeric);
    return TRUE;
}

void CAttributeTypeDlg::OnOK()
{
    const int checked = GetCheckedRadioButton(IdNumeric, IdTrueFalse);
    // Menu gives 1011 - 1009 = 2, so the enumerators of AttributeKind must keep the order of the
    // buttons. With no button checked the kind is the one valued 0.
    m_kind = static_cast<quorrin::AttributeKind>(checked != 0 ? checked - IdNumeric : 0);
    CQuorrinDialog::OnOK();
}
