// The project review: shown each time a project opens, before its files
// are loaded. It names the three files the project's records rest on (the
// automap library, the feature list and the raw file), lets the user
// replace each, start a new raw file or take over an existing one, fixes
// once whether the raw file is written plain (".raw") or enciphered
// (".rae"), and refuses Continue while a named file is missing.
//
// The review reads and writes no project file: it checks that files exist
// and hands its choices back; the opening code acts on them.
//
// The choices work with or without the window: the window's buttons ask
// through menus, file browsers and message boxes and hand the answers to
// the Choose... operations. Paths are full paths; the project folder ends
// in a separator.
#pragma once

#include "platform/base/CString.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

class CProjectReviewDlg : public CXGDialog {
public:
    enum {
        IDD_LANDSCAPE = 2809,
        IDD_PORTRAIT = 2120,
        IDC_AUTOMAP_FILE = 2831,
        IDC_AUTOMAP_NAME = 2836,
        IDC_FEATURE_LIST_FILE = 2832,
        IDC_FEATURE_LIST_NAME = 772,
        IDC_RAW_FILE = 2833,
        IDC_RAW_NAME = 752,
        IDC_ENCRYPTED = 1402,
        IDC_MODIFY_PROJECT_INFO = 2815,
    };

    explicit CProjectReviewDlg(CWnd* parent = nullptr);
    ~CProjectReviewDlg() override;
    CProjectReviewDlg(const CProjectReviewDlg&) = delete;
    CProjectReviewDlg& operator=(const CProjectReviewDlg&) = delete;

    // --- What the caller sets and reads back ---------------------------------

    void SetProjectFolder(const CString& folder) { m_projectFolder = folder; }
    void SetBrowseFolder(const CString& folder) { m_browseFolder = folder; }
    const CString& GetBrowseFolder() const { return m_browseFolder; }
    void SetRawFilePath(const CString& path) { m_rawFilePath = path; }
    const CString& GetRawFilePath() const { return m_rawFilePath; }
    void SetAutomapPath(const CString& path) { m_automapPath = path; }
    const CString& GetAutomapPath() const { return m_automapPath; }
    void SetFeatureListPath(const CString& path) { m_featureListPath = path; }
    const CString& GetFeatureListPath() const { return m_featureListPath; }
    void SetEncrypted(int on) { m_encrypted = on != 0 ? 1 : 0; }
    int GetEncrypted() const { return m_encrypted; }
    void SetEncryptionChoosable(int on) { m_encryptionChoosable = on != 0 ? 1 : 0; }
    int GetEncryptionChoosable() const { return m_encryptionChoosable; }
    int GetGeneratePoints() const { return m_generatePoints; }
    int GetOverwritePoints() const { return m_overwritePoints; }
    int GetNewRawFile() const { return m_newRawFile; }
    int GetCopyAutomap() const { return m_copyAutomap; }

    // "Project Review: " and the open project's name.
    CString GetCaption() const;
    // The part of a path after its last separator (the whole path when it
    // has none): what the three read-only boxes show.
    static CString FileNameOf(const CString& path);
    CString GetAutomapName() const { return FileNameOf(m_automapPath); }
    CString GetFeatureListName() const { return FileNameOf(m_featureListPath); }
    CString GetRawFileName() const { return FileNameOf(m_rawFilePath); }

    // --- The user's choices ------------------------------------------------------

    // The check box: ticked turns the raw file name's ".raw" into ".rae",
    // unticked back. Only the file name changes, never a folder of the
    // path; no file is moved or converted. OnEncryptedClicked reads the box.
    void ApplyEncryptedChoice(int ticked);
    void OnEncryptedClicked();

    // Automap menu, "Create New Automap File": a new, empty library.
    void ChooseNewAutomap();
    // Automap menu, "Copy Existing Automap Template File", a file chosen.
    void ChooseAutomapTemplate(const CString& path);
    // Feature list browser, a file chosen.
    void ChooseFeatureList(const CString& path);

    // The name proposed for a new raw file: the project's name and the
    // local date and time, "Site_2011-03-05_140709".
    CString MakeDefaultRawFileName() const;
    // Raw file menu, "Create New Raw File", with what the user answered to
    // "Enter name of new raw file" (an empty answer takes the proposal, an
    // extension typed is dropped). A name that would leave the project
    // folder (a path separator or a control character) is refused with a
    // message; false then, and nothing changes.
    bool ChooseNewRawFile(const CString& answer, const CString& proposal);
    // Raw file menu, "Copy Existing Raw File": the chosen file and the
    // answers to "Generate points ..." and "Overwrite existing points ...".
    void ChooseExistingRawFile(const CString& path, int generatePoints, int overwritePoints);

    // Continue: the checks in order, each with its message; 1 when none
    // failed (the dialog then closes).
    int ValidateFiles();
    // The automap library the project keeps in its own folder.
    CString GetProjectAutomapPath() const;

    // --- The window --------------------------------------------------------------

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Continue: closes only when ValidateFiles passes.
    void OnOK() override;
    // The three boxes show the file names of the paths.
    void ShowFileNames();
    void OnAutomapFile();
    void OnFeatureListFile();
    void OnRawDataFile();
    void OnModifyProjectInfo();

protected:
    DECLARE_MESSAGE_MAP()

private:
    CString ProjectName() const;
    bool HasWindow() const { return m_windowReady && GetSafeHwnd() != nullptr; }
    // A file browser titled `title` in the browse folder; true and the path
    // when the user chose a file.
    bool BrowseForFile(const CString& title, int mode, const char* filter, CString& path);
    // A menu page of two entries titled with the caption; the picked entry
    // or -1.
    int AskMenu(const CString& first, const CString& second);

    int m_encrypted = 0;
    CString m_rawFilePath;
    CString m_featureListPath;
    CString m_automapPath;
    CString m_browseFolder;
    CString m_projectFolder;
    int m_encryptionChoosable = 0;
    int m_generatePoints = 0;
    int m_overwritePoints = 0;
    int m_newRawFile = 0;
    int m_copyAutomap = 0;

    CToolButton m_automapButton;
    CToolButton m_featureListButton;
    CToolButton m_rawFileButton;
    CToolButton m_projectInfoButton;
    bool m_windowReady = false;
};
