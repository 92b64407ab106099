/*
 * Lays out and runs the dialog that picks the contents of a DXF export. OnInitDialog copies the
 * kept options into the member fields, and from then on UpdateData moves values between fields and
 * controls. A click reads the controls, then ApplyEnabling greys what does not apply and writes
 * the fields back. OnOK reads the controls once more, asks for a file, hands the choices to the
 * writer in the document's DXF layers element and stores them in the application's settings.
 */
#include "exchange/CDlgExportDXF.h"

#include "exchange/CDxfFile.h"
#include "foundation/LoadStr.h"
#include "foundation/UnitsSettings.h"
#include "model/CLandXmlDocument.h"
#include "platform/base/AtomicFileWriter.h"
#include "shell/KestrelwickApp.h"
#include "shell/MessageDlg.h"
#include "surfaces/CDxfLayers.h"
#include "ui/FileBrowserDlg.h"

#include <cstdio>
#include <iterator>

namespace {

// Entry i belongs to m_edits[i], five on both sides. The loop in OnInitDialog counts by m_edits,
// so growing only that array would make it read past the end of this list.
constexpr UINT kDxfEditIds[] = { CDlgExportDXF::IdIdLayer, CDlgExportDXF::IdDescriptionLayer,
    CDlgExportDXF::IdNoteLayer, CDlgExportDXF::IdElevationLayer, CDlgExportDXF::IdTextHeight };

// Save mode with a question before an existing file is replaced.
constexpr int kDxfBrowserSave = 20;

DialogTemplate MakeExportDxfTemplate()
{
    DialogTemplate t = MakeEmptyDialogTemplate(CDlgExportDXF::IDD);
    t.cx = 194;
    t.cy = 164;
    const DWORD check = BS_AUTOCHECKBOX | WS_TABSTOP;
    const DWORD edit = WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
    // One row each, in the order of export: points with their labels (each
    // label's layer to its right) and the label height, then lines and
    // contours. Rows are 12 units apart below the caption, so that all nine
    // fit above the button bar of the 320 by 240 screen, and the edits end
    // within the 240-pixel width of the portrait screen.
    const int left = 4, indent = 14, editLeft = 84, editWidth = 62;
    // y is the top of the current row. With nine rows the last one, Export Contours, gets y = 14 +
    // 8 * 12 = 110; its box starts at 111 and ends at 121 of the 164 units.
    int y = 14;
    auto row = [&](const char* text, UINT checkId, UINT editId, int x) {
        // The box stops 2 units short of the edit column: an indented one is 84 - 14 - 2 = 68 wide
        // and runs from 14 to 82. An editId of 0 makes a row without an edit.
        t.AddItem("Button", text, checkId, x, y + 1, editLeft - x - 2, 10, check);
        if (editId != 0)
            t.AddItem("Edit", "", editId, editLeft, y, editWidth, 11, edit);
        y += 12;
    };
    row("Export Points", CDlgExportDXF::IdExportPoints, 0, left);
    row("Point IDs", CDlgExportDXF::IdPointIds, CDlgExportDXF::IdIdLayer, indent);
    row("Descriptions", CDlgExportDXF::IdDescriptions, CDlgExportDXF::IdDescriptionLayer, indent);
    row("Notes", CDlgExportDXF::IdNotes, CDlgExportDXF::IdNoteLayer, indent);
    row("Elevations", CDlgExportDXF::IdElevations, CDlgExportDXF::IdElevationLayer, indent);
    // The height has a plain label instead of a check box, so its row is built without the helper
    // and must advance y itself; otherwise Export Lines would land on top of it.
    t.AddItem("Static", "Text Height ", CDlgExportDXF::IdTextHeightLabel, indent, y + 2, editLeft - indent - 2, 9, SS_LEFT);
    t.AddItem("Edit", "", CDlgExportDXF::IdTextHeight, editLeft, y, editWidth, 11, edit);
    y += 12;
    row("Export Lines", CDlgExportDXF::IdExportLines, 0, left);
    row("Export Contours", CDlgExportDXF::IdExportContours, 0, left);
    return t;
}
KW_REGISTER_DIALOG_TEMPLATE(MakeExportDxfTemplate);

} // namespace

IMPLEMENT_DYNCREATE(CDlgExportDXF, CXGDialog)

BEGIN_MESSAGE_MAP(CDlgExportDXF, CXGDialog)
ON_BN_CLICKED(CDlgExportDXF::IdExportPoints, OnChoiceClicked)
ON_BN_CLICKED(CDlgExportDXF::IdPointIds, OnChoiceClicked)
ON_BN_CLICKED(CDlgExportDXF::IdDescriptions, OnChoiceClicked)
ON_BN_CLICKED(CDlgExportDXF::IdNotes, OnChoiceClicked)
ON_BN_CLICKED(CDlgExportDXF::IdElevations, OnChoiceClicked)
END_MESSAGE_MAP()

CDlgExportDXF::CDlgExportDXF()
    : CDlgExportDXF(nullptr)
{
}

CDlgExportDXF::CDlgExportDXF(CWnd* parent)
    : CXGDialog(IDD, parent)
{
}

CDlgExportDXF::~CDlgExportDXF() = default;

BOOL CDlgExportDXF::OnInitDialog()
{
    SetCaption(LoadStr(21295, "Export DXF File"));
    SetButton1(LoadStr(0, "Export"));
    SetHelpTopic("dxf_export.htm");
    CXGDialog::OnInitDialog();
    for (size_t i = 0; i < std::size(m_edits); ++i) {
        m_edits[i].SubclassDlgItem(kDxfEditIds[i], this);
        m_edits[i].SetActions(CPointIdEdit::ActionKeyPad, nullptr);
    }
    // Without an application object the fields keep their initial values: nothing ticked and the
    // texts empty.
    if (CKestrelwickApp* app = GetApp()) {
        const DxfExportOptions& options = app->GetDxfExportOptions();
        m_exportPoints = options.exportPoints;
        m_exportLines = options.exportLines;
        m_exportContours = options.exportContours;
        m_pointIds = options.exportId;
        m_descriptions = options.exportDescription;
        m_notes = options.exportNote;
        m_elevations = options.exportElevation;
        m_idLayer = options.idLayer;
        m_descriptionLayer = options.descriptionLayer;
        m_noteLayer = options.noteLayer;
        m_elevationLayer = options.elevationLayer;
        // The height stays text while the dialog is open, so a kept 0.2 is shown as "0.200000".
        // OnOK turns it back into a number for the settings.
        m_textHeight.Format("%f", options.textHeight);
    }
    // The fields were filled after the base class had run, so they reach the controls through the
    // UpdateData(FALSE) at the end of this call.
    ApplyEnabling();
    return TRUE;
}

// Serves both directions. A field missing here would never take up the user's input, and OnOK
// would export and keep its old value.
void CDlgExportDXF::DoDataExchange(CDataExchange* dx)
{
    CXGDialog::DoDataExchange(dx);
    DDX_Check(dx, IdExportPoints, m_exportPoints);
    DDX_Check(dx, IdPointIds, m_pointIds);
    DDX_Text(dx, IdIdLayer, m_idLayer);
    DDX_Check(dx, IdDescriptions, m_descriptions);
    DDX_Text(dx, IdDescriptionLayer, m_descriptionLayer);
    DDX_Check(dx, IdNotes, m_notes);
    DDX_Text(dx, IdNoteLayer, m_noteLayer);
    DDX_Check(dx, IdElevations, m_elevations);
    DDX_Text(dx, IdElevationLayer, m_elevationLayer);
    DDX_Text(dx, IdTextHeight, m_textHeight);
    DDX_Check(dx, IdExportLines, m_exportLines);
    DDX_Check(dx, IdExportContours, m_exportContours);
}

void CDlgExportDXF::OnChoiceClicked()
{
    // Reading comes first because ApplyEnabling ends by writing the fields to the controls:
    // without it the click just made, and text typed since the last read, would be overwritten
    // with old values.
    UpdateData(TRUE);
    ApplyEnabling();
}

// Works from the fields, not the controls, so they must be current when it is called. With Export
// Points and only Notes ticked, the note layer and the text height are enabled and the other three
// layer edits are greyed. Clearing Export Points greys the labels but leaves their ticks in the
// fields, so ticking it again brings the earlier choice back.
void CDlgExportDXF::ApplyEnabling()
{
    const bool points = m_exportPoints == 1;
    for (UINT id : { IdPointIds, IdDescriptions, IdNotes, IdElevations })
        if (CWnd* box = GetDlgItem(static_cast<int>(id)))
            box->EnableWindow(points);
    const struct {
        UINT edit;
        int checked;
    } layers[] = { { IdIdLayer, m_pointIds }, { IdDescriptionLayer, m_descriptions }, { IdNoteLayer, m_notes },
        { IdElevationLayer, m_elevations } };
    bool anyLabel = false;
    for (const auto& layer : layers) {
        if (CWnd* box = GetDlgItem(static_cast<int>(layer.edit)))
            box->EnableWindow(points && layer.checked == 1);
        anyLabel = anyLabel || layer.checked == 1;
    }
    for (UINT id : { IdTextHeightLabel, IdTextHeight })
        if (CWnd* box = GetDlgItem(static_cast<int>(id)))
            box->EnableWindow(points && anyLabel);
    UpdateData(FALSE);
}

void CDlgExportDXF::OnOK()
{
    UpdateData(TRUE);
    CFileBrowserDlg browser(this);
    browser.SetCaption(GetCaption());
    browser.SetMode(kDxfBrowserSave);
    browser.SetFolder(m_folder);
    browser.SetFilter("*.dxf");
    // Cancelling the browser returns before the base class's OnOK, so this dialog stays open and
    // nothing is exported or kept.
    if (browser.DoModal() != IDOK)
        return;

    // The label switches are passed on even while Export Points is off; the writer tests for
    // points before it looks at them. The height goes over as typed, because the writer parses it
    // itself.
    DxfWriteOptions options;
    options.path = browser.GetPath();
    options.exportLines = m_exportLines;
    options.exportPoints = m_exportPoints;
    options.pointIds = m_pointIds;
    options.idLayer = m_idLayer;
    options.elevations = m_elevations;
    options.elevationLayer = m_elevationLayer;
    options.descriptions = m_descriptions;
    options.descriptionLayer = m_descriptionLayer;
    options.notes = m_notes;
    options.noteLayer = m_noteLayer;
    options.textHeight = m_textHeight;
    options.exportContours = m_exportContours;
    CDxfLayers* layers = theLandXmlDocument.GetDxfLayers();
    // A document without a DXF layers element counts as a failed write and ends in the error
    // message. The branch for 1 can therefore use layers without another test.
    const int written = layers != nullptr ? layers->GetDxfFile().Write(options) : 0;
    if (written == 1) {
        // The points the drawing could not give their missing elevation.
        if (const CString& missing = layers->GetDxfFile().GetMissingElevations(); !missing.IsEmpty()) {
            CMessageDlg box(GetCaption(), this);
            box.ShowOk(missing);
        }
        browser.ShowSavedMessage();
    } else {
        CMessageDlg box(GetCaption(), this);
        box.ShowOk(LoadStr(21297, "Error exporting DXF file.") + CString("\n") + UnsavedFileText(options.path));
    }

    // The choices are kept whatever became of the export.
    if (CKestrelwickApp* app = GetApp()) {
        DxfExportOptions& kept = app->GetDxfExportOptions();
        kept.exportPoints = m_exportPoints;
        kept.exportLines = m_exportLines;
        kept.exportContours = m_exportContours;
        kept.exportId = m_pointIds;
        kept.exportDescription = m_descriptions;
        kept.exportNote = m_notes;
        kept.exportElevation = m_elevations;
        kept.idLayer = m_idLayer;
        kept.descriptionLayer = m_descriptionLayer;
        kept.noteLayer = m_noteLayer;
        kept.elevationLayer = m_elevationLayer;
        kept.textHeight = CUnitsSettings::ParseLeadingNumber(m_textHeight);
        app->SaveSettings();
    }
    // Reached after a failed export as well: once a file has been chosen, the dialog closes either
    // way.
    CXGDialog::OnOK();
}
