#include "featureeditor/TextAttributeDlg.h"

#include "platform/base/FeatureListRules.h"

#include <cstdlib>

namespace {

DialogTemplate MakeTextAttributeTemplate()
{
    DialogTemplate t;
    t.id = CTextAttributeDlg::IdTemplate;
    t.cx = 197;
    t.cy = 124;
    t.caption = "Text Attribute";
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    AddAttributeControls(t, 7, 105);
    t.AddItem("Static", "Default", 0xFFFF, 7, 71, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CTextAttributeDlg::IdDefault, 70, 69, 120, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    t.AddItem("Static", "Maximum Length", 0xFFFF, 7, 87, 60, 8, SS_LEFT);
    t.AddItem("Edit", "", CTextAttributeDlg::IdMaximumLength, 70, 85, 40, 12,
        WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    return t;
}

} // namespace

BEGIN_MESSAGE_MAP(CTextAttributeDlg, CAttributeDlg)
ON_EN_KILLFOCUS(CTextAttributeDlg::IdDefault, OnKillFocusValue)
ON_EN_KILLFOCUS(CTextAttributeDlg::IdMaximumLength, OnKillFocusValue)
END_MESSAGE_MAP()

CTextAttributeDlg::CTextAttributeDlg(const quorrin::AttributeItem& item, CWnd* parent)
    : CAttributeDlg(IdTemplate, item, parent)
    , m_maximumLength(item.Text().maximumLength)
{
    // Registered as the dialog is made, so that the template in use is this
    // one whatever else a process links.
    RegisterDialogTemplate(MakeTextAttributeTemplate());
}

void CTextAttributeDlg::DoDataExchange(CDataExchange* dx)
{
    CAttributeDlg::DoDataExchange(dx);
    // Only OK reads the box through the exchange: its checks give the
    // class library's own messages.
    if (dx->m_bSaveAndValidate) {
        DDX_Text(dx, IdMaximumLength, m_maximumLength);
        DDV_MinMaxInt(dx, m_maximumLength, 0, featurelist::kMaxTextLength);
    }
}

void CTextAttributeDlg::ShowValues()
{
    CAttributeDlg::ShowValues();
    SetDlgItemText(IdDefault, m_item.Text().defaultText);
    CString text;
    text.Format("%d", m_item.Text().maximumLength);
    SetDlgItemText(IdMaximumLength, text);
}

void CTextAttributeDlg::OnKillFocusValue()
{
    const MSG* msg = GetCurrentMessage();
    OnLeaveBox(msg != nullptr ? LOWORD(msg->wParam) : 0);
}

void CTextAttributeDlg::OnLeaveBox(int id)
{
    quorrin::TextSettings& text = m_item.Text();
    if (id == IdDefault) {
        const int length = text.maximumLength < 0 ? 0 : text.maximumLength;
        text.defaultText = quorrin::RemoveCommas(BoxText(IdDefault)).Left(length);
    } else if (id == IdMaximumLength) {
        const CString box = BoxText(IdMaximumLength);
        char* end = nullptr;
        const long value = std::strtol(box.c_str(), &end, 10);
        // Text that is no whole number keeps the maximum; OK says why.
        if (end != box.c_str() && value >= -1000000 && value <= 1000000)
            text.maximumLength = static_cast<int>(value);
    } else {
        CAttributeDlg::OnLeaveBox(id);
        return;
    }
    ShowValues();
}

bool CTextAttributeDlg::CheckBeforeFieldRules()
{
    // The box as the exchange reads it; it refuses a value outside 0 to
    // 254 (what the field program's table field holds) with its own message
    // and keeps the dialog open.
    if (!UpdateData(TRUE))
        return false;
    m_item.Text().maximumLength = m_maximumLength;
    return true;
}
