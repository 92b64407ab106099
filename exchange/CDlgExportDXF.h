// The DXF export dialog: chooses what goes into a DXF file (points and their
// ID, description, note and elevation labels with the layer of each label
// kind and the label height, lines, contours), then asks for the file and
// runs the writer. Its choices are kept in the application's DXF export
// settings and offered again next time, whatever became of the export.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CDlgExportDXF : public CXGDialog {
    DECLARE_DYNCREATE(CDlgExportDXF)
public:
    enum : UINT {
        IDD = 2052,
        IdExportPoints = 1418,
        IdPointIds = 1419,
        IdIdLayer = 1282,
        IdDescriptions = 1422,
        IdDescriptionLayer = 1286,
        IdNotes = 1421,
        IdNoteLayer = 758,
        IdElevations = 1420,
        IdElevationLayer = 1284,
        IdTextHeightLabel = 1515,
        IdTextHeight = 2659,
        IdExportLines = 1407,
        IdExportContours = 1402,
    };

    CDlgExportDXF();
    explicit CDlgExportDXF(CWnd* parent);
    ~CDlgExportDXF() override;
    CDlgExportDXF(const CDlgExportDXF&) = delete;
    CDlgExportDXF& operator=(const CDlgExportDXF&) = delete;

    // The folder the file browser starts in (the project folder); empty
    // lets the browser choose.
    void SetFolder(const CString& folder) { m_folder = folder; }
    const CString& GetFolder() const { return m_folder; }

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    // A click on "Export Points" or one of the four label check boxes.
    afx_msg void OnChoiceClicked();

protected:
    // "Export": the file browser, the writer, the settings.
    void OnOK() override;

private:
    // Labels are offered with points, each layer with its label, the
    // height with any label.
    void ApplyEnabling();

    DECLARE_MESSAGE_MAP()

    CString m_folder;
    int m_exportPoints = 0;
    int m_exportLines = 0;
    int m_exportContours = 0;
    int m_pointIds = 0;
    int m_descriptions = 0;
    int m_notes = 0;
    int m_elevations = 0;
    CString m_idLayer;
    CString m_descriptionLayer;
    CString m_noteLayer;
    CString m_elevationLayer;
    CString m_textHeight;
    CPointIdEdit m_edits[5];
};
