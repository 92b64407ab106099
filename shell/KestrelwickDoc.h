// The open project: the one document of the program's single-document
// template. It owns the project's point database, figures, feature list and
// feature code library, knows the project's folder and name, and decides the
// order in which a project's files are read when it opens.
//
// A project is a folder of the data folder holding a settings file named
// after the folder (folder + name + ".ini"); the folder's name is the
// project's name. Folder texts end in '/', so a file path is folder + name +
// suffix by plain joining. Files that the Windows-made projects hold in
// other letter cases ("JOB1.INI", "JOB1.DBF") are found regardless of case.
//
// Opening never leaves a half-opened project behind: when any step fails,
// the project is not open (its folder is empty again), its settings file is
// not rewritten, and the raw file is checked before anything in the folder
// is created or changed.
#pragma once

#include "model/CPointDatabase.h"
#include "platform/base/CString.h"
#include "platform/win/DocView.h"
#include "records/CEdFcfDoc.h"
#include "records/CFigureDatabase.h"

#include <memory>
#include <vector>

class CCgPoints;
class CFeatureList;
class CProjectReviewDlg;

class CKestrelwickDoc : public CDocument {
    DECLARE_DYNCREATE(CKestrelwickDoc)
public:
    // Raw file states kept in the settings file ("RAWEncrypt").
    enum { kRawNew = 1, kRawEnciphered = 2, kRawPlain = 3 };

    CKestrelwickDoc();
    ~CKestrelwickDoc() override;
    CKestrelwickDoc(const CKestrelwickDoc&) = delete;
    CKestrelwickDoc& operator=(const CKestrelwickDoc&) = delete;

    // ---- the platform document ----
    // Writes the closing project's settings, clears figures, layers and paths.
    void DeleteContents() override;
    BOOL OnNewDocument() override;
    // Opens the project folder `path` (with its trailing '/'): settings,
    // review, load, settings written back. FALSE leaves no project open.
    BOOL OnOpenDocument(LPCSTR path) override;
    // Writes nothing: project data is written where it changes.
    BOOL OnSaveDocument(LPCSTR path) override;
    void OnCloseDocument() override;
    // The document's title is the project's name (empty with no project),
    // whatever path the template hands it: the main window's title shows
    // it before the program's.
    void SetPathName(LPCSTR path, BOOL addToRecent = TRUE) override;

    // Makes the project folder `path` and opens it as a new project: its
    // settings file is written once the review is accepted. On failure
    // what the creation made is removed again.
    virtual int CreateProject(const CString& path);

    // ---- names and paths ----
    CString GetProjectName() const { return m_strProjectName; }
    // Names the project without opening one (the raw file and figures of
    // tools that run without a project folder).
    void SetProjectName(const CString& name);
    CString GetProjectFolder() const { return m_strProjectFolder; }
    const CString& GetDataFolder() const { return m_strDataFolder; }
    // folder + name + suffix (a '.' put before a suffix without one). FALSE
    // when no project is open.
    BOOL GetProjectFilePath(CString& result, const CString& suffix) const;
    // The same, found regardless of letter case when the file exists in
    // another case (the exact name otherwise).
    CString FindProjectFile(const CString& suffix) const;
    // "/data/Job1/" gives "/data/" and "Job1"; backslashes count as
    // separators too.
    static CString ParentFolder(const CString& path);
    static CString FolderName(const CString& path);
    // True when `path` lies inside `folder` (after resolving "." and "..";
    // a path that cannot leave through a link is taken as written).
    static bool IsInsideFolder(const CString& path, const CString& folder);
    // A project name that can name a folder of the data folder: not empty,
    // no separator or other character a file name cannot hold, no "..",
    // no control character, no device name ("CON", "COM1", ...).
    static bool IsSafeProjectName(const CString& name);
    // A folder that a project creation left unfinished (killed before its
    // settings file was in place): a folder, not a link, that holds nothing
    // or only temporary files of the project's own files. Creating the
    // project of that name takes it over; the project manager lists it so
    // that it can be removed.
    static bool IsUnfinishedProjectFolder(const CString& folder, const CString& projectName);
    // The document's first view (the map host view), or none.
    CView* GetFirstView() const;

    // ---- steps of an open ----
    // Mode 0: files, job, units; mode 1: layers. FALSE (after telling the
    // user) when the project or its settings file is missing.
    BOOL ReadProjectSettings(int mode);
    // The whole settings file, written in one step; keys and sections of
    // others survive. TRUE also when no project is open.
    BOOL WriteProjectSettings();
    // A new project's settings as its creation writes them before the
    // project's files are made: the raw file still to be made, so that a
    // creation cut short is finished by the project's next open.
    BOOL WriteCreationSettings();
    // The Project Review dialog; FALSE when the user cancelled.
    virtual BOOL ReviewProjectFiles();
    // Reads every project file; FALSE when the point table or the raw file
    // cannot be opened.
    BOOL LoadProject();
    // Opens and processes the raw file; FALSE (after saying so) when the raw
    // file, or the previous one that a new raw file continues, cannot be
    // opened: nothing measured may go to no file.
    BOOL OpenProjectRawFile(int newRawFile);

    // The paths the settings file names outside the project folder
    // (feature list, LandXML, DXF, layer files): read, never written here.
    std::vector<CString> GetOutsidePaths() const { return m_outsidePaths; }
    // The same for any project's settings file, without opening it.
    static std::vector<CString> ListOutsidePaths(const CString& projectFolder, const CString& projectName);

    // ---- the project's files and state (read by the Parts that use them) ----
    int m_bNewRawFile = 0;
    CFeatureList* m_pFeatureList = nullptr;
    int m_bCopyAutomap = 0;
    CPointDatabase m_pointDatabase;
    CFigureDatabase m_figureDatabase;
    CString m_strDataFolder;
    CString m_strProjectFolder;
    CString m_strProjectName;
    CString m_strRawFile;
    CString m_strPrevRawFile;
    int m_nRawState = kRawNew;
    int m_bGeneratePoints = 0;
    int m_bOverwritePoints = 0;
    CString m_strFeatureListFile;
    CString m_strAutomapFile;
    CString m_strPrevAutomapFile;
    CEdFcfDoc m_fcfDoc;

protected:
    // Runs the review dialog modally; IDOK to take its answers.
    virtual int RunReview(CProjectReviewDlg& review);

private:
    // The project's state before a failed open: nothing open (the point
    // and figures tables closed).
    void ForgetProject();
    void SetOpenPaths(const CString& path);
    // The open of the project folder `path`; `creating` starts from the
    // settings of a new project (no file yet) and writes the file once the
    // review is accepted, before the project's files are loaded.
    BOOL OpenProjectFolder(LPCSTR path, bool creating);
    // The files, paths and raw file state of a new project, as its settings
    // file would give them: the default automap, no feature list, a new raw
    // file named after the project.
    void StartNewProjectSettings();
    // Whether the raw file at `path` can be opened for appending (an
    // existing file readable and writable, or a new one creatable).
    static bool CanOpenRawFile(const CString& path);
    // The automap file of the project, settled as the review chose; false
    // when it could not be written.
    bool SettleAutomapFile();
    // Removes the temporary files an unfinished creation left in the
    // folder; true when the folder is empty afterwards.
    static bool TakeOverUnfinishedFolder(const CString& folder, const CString& projectName);
    // Removes what a creation that did not finish made: everything in its
    // folder (the folder was empty when the creation began), then the
    // folder itself when this creation made it. What could not be removed
    // is named in a message.
    static void RemoveCreatedProject(const CString& folder, bool madeFolder);
    void LoadFeatureList();
    // The figures' base path (folder + name as the files spell it).
    CString FigureBase() const;
    // A raw file chosen from elsewhere, brought into the project folder
    // without replacing a different file of the same name.
    CString ImportRawFile(const CString& chosen) const;
    void ReadLayerSettings();
    void NoteOutsidePath(const CString& path);

    std::unique_ptr<CCgPoints> m_projectPoints;
    // The last load could not write the figures table or the automap file.
    bool m_filesUnwritten = false;
    // The last open ended at the crew's Cancel in the review: no error.
    bool m_openCancelled = false;
    // The settings file read last names the raw file and says it is still
    // to be made: a creation that ended before the project opened.
    bool m_creationUnfinished = false;
    std::vector<CString> m_outsidePaths;
    // The texts the settings file held for "FCF", "FEATURELIST" and "RAW"
    // and the paths they were read as: a path unchanged since is written
    // back in its old spelling, so a file made elsewhere keeps its lines.
    struct ReadText {
        CString text;
        CString path;
    };
    ReadText m_readFcf, m_readFeatureList, m_readRaw;
};
