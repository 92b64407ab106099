// The project commands that the main menu runs through the application:
// file exports through the file browser and the raw file viewer.
#include "shell/KestrelwickApp.h"

#include "foundation/LoadStr.h"
#include "model/CLandXmlDocument.h"
#include "records/CRawFile.h"
#include "records/CRawFileEditorDlg.h"
#include "shell/MainFrame.h"
#include "ui/FileBrowserDlg.h"

#include <functional>

namespace {

// Save mode: an existing file is replaced after a question.
constexpr int kBrowserSave = 20;

// The shared pattern of the file exports: the browser on the project
// folder; on OK the writer, then the browser's saved-as message.
void ExportThroughBrowser(const CString& caption, const char* helpTopic, const char* filter,
    const CString& folder, const std::function<int(const CString& path)>& writer)
{
    CFileBrowserDlg browser;
    browser.SetCaption(caption);
    browser.SetHelpTopic(helpTopic);
    browser.SetMode(kBrowserSave);
    browser.SetFilter(filter);
    browser.SetFolder(folder);
    if (browser.DoModal() != IDOK)
        return;
    writer(browser.GetPath());
    browser.ShowSavedMessage();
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
            return theLandXmlDocument.SaveLandXmlFile(request);
        });
}

void CKestrelwickApp::ExportSdr()
{
    ExportThroughBrowser(LoadStr(22050, "Export SDR File"), "SDR_File_Export.htm", "*.sdr", GetProjectFolder(),
        [this](const CString& path) { return GetRawFile()->Process(7, path, 1); });
}

void CKestrelwickApp::ShowRawFileViewer()
{
    CRawFileEditorDlg* editor = GetMainFrame()->GetRawFileEditor();
    editor->ShowModeless(1);
    editor->LoadRawFile();
}
