#include "measure/CDlgEditPnts.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoint.h"
#include "model/CPointDatabase.h"
#include "platform/win/DialogTemplate.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"

#include <cstring>

namespace {

DialogTemplate MakeEditPointTemplate()
{
    DialogTemplate t;
    t.id = CDlgEditPnts::IDD;
    t.cx = 213;
    t.cy = 160;
    t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
    t.fontFace = "Tahoma";
    const UINT labels[] = { CDlgEditPnts::IdLabelPointId, CDlgEditPnts::IdLabelCode, CDlgEditPnts::IdLabelAxis1,
        CDlgEditPnts::IdLabelAxis2, CDlgEditPnts::IdLabelAxis3 };
    const UINT edits[]
        = { CDlgEditPnts::IdPointId, CDlgEditPnts::IdCode, CDlgEditPnts::IdAxis1, CDlgEditPnts::IdAxis2,
              CDlgEditPnts::IdAxis3 };
    for (int i = 0; i < 5; ++i) {
        t.AddItem("Static", "", labels[i], 6, 18 + i * 18, 60, 12, SS_LEFT);
        t.AddItem("Edit", "", edits[i], 70, 16 + i * 18, 136, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
    }
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeEditPointTemplate);

CString Trimmed(const CEdit& edit)
{
    CString text = edit.GetWindowTextString();
    text.Trim();
    return text;
}

} // namespace

CDlgEditPnts::CDlgEditPnts(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CDlgEditPnts::~CDlgEditPnts() = default;

int CDlgEditPnts::StorePoint(
    cogo_point_rec* record, int flags, const cogo_obs_rec*, const void*, const CString& caption)
{
    if (record == nullptr)
        return IDCANCEL;
    m_record = record;
    m_flags = flags;
    m_storedPoint = nullptr;
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    const bool existing = database != nullptr && record->link != 0 && database->FromHandle(record->link);
    if (!existing && !(flags & FlagKeepId) && app != nullptr)
        app->GetSetupManager()->GetCurrentPointId(record->id);
    if (!caption.IsEmpty())
        SetCaption(caption);
    else
        SetCaption(existing ? "Edit Point" : "Store Point");
    return DoModal() == IDOK ? IDOK : IDCANCEL;
}

BOOL CDlgEditPnts::OnInitDialog()
{
    CXGDialog::OnInitDialog();
    m_pointId.SubclassDlgItem(IdPointId, this);
    m_code.SubclassDlgItem(IdCode, this);
    const UINT labelIds[] = { IdLabelPointId, IdLabelCode, IdLabelAxis1, IdLabelAxis2, IdLabelAxis3 };
    for (int i = 0; i < 5; ++i)
        m_labels[i].SubclassDlgItem(labelIds[i], this);
    m_labels[0].SetWindowText("Point ID:");
    m_labels[1].SetWindowText("Description:");
    CKestrelwickApp* app = GetApp();
    CUnitsSettings* units = app != nullptr ? app->GetUnitsSettings() : nullptr;
    if (m_record != nullptr) {
        m_pointId.SetWindowText(CString(m_record->id, static_cast<int>(strnlen(m_record->id, sizeof m_record->id))));
        m_code.SetWindowText(
            CString(m_record->code, static_cast<int>(strnlen(m_record->code, sizeof m_record->code))));
        if (units != nullptr)
            units->SetCoordinateFromRecord(m_record);
    }
    for (int axis = 0; axis < 3; ++axis) {
        m_axes[axis].SubclassDlgItem(IdAxis1 + axis, this);
        if (units == nullptr)
            continue;
        m_labels[2 + axis].SetWindowText(units->GetAxisLabel(axis, 0, 1, -1));
        if (m_record != nullptr)
            m_axes[axis].SetWindowText(units->FormatCoordinate(axis, 0, 0, -1));
    }
    m_pointId.SetFocus();
    m_pointId.SetSel(0, -1);
    return FALSE;
}

void CDlgEditPnts::OnOK()
{
    CKestrelwickApp* app = GetApp();
    CPointDatabase* database = app != nullptr ? app->GetPointDatabase() : nullptr;
    if (m_record == nullptr || database == nullptr) {
        CXGDialog::OnCancel();
        return;
    }
    const CString id = Trimmed(m_pointId);
    if (id.IsEmpty() || id.GetLength() >= static_cast<int>(sizeof m_record->id)) {
        CMessageDlg box(GetCaption());
        box.ShowOk("Enter a point ID of 1 to 32 characters.");
        return;
    }
    cogo_point_rec record = *m_record;
    std::memset(record.id, 0, sizeof record.id);
    std::memcpy(record.id, id.c_str(), static_cast<size_t>(id.GetLength()));
    const CString code = Trimmed(m_code);
    std::memset(record.code, 0, sizeof record.code);
    std::strncpy(record.code, code.c_str(), sizeof record.code - 1);
    CUnitsSettings* units = app->GetUnitsSettings();
    for (int axis = 0; axis < 3; ++axis) {
        const CString text = Trimmed(m_axes[axis]);
        const double value = text.IsEmpty() ? cogo_no_value : units->ParseDistance(text, 0, 0);
        if (!text.IsEmpty() && !(value > cogo_no_value + 0.1)) {
            m_axes[axis].SetFocus();
            return; // the units object has said what it could not read
        }
        if (axis == 0)
            units->StoreFirstAxis(value, &record, nullptr, nullptr);
        else if (axis == 1)
            units->StoreSecondAxis(value, &record, nullptr, nullptr);
        else
            units->StoreThirdAxis(value, &record, nullptr);
    }
    CCgPoint* existing = m_record->link != 0 ? database->FromHandle(m_record->link) : nullptr;
    int stored = 0;
    if (existing != nullptr && existing->GetName() != id) {
        // A new ID renames the point first; a taken ID refuses the edit.
        stored = database->RenamePoint(existing->GetName(), id);
        if (stored == 1)
            stored = database->StorePoint(&record, 1, 0, 0, 0, 0, 0, 0, 0, 0);
    } else {
        // A new point is user entered unless the caller measured it.
        const int role = existing != nullptr ? 0 : (m_flags & FlagMeasured) != 0 ? cogo_role_measured() : 6;
        stored = database->StorePoint(&record, existing != nullptr ? 1 : 0, 0, role, 0, 0, 0, 0, 0, 1);
    }
    if (stored != 1) {
        // A refused edit has said why (a control point, a taken ID); a new
        // point is refused for its ID.
        if (existing == nullptr) {
            CString message, hint, detail;
            database->GetLastError(message, hint, detail);
            if (message.IsEmpty())
                message = database->PointIdExists(id) ? CString("Point ID ") + id + " is in use."
                                                      : CString("The point ") + id + " was not stored.";
            CMessageDlg box(GetCaption());
            box.ShowOk(message);
        }
        return;
    }
    *m_record = record;
    m_storedPoint = database->FromHandle(record.link);
    if (existing == nullptr)
        app->GetSetupManager()->SetNextPointIdText(id);
    CXGDialog::OnOK();
}

int CDlgEditPnts::EnterPoints()
{
    cogo_point_rec record {};
    CDlgEditPnts dialog;
    return dialog.StorePoint(&record, FlagUserEntered, nullptr, nullptr, CString());
}
