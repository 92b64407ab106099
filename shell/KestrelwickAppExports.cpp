// The project commands that the main menu runs through the application:
// coordinate, DXF, LandXML, field book, SDR and shapefile exchange, and the
// raw file viewer.
#include "shell/KestrelwickApp.h"

#include "exchange/CDlgExportDXF.h"
#include "exchange/CExportCoordsDlg.h"
#include "exchange/CFieldBookExport.h"
#include "exchange/CImportCoordsDlg.h"
#include "foundation/LoadStr.h"
#include "model/CLandXmlDocument.h"
#include "platform/base/AtomicFileWriter.h"
#include "records/CFeatureList.h"
#include "records/CRawFile.h"
#include "records/CRawFileEditorDlg.h"
#include "shell/KestrelwickDoc.h"
#include "shell/KestrelwickView.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "ui/FileBrowserDlg.h"

#include <functional>

namespace {

// Save mode: an existing file is replaced after a question.
constexpr int kBrowserSave = 20;

// What a writer answers: the file was written, or it was not and the user
// still needs to be told, or it was not and the writer has said why.
enum class Written { Yes, No, NoAndReported };

// The shared pattern of the file exports: the browser on the project
// folder; on OK the writer, then the browser's saved-as message. A file
// that was not written is never announced as saved.
void ExportThroughBrowser(const CString& caption, const char* helpTopic, const char* filter,
    const CString& folder, const std::function<Written(const CString& path)>& writer)
{
    CFileBrowserDlg browser;
    browser.SetCaption(caption);
    browser.SetHelpTopic(helpTopic);
    browser.SetMode(kBrowserSave);
    browser.SetFilter(filter);
    browser.SetFolder(folder);
    if (browser.DoModal() != IDOK)
        return;
    switch (writer(browser.GetPath())) {
    case Written::Yes:
        browser.ShowSavedMessage();
        break;
    case Written::No: {
        CMessageDlg box(caption);
        box.ShowOk(UnsavedFileText(browser.GetPath()));
        break;
    }
    case Written::NoAndReported:
        break;
    }
}

} // namespace

void CKestrelwickApp::ExportLandXml()
{
    ExportThroughBrowser(LoadStr(22011, "Export LandXML File"), "LandXML_Export.htm", "*.xml",
        GetProjectFolder(), [](const CString& path) {
            LandXmlSaveRequest request;
            request.fileName = path;
            request.writeProjectPoints = 1;
            request.writeFigures = 1;
            // The LandXML writer says itself why a file was not written.
            return theLandXmlDocument.SaveLandXmlFile(request) == 1 ? Written::Yes : Written::NoAndReported;
        });
}

void CKestrelwickApp::ExportSdr()
{
    ExportThroughBrowser(LoadStr(22050, "Export SDR File"), "SDR_File_Export.htm", "*.sdr", GetProjectFolder(),
        [this](const CString& path) { return GetRawFile()->Process(7, path, 1) == 1 ? Written::Yes : Written::No; });
}

void CKestrelwickApp::ExportFieldbook()
{
    CKestrelwickDoc* document = GetProjectDoc();
    const CString project = document != nullptr ? document->GetProjectName() : CString();
    ExportThroughBrowser(LoadStr(22013, "Export Fieldbook File"), "FBK_Export.htm", "*.fbk", GetProjectFolder(),
        [&project](const CString& path) {
            CFieldBookExport exporter;
            return exporter.Export(path, project) == 1 ? Written::Yes : Written::No;
        });
}

void CKestrelwickApp::ImportAsciiCoordinates()
{
    CImportCoordsDlg dialog;
    dialog.SetFolder(GetDataPath());
    dialog.DoModal();
    RefreshProjectMap();
}

void CKestrelwickApp::ExportAsciiCoordinates()
{
    CExportCoordsDlg dialog;
    dialog.SetFolder(GetProjectFolder());
    dialog.DoModal();
}

void CKestrelwickApp::ExportDxf()
{
    CDlgExportDXF dialog;
    dialog.SetFolder(GetProjectFolder());
    dialog.DoModal();
}

void CKestrelwickApp::ExportShapefile()
{
    if (CFeatureList* list = GetFeatureList()) {
        list->ExportShapefiles();
        return;
    }
    CFeatureList empty;
    empty.ExportShapefiles();
}

void CKestrelwickApp::RefreshProjectMap()
{
    if (CMainFrame* frame = GetMainFrame())
        if (auto* view = dynamic_cast<CKestrelwickView*>(frame->GetActiveView()))
            view->RefreshMap();
}

void CKestrelwickApp::ShowRawFileViewer()
{
    CRawFileEditorDlg* editor = GetMainFrame()->GetRawFileEditor();
    editor->ShowModeless(1);
    editor->LoadRawFile();
}
