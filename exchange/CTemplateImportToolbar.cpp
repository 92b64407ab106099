/*
 * Reads a ".tpl" file and places its points and figures into the project in two steps: step 1
 * takes the insert point, step 2 the template point that lands on it, and then the Next button, by
 * now labelled Insert, stores the result. A new insert point, origin or rotation goes through
 * Place, which moves the working copies, and then through Redraw, which shows them; Insert relies
 * on that placement having been done. m_step decides how a pick is understood, and m_writing keeps
 * the bar's own writes to the boxes from being taken for typing. A finished insert and a file that
 * cannot be used both leave through OnCancel.
 */
#include "exchange/CTemplateImportToolbar.h"

#include "cogotools/CogoToolSupport.h"
#include "exchange/CPointTemplate.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "foundation/cogo_values.h"
#include "mapview/CNDCModel.h"
#include "mapview/CNDCView.h"
#include "model/CCgPoint.h"
#include "records/FigureToolIcons.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "ui/FileBrowserDlg.h"

#include <algorithm>
#include <cmath>
#include <optional>

IMPLEMENT_DYNCREATE(CTemplateImportToolbar, CXGToolbar)

namespace {

// The export tool bar draws under the same name; the test for tool-bar mode 29 in Redraw keeps
// this bar from drawing while the other one is shown.
constexpr const char* kTemplateSketch = "templatetoolbar";

DialogTemplate MakeTemplateImportToolbarTemplate()
{
    using T = CTemplateImportToolbar;
    DialogTemplate t;
    t.id = T::IDD;
    t.cx = 200;
    // As high as the coding bar it takes the place of.
    t.cy = 40;
    t.style = WS_CHILD | DS_SETFONT;
    t.fontFace = "Tahoma";
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    t.AddItem("Static", "Insert Pnt", T::IDC_INSERT_LABEL, 2, 3, 38, 9, SS_LEFT);
    t.AddItem("Edit", "", T::IDC_INSERT_POINT, 42, 1, 70, 13, edit);
    t.AddItem("Button", "Next", T::IDC_NEXT, 114, 1, 84, 14, BS_OWNERDRAW | WS_TABSTOP);
    t.AddItem("Static", "Rotate", T::IDC_ROTATE_LABEL, 2, 23, 38, 9, SS_LEFT);
    t.AddItem("Edit", "", T::IDC_ROTATION, 42, 21, 70, 13, edit);
    t.AddItem("Button", "Cancel", T::IDC_CANCEL, 114, 21, 84, 14, BS_OWNERDRAW | WS_TABSTOP);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeTemplateImportToolbarTemplate);

} // namespace

BEGIN_MESSAGE_MAP(CTemplateImportToolbar, CXGToolbar)
ON_WM_PAINT()
ON_UPDATE_COMMAND_UI(CTemplateImportToolbar::IDC_NEXT, OnUpdateNext)
ON_UPDATE_COMMAND_UI(CTemplateImportToolbar::IDC_CANCEL, OnUpdateCancel)
END_MESSAGE_MAP()

CTemplateImportToolbar::CTemplateImportToolbar() : CLandXmlElement(nullptr)
{
    RegisterFigureToolIcons();
}

// Takes the bar out of the frame if it is still the listener, so that no later pick reaches a
// destroyed object.
CTemplateImportToolbar::~CTemplateImportToolbar()
{
    if (CMainFrame* frame = GetAppMainFrame(); frame != nullptr && frame->GetPickListener() == this)
        frame->SetPickListener(1, nullptr);
}

void CTemplateImportToolbar::DoDataExchange(CDataExchange* dx)
{
    CXGToolbar::DoDataExchange(dx);
    DDX_Control(dx, IDC_INSERT_LABEL, m_insertLabel);
    DDX_Control(dx, IDC_ROTATE_LABEL, m_rotateLabel);
    DDX_Control(dx, IDC_INSERT_POINT, m_insertBox);
    DDX_Control(dx, IDC_ROTATION, m_rotationBox);
    DDX_Text(dx, IDC_INSERT_POINT, m_insertText);
    DDX_Text(dx, IDC_ROTATION, m_rotationText);
}

// Has effect once, when the window exists. The edits and labels are attached by UpdateData, the
// two buttons by hand. Next gets no text here, because its label depends on the step and is set by
// UpdateNextButton.
void CTemplateImportToolbar::PrepareControls()
{
    if (m_prepared != 0 || GetSafeHwnd() == nullptr)
        return;
    // UpdateData also writes the edit texts, which sends EN_CHANGE; the flag makes the handlers
    // ignore it.
    m_writing = 1;
    UpdateData(FALSE);
    m_writing = 0;
    m_nextButton.SubclassDlgItem(IDC_NEXT, this);
    m_nextButton.Configure(this, IDC_NEXT, 559, "", FALSE, FALSE, 0, FALSE);
    m_nextButton.SetIconId(559);
    m_cancelButton.SubclassDlgItem(IDC_CANCEL, this);
    m_cancelButton.Configure(this, IDC_CANCEL, 593, "", FALSE, FALSE, 0, FALSE);
    m_cancelButton.SetIconId(593);
    m_cancelButton.SetWindowText(LoadStr(0, "Cancel"));
    m_insertBox.SetActions(CPointIdEdit::ActionPointMap | CPointIdEdit::ActionPointList
            | CPointIdEdit::ActionPointNew | CPointIdEdit::ActionKeyPad,
        nullptr);
    m_rotationBox.SetActions(CPointIdEdit::ActionInverseDirection | CPointIdEdit::ActionKeyPad, nullptr);
    m_keyboardHandling = 1;
    m_escapeCommand = IDC_CANCEL;
    m_prepared = 1;
}

void CTemplateImportToolbar::ShowMessage(const CString& text)
{
    CMessageDlg(LoadStr(21051, "Template Import"), this).ShowOk(text);
}

// The insert point belongs to the project and not to this bar, so the pointer is dropped without
// deleting anything. The box on screen is rewritten by the next UpdateFields.
void CTemplateImportToolbar::ForgetProject()
{
    m_insertPoint = nullptr;
    m_insertText.Empty();
}

// The template is created with ownership, since the points read from a file exist nowhere else.
// Step 1 begins only when a file was chosen, read and found to hold a point; each other way out
// shows its message, if there is one, and then closes the bar through OnCancel. The rotation is
// not reset, so the last one appears in the box again.
void CTemplateImportToolbar::Start()
{
    PrepareControls();
    m_open = 1;
    m_rearrange = 1;
    if (!m_template)
        m_template = std::make_unique<CPointTemplate>(1);
    m_template->Clear();
    m_insertPoint = nullptr;

    CFileBrowserDlg browser(this);
    browser.SetCaption(LoadStr(21051, "Template Import"));
    browser.SetMode(CFileBrowserDlg::FBM_OPEN);
    browser.SetFilter("*.tpl");
    if (CKestrelwickApp* app = GetApp())
        browser.SetFolder(app->GetProjectFolder());
    if (browser.DoModal() != IDOK) {
        OnCancel();
        return;
    }
    if (m_template->ReadFile(browser.GetPath()) != 1) {
        ShowMessage(m_template->GetLastError());
        OnCancel();
        return;
    }
    // A template without points has no origin: there is nothing to place.
    if (m_template->GetPointCount() == 0) {
        ShowMessage(LoadStr(0, "The template file holds no points: there is nothing to place."));
        OnCancel();
        return;
    }
    const std::vector<CString>& skipped = m_template->GetSkippedLines();
    if (!skipped.empty()) {
        CString text = LoadStr(0, "Lines of the template file were skipped:");
        // At most 8 lines are listed to keep the message short: with 11 skipped lines it shows 8
        // and then "... and 3 more."
        const size_t shown = std::min<size_t>(skipped.size(), 8);
        for (size_t i = 0; i < shown; ++i)
            text += "\n" + skipped[i];
        if (skipped.size() > shown) {
            CString more;
            more.Format(LoadFormatStr(0, "\n... and %d more."), static_cast<int>(skipped.size() - shown));
            text += more;
        }
        ShowMessage(text);
    }
    SetStep(1);
}

void CTemplateImportToolbar::Close(int)
{
    m_open = 0;
    Redraw(1);
}

void CTemplateImportToolbar::EndPick()
{
    cogotool::SetMapMessage("");
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ClearPickListener();
}

// Switches the pick mode together with the fields. Mode 2 delivers points for the insert point; in
// mode 5 the key of a preview marker is used. UpdateFields also redraws, so the preview follows
// each change of step.
void CTemplateImportToolbar::SetStep(int step)
{
    m_step = step;
    CMainFrame* frame = GetAppMainFrame();
    if (step == 1) {
        cogotool::SetMapMessage(LoadStr(21052, "Select Insert Pnt").c_str());
        if (frame != nullptr)
            frame->SetPickListener(2, this);
        UpdateFields();
        if (m_insertBox.GetSafeHwnd() != nullptr) {
            m_insertBox.EnableWindow(TRUE);
            m_insertBox.SetFocus();
        }
    } else {
        // EndPick blanks the map message and drops the listener, so it has to come before the new
        // message and the new listener are set.
        EndPick();
        cogotool::SetMapMessage(LoadStr(21053, "Select Origin Pnt").c_str());
        if (frame != nullptr)
            frame->SetPickListener(5, this);
        UpdateFields();
        // The insert point stays while the origin is chosen.
        if (m_insertBox.GetSafeHwnd() != nullptr) {
            // Focus moves on before the box is disabled; Windows does not move it by itself, and
            // the keyboard would stay with a disabled box.
            if (::GetFocus() == m_insertBox.GetSafeHwnd() && m_rotationBox.GetSafeHwnd() != nullptr)
                m_rotationBox.SetFocus();
            m_insertBox.EnableWindow(FALSE);
        }
    }
    UpdateNextButton();
}

// Carries the state into the boxes, the opposite way to OnInsertText and OnRotationText. Without
// unit settings the rotation text stays as it was.
void CTemplateImportToolbar::UpdateFields()
{
    m_insertText = m_insertPoint != nullptr ? m_insertPoint->GetName() : CString();
    if (CUnitsSettings* units = GetAppUnitsSettings())
        m_rotationText = units->FormatAngle(m_rotation, 0, 0, 0, -1);
    if (m_prepared != 0) {
        // Without this flag the writes would come back as edits, and the rotation would be parsed
        // again from its rounded text and lose digits.
        m_writing = 1;
        cogotool::WriteValueBox(m_insertBox, m_insertText);
        cogotool::WriteValueBox(m_rotationBox, m_rotationText);
        m_writing = 0;
    }
    Redraw(0);
}

// Does nothing without an insert point. Redraw then leaves the template out as well, so copies
// that were not placed are not shown.
void CTemplateImportToolbar::Place()
{
    if (m_template && m_insertPoint != nullptr)
        m_template->Transform(m_insertPoint, m_rotation);
}

void CTemplateImportToolbar::Redraw(int clearOnly)
{
    CNDCModel* model = GetAppMapModel();
    if (model != nullptr) {
        model->ClearSketch(kTemplateSketch);
        CMainFrame* frame = GetAppMainFrame();
        // Nothing is drawn unless the frame is in this bar's mode, 29. The insert point's own
        // marker is added after the template, on top of the same sketch.
        if (clearOnly == 0 && frame != nullptr && frame->GetToolbarMode() == 29) {
            const SceneKey sketch = model->ResetSketch(kTemplateSketch);
            if (m_template && m_insertPoint != nullptr) {
                m_template->DrawPreview(sketch);
                // Only the markers can be picked: they choose the origin.
                model->SetSegmentSelectability(sketch, 1, 0);
            }
            if (m_insertPoint != nullptr)
                model->InsertSketchMarkerAtCgPoint(sketch, m_insertPoint, 1, "(*)", 4, 0, 0);
        }
    }
    if (CNDCView* view = GetAppMapView())
        view->Update(0);
}

void CTemplateImportToolbar::OnNotify(UINT code, void* object, WPARAM word1, LPARAM)
{
    if (code != CMainFrame::PickNoticeCode || m_open == 0 || !m_template)
        return;
    if (m_step == 1) {
        if (object == nullptr)
            return;
        // The pointer has to be turned back into CLandXmlElement, as it was passed, before
        // dynamic_cast can tell whether it is a point. Other objects are ignored and the present
        // insert point stays.
        auto* point = dynamic_cast<CCgPoint*>(static_cast<CLandXmlElement*>(object));
        if (point == nullptr)
            return;
        m_insertPoint = point;
        Place();
        UpdateFields();
        UpdateNextButton();
        return;
    }
    const auto key = static_cast<int32_t>(word1);
    // Key 0 stands for no marker. SetOrigin takes the flag from every entry that does not match,
    // so passing such a key on could leave no origin, and Transform does nothing without one.
    if (key == 0)
        return;
    m_template->SetOrigin(key);
    Place();
    Redraw(0);
}

// Runs at each keystroke and on leaving the box. If points 1 and 12 exist but 123 does not, typing
// 123 places the template at 1, then at 12, and then removes the preview and disables Next. The
// box is not rewritten here, because that would disturb the typing.
void CTemplateImportToolbar::OnInsertText()
{
    if (m_prepared == 0 || m_writing != 0)
        return;
    m_insertText = cogotool::BoxText(m_insertBox);
    CUnitsSettings* units = GetAppUnitsSettings();
    CCgPoint* found = nullptr;
    if (units != nullptr && !m_insertText.IsEmpty() && units->LookupPoint(m_insertText, &found, 0) && found != nullptr)
        m_insertPoint = found;
    else
        m_insertPoint = nullptr;
    Place();
    Redraw(0);
    UpdateNextButton();
}

// While typing, the value is parsed and the preview follows, but the box is left alone. On
// leaving, UpdateFields writes the angle back in its standard form; a blank box becomes rotation 0
// that way.
void CTemplateImportToolbar::OnRotationText(bool leaving)
{
    if (m_prepared == 0 || m_writing != 0)
        return;
    CUnitsSettings* units = GetAppUnitsSettings();
    // The box shows the rotation rounded: left unedited, it keeps its digits.
    if (leaving && units != nullptr
        && !m_rotationBox.IsEditedFrom(units->FormatAngle(m_rotation, 0, 0, 0, -1)))
        return;
    m_rotationText = cogotool::BoxText(m_rotationBox);
    double value = cogo_no_value;
    if (units != nullptr) {
        // While typing, a text that is no angle yet ("-") says nothing until
        // the box is left.
        std::optional<CUnitsSettings::TypingScope> typing;
        // The optional lets the scope exist only while typing, yet last to the end of this block,
        // so that it covers ParseAngle.
        if (!leaving)
            typing.emplace(*units);
        value = units->ParseAngle(m_rotationText, 0, 0);
    }
    // A box that holds no angle (blank, or not a number) turns nothing.
    m_rotation = cogo_is_valid(value) && std::isfinite(value) ? value : 0.0;
    Place();
    if (leaving)
        UpdateFields();
    else
        Redraw(0);
}

int CTemplateImportToolbar::IsNextEnabled() const
{
    // The condition groups as (step 2 or an insert point) ? 1 : 0. Step 2 is entered only from
    // OnNext, which demands an insert point in step 1.
    return m_step == 2 || m_insertPoint != nullptr ? 1 : 0;
}

void CTemplateImportToolbar::UpdateNextButton()
{
    if (m_nextButton.GetSafeHwnd() == nullptr)
        return;
    cogotool::EnableKeepingFocus(m_nextButton, IsNextEnabled());
    const CString text = m_step == 1 ? LoadStr(21054, "Next") : LoadStr(21055, "Insert");
    CString current;
    m_nextButton.GetWindowText(current);
    // This also runs from the command update handler, so the label is written only when it
    // differs.
    if (current != text)
        m_nextButton.SetWindowText(text.c_str());
}

void CTemplateImportToolbar::OnUpdateNext(CCmdUI* ui)
{
    ui->Enable(IsNextEnabled());
    UpdateNextButton();
}

void CTemplateImportToolbar::OnUpdateCancel(CCmdUI* ui)
{
    ui->Enable(TRUE);
}

// The first press only moves on to step 2; the second one inserts. A result of 0 or more closes
// the bar, even if some IDs were refused.
void CTemplateImportToolbar::OnNext()
{
    if (!IsNextEnabled() || !m_template)
        return;
    if (m_step == 1) {
        SetStep(2);
        return;
    }
    // An insert taken back (the crew was told why) keeps the tool bar on
    // the placed template for the next try.
    if (m_template->Insert(m_insertPoint) < 0)
        return;
    // The list belongs to the template, so it is read and shown before OnCancel clears the
    // template.
    const std::vector<CString>& refused = m_template->GetRefusedIds();
    if (!refused.empty()) {
        CString ids;
        for (const CString& id : refused)
            ids += (ids.IsEmpty() ? "" : ", ") + id;
        CString text;
        text.Format(LoadFormatStr(0, "These template points were not stored (the point database refused the IDs):\n%s"),
            ids.c_str());
        ShowMessage(text);
    }
    OnCancel();
}

// Also the normal end after an insert. The state goes back to step 1 with no insert point and an
// empty template before the frame hides the bar; without a frame the bar closes itself.
void CTemplateImportToolbar::OnCancel()
{
    EndPick();
    if (m_template)
        m_template->Clear();
    m_insertPoint = nullptr;
    m_step = 1;
    if (CMainFrame* frame = GetAppMainFrame())
        frame->ShowTemplateImportToolbar(0);
    else
        Close(1);
}

// Notices from the two boxes are handled here and still passed to the base class, while the button
// commands end here.
BOOL CTemplateImportToolbar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (id == IDC_INSERT_POINT) {
        if (code == EN_CHANGE || code == EN_KILLFOCUS) {
            OnInsertText();
        } else if (code == EN_SETFOCUS && m_open != 0 && m_step == 1) {
            // The box's own map chooser takes the picks while it runs: back
            // in the box, the map's picks are this tool's again.
            cogotool::SetMapMessage(LoadStr(21052, "Select Insert Pnt").c_str());
            if (CMainFrame* frame = GetAppMainFrame())
                frame->SetPickListener(2, this);
        }
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    if (id == IDC_ROTATION) {
        if (code == EN_CHANGE)
            OnRotationText(false);
        else if (code == EN_KILLFOCUS)
            OnRotationText(true);
        return CXGToolbar::OnCommand(wParam, lParam);
    }
    if (code == BN_CLICKED || lParam == 0) {
        switch (id) {
        case IDC_NEXT: OnNext(); return TRUE;
        case IDC_CANCEL: OnCancel(); return TRUE;
        default: break;
        }
    }
    return CXGToolbar::OnCommand(wParam, lParam);
}

void CTemplateImportToolbar::OnPaint()
{
    // Constructed even though nothing is drawn: it validates the window, or WM_PAINT would be sent
    // again and again.
    CPaintDC dc(this);
    if (m_rearrange != 0 && m_prepared != 0 && IsWindowVisible())
        Layout();
}

void CTemplateImportToolbar::Layout()
{
    // Reset first, so that repaints caused by moving the controls do not start another layout.
    m_rearrange = 0;
    CRect client;
    GetClientRect(&client);
    const int width = std::min(static_cast<int>(client.Width()), 400);
    CRect box;
    m_insertBox.GetWindowRect(&box);
    // The row height is the insert box's present height, which the moves below keep, so repeated
    // layouts do not make it grow. In a client area of 400 by 50 with a box 20 high, the boxes
    // start at 63 and are (400 - 60 - 8) / 2 = 166 wide, the buttons start at 231 and are 167
    // wide, and the rows lie at y 1 and max(23, 26) = 26.
    const int h = std::max(static_cast<int>(box.Height()), 12);
    const int labelWidth = 60;
    const int x = client.left + 3;
    const int boxLeft = x + labelWidth;
    const int boxWidth = std::max((width - labelWidth - 8) / 2, 30);
    const int buttonLeft = boxLeft + boxWidth + 2;
    const int buttonWidth = std::max(client.left + width - 2 - buttonLeft, 20);
    // The two rows share the bar's height.
    const int y1 = client.top + 1;
    const int y2 = std::max(y1 + h + 2, static_cast<int>(client.top + client.Height() / 2 + 1));
    m_insertLabel.MoveWindow(x, y1 + 2, labelWidth - 2, h - 2);
    m_insertBox.MoveWindow(boxLeft, y1, boxWidth, h);
    m_nextButton.MoveWindow(buttonLeft, y1, buttonWidth, h);
    m_rotateLabel.MoveWindow(x, y2 + 2, labelWidth - 2, h - 2);
    m_rotationBox.MoveWindow(boxLeft, y2, boxWidth, h);
    m_cancelButton.MoveWindow(buttonLeft, y2, buttonWidth, h);
}
