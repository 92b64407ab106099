/*
 * Edits three target heights on a private copy and decides which one is in use, so nothing reaches
 * the instrument before OK. OnInitDialog fills m_heights from the instrument, converted from
 * metres; a box losing focus writes its text back into m_heights; OnOK converts to metres again,
 * hands the values to the instrument and its current profile, and saves. Kinds 1, 2 and 3 sit at
 * index kind - 1 in m_heights, m_texts and kHeightBoxes, and the three orders must agree.
 * UpdateCurrent redraws every text from the heights and asks KindInUse which one "Current"
 * repeats.
 */
#include "measure/CDlgTargetHeight.h"

#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "shell/KestrelwickApp.h"
#include "totalstation/CT2Instrument.h"

#include <algorithm>
#include <cmath>

namespace {

DialogTemplate MakeTargetHeightTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CDlgTargetHeight::IDD);
    t.cx = 180;
    t.cy = 120;
    t.fontFace = "Tahoma";
    t.fontPointSize = 8;
    const struct {
        const char* label;
        UINT id;
        DWORD extra;
    } rows[] = { { "Target Height - Current", CDlgTargetHeight::IdCurrent, WS_DISABLED },
        { "Target Height - IR EDM", CDlgTargetHeight::IdPrism, WS_TABSTOP },
        { "Target Height - RL EDM", CDlgTargetHeight::IdReflectorless, WS_TABSTOP },
        { "Target Height - Temporary", CDlgTargetHeight::IdTemporary, WS_TABSTOP } };
    int y = 18;
    for (const auto& row : rows) {
        // The label goes in directly before its edit because FitRowsToWidth finds it as the window
        // preceding the box; with id -1 it cannot be looked up by id. Rows start at y 18, 36, 54
        // and 72, which puts the check box at 90.
        t.AddItem("Static", row.label, static_cast<UINT>(-1), 6, y + 2, 100, 10, 0);
        t.AddItem("Edit", "", row.id, 108, y, 66, 13, WS_BORDER | ES_AUTOHSCROLL | row.extra);
        y += 18;
    }
    t.AddItem("Button", "Use Temporary Target Height for Next Observation Only", CDlgTargetHeight::IdUseTemporary,
        6, y, 168, 20, BS_AUTOCHECKBOX | BS_MULTILINE | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTargetHeightTemplate);

// Index i belongs to kind i + 1, the same order as m_heights.
const UINT kHeightBoxes[3] = { CDlgTargetHeight::IdPrism, CDlgTargetHeight::IdReflectorless,
    CDlgTargetHeight::IdTemporary };

} // namespace

BEGIN_MESSAGE_MAP(CDlgTargetHeight, CXGDialog)
ON_EN_KILLFOCUS(CDlgTargetHeight::IdPrism, OnHeightKillFocus)
ON_EN_KILLFOCUS(CDlgTargetHeight::IdReflectorless, OnHeightKillFocus)
ON_EN_KILLFOCUS(CDlgTargetHeight::IdTemporary, OnHeightKillFocus)
ON_BN_CLICKED(CDlgTargetHeight::IdUseTemporary, OnUseTemporary)
END_MESSAGE_MAP()

CDlgTargetHeight::CDlgTargetHeight(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

BOOL CDlgTargetHeight::OnInitDialog()
{
    SetCaption(LoadStr(21756, "Target Heights"));
    SetHelpTopic("target_height.htm");
    CXGDialog::OnInitDialog();
    m_prismBox.SubclassDlgItem(IdPrism, this);
    m_reflectorlessBox.SubclassDlgItem(IdReflectorless, this);
    m_temporaryBox.SubclassDlgItem(IdTemporary, this);
    for (CPointIdEdit* box : { &m_prismBox, &m_reflectorlessBox, &m_temporaryBox })
        box->SetActions(256, nullptr);
    CKestrelwickApp* app = GetApp();
    if (app != nullptr) {
        CT2Instrument* instrument = app->GetInstrument();
        CUnitsSettings* units = app->GetUnitsSettings();
        for (int kind = 1; kind <= 3; ++kind)
            m_heights[kind - 1]
                = units->ConvertDistance(instrument->GetObservation(kind), CUnitsSettings::kUnitMetre, 0);
        // Only mode 3 sets the box. Any other mode leaves it clear, and KindInUse then decides
        // from the EDM mode.
        m_useTemporary = instrument->GetTargetHeightMode() == 3 ? 1 : 0;
    }
    CheckDlgButton(IdUseTemporary, m_useTemporary != 0 ? BST_CHECKED : BST_UNCHECKED);
    // Needs both the heights and m_useTemporary in place, since KindInUse reads the flag.
    UpdateCurrent();
    FitRowsToWidth();
    m_prismBox.SetFocus();
    m_prismBox.SetSel(0, -1);
    // FALSE keeps the focus just given to the prism box; TRUE would let the dialog manager choose.
    return FALSE;
}

void CDlgTargetHeight::FitRowsToWidth()
{
    // The template is wider than the portrait screen: each row's box ends
    // inside the dialog's right edge, its label takes the room left of it.
    CRect client;
    GetClientRect(&client);
    const int margin = 4;
    const UINT boxes[] = { IdCurrent, IdPrism, IdReflectorless, IdTemporary };
    for (UINT id : boxes) {
        CWnd* box = GetDlgItem(id);
        CWnd* label = box != nullptr ? box->GetWindow(GW_HWNDPREV) : nullptr;
        if (box == nullptr)
            continue;
        CRect at;
        box->GetWindowRect(&at);
        ScreenToClient(&at);
        if (at.right <= client.right - margin)
            continue;
        // With a client width of 240, a box 99 wide that sticks out becomes min(99, max(96, 40)) =
        // 96 wide and starts at 240 - 4 - 96 = 140. A label starting at 9 then gets 140 - 2 - 9 =
        // 129.
        const int width = std::min(at.Width(), std::max(client.Width() * 2 / 5, 40));
        const int left = client.right - margin - width;
        // SWP_NOZORDER matters: a changed window order would break the search for the label before
        // each box.
        box->SetWindowPos(nullptr, left, at.top, width, at.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        if (label != nullptr) {
            CRect text;
            label->GetWindowRect(&text);
            ScreenToClient(&text);
            label->SetWindowPos(nullptr, text.left, text.top, std::max(0, left - 2 - text.left), text.Height(),
                SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (CWnd* check = GetDlgItem(IdUseTemporary)) {
        CRect at;
        check->GetWindowRect(&at);
        ScreenToClient(&at);
        if (at.right > client.right - margin)
            check->SetWindowPos(nullptr, at.left, at.top, client.right - margin - at.left, at.Height(),
                SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// The EDM mode is asked for on each call, so the answer follows the instrument. The result stays
// within 1 to 3, even without an application, so callers can use it minus 1 as an index.
int CDlgTargetHeight::KindInUse() const
{
    if (m_useTemporary != 0)
        return 3;
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return 1;
    CT2Instrument* instrument = app->GetInstrument();
    return instrument->IsReflectorlessMode(instrument->GetCurrentEdmMode()) == 1 ? 2 : 1;
}

void CDlgTargetHeight::UpdateCurrent()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    for (int i = 0; i < 3; ++i) {
        // Overwrites what is in the boxes, so a text that could not be read gives way to the last
        // good height.
        m_texts[i] = units->FormatDistance(m_heights[i], 0, 0, 0, -1);
        SetDlgItemText(kHeightBoxes[i], m_texts[i]);
    }
    m_currentText = m_texts[KindInUse() - 1];
    SetDlgItemText(IdCurrent, m_currentText);
}

void CDlgTargetHeight::OnHeightKillFocus()
{
    CUnitsSettings* units = GetAppUnitsSettings();
    if (units == nullptr)
        return;
    // All three boxes are checked, not just the one that lost focus, which lets OnOK call this
    // directly. If 1.23456 shows as 1.235, reading an untouched box back would cut the stored
    // height to 1.235.
    for (int i = 0; i < 3; ++i) {
        // A box left unedited shows its height rounded to the display
        // precision: the height stays as it was typed.
        if (!CPointIdEdit::IsEdited(GetDlgItem(kHeightBoxes[i]), units->FormatDistance(m_heights[i], 0, 0, 0, -1)))
            continue;
        GetDlgItemText(kHeightBoxes[i], m_texts[i]);
        const double value = units->ParseDistance(m_texts[i], 0, 0);
        // A text that does not read (the parser said so) keeps the height.
        if (value != cogo_no_value && std::isfinite(value))
            m_heights[i] = value;
    }
    UpdateCurrent();
}

void CDlgTargetHeight::OnUseTemporary()
{
    // Changes the dialog's choice only; the instrument's mode waits for OnOK.
    m_useTemporary = IsDlgButtonChecked(IdUseTemporary) == BST_CHECKED ? 1 : 0;
    UpdateCurrent();
}

void CDlgTargetHeight::OnOK()
{
    CKestrelwickApp* app = GetApp();
    if (app != nullptr) {
        // A height typed just before OK counts.
        OnHeightKillFocus();
        CT2Instrument* instrument = app->GetInstrument();
        CUnitsSettings* units = app->GetUnitsSettings();
        // Stores the kind as the mode, so a 3 set here ticks the box again at the next opening.
        instrument->SetTargetHeightMode(KindInUse());
        double metres[3];
        for (int kind = 1; kind <= 3; ++kind) {
            metres[kind - 1] = units->ConvertDistance(m_heights[kind - 1], 0, CUnitsSettings::kUnitMetre);
            instrument->SetObservation(metres[kind - 1], kind);
        }
        // The profile keeps the heights it saves.
        T2Profile& profile = instrument->GetCurrentProfile();
        profile.TargetHeightIR = metres[0];
        profile.TargetHeightRL = metres[1];
        profile.TargetHeightTemp = metres[2];
        // Comes last so that the profile already holds the new metres when the settings are
        // written.
        app->SaveSettings();
    }
    CXGDialog::OnOK();
}
