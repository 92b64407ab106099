#include "shell/KestrelwickDoc.h"

#include "foundation/LoadStr.h"
#include "foundation/cogo_job.h"
#include "foundation/cogo_point.h"
#include "mapview/CLayerManagerDlg.h"
#include "mapview/CNDCUpdateLock.h"
#include "mapview/CNDCView.h"
#include "measure/CAttributeEntryDlg.h"
#include "measure/CSetupManager.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CProject.h"
#include "model/LandXmlRootCollections.h"
#include "platform/base/AtomicFileWriter.h"
#include "platform/base/FileIo.h"
#include "platform/base/PathUtil.h"
#include "records/CFeatureList.h"
#include "records/CProjectReviewDlg.h"
#include "records/CRawFile.h"
#include "records/CRawTableStep.h"
#include "shell/KestrelwickApp.h"
#include "shell/MainFrame.h"
#include "shell/MessageDlg.h"
#include "stakeout/CStakeController.h"
#include "totalstation/CT2DialogBar.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

IMPLEMENT_DYNCREATE(CKestrelwickDoc, CDocument)

namespace {

const char kAutomapHeader[] = "KEY,DESC TEXT,DESC LAYER,SYMBOL,SYM SCALE,SYM LAYER,SYM TRIM,MOVE DESC,MOVE NUM,"
                              "MOVE ELEV,MOVE NODE,CONNECT,LINE LAYER,LINE TYPE,COLOR,2D,LINES,PLINE WIDTH,"
                              "LEGAL DESC\n";

CString WithSlash(const CString& folder)
{
    if (folder.IsEmpty() || folder.Right(1) == "/")
        return folder;
    return folder + "/";
}

// Anything at the path, a file or not.
bool PathExists(const CString& path)
{
    struct stat info {};
    return !path.IsEmpty() && ::stat(OsPath(path).c_str(), &info) == 0;
}

bool SameFileContent(const CString& a, const CString& b)
{
    std::string x;
    std::string y;
    return ReadWholeFile(a, x) && ReadWholeFile(b, y) && x == y;
}

void ShowRawFileError(const CString& path)
{
    CString text;
    text.Format("%s%s.", static_cast<const char*>(LoadStr(22120, "Error opening project raw file: ")),
        static_cast<const char*>(path));
    CMessageDlg box(LoadStr(22119, "Raw File Error"));
    box.ShowOk(text);
}

} // namespace

CKestrelwickDoc::CKestrelwickDoc()
{
    // Before any project is open the application's point database and
    // figures are this document's (unless something else was set).
    if (CKestrelwickApp* app = GetApp()) {
        if (app->GetPointDatabase() == nullptr)
            app->SetPointDatabase(&m_pointDatabase);
        if (app->GetFigureDatabase() == nullptr)
            app->SetFigureDatabase(&m_figureDatabase);
    }
}

CKestrelwickDoc::~CKestrelwickDoc()
{
    if (CKestrelwickApp* app = GetApp()) {
        if (app->GetPointDatabase() == &m_pointDatabase)
            app->SetPointDatabase(nullptr);
        if (app->GetFigureDatabase() == &m_figureDatabase)
            app->SetFigureDatabase(nullptr);
        if (app->GetFeatureCodeDoc() == &m_fcfDoc)
            app->SetFeatureCodeDoc(nullptr);
        if (m_pFeatureList != nullptr && app->GetFeatureList() == m_pFeatureList) {
            app->SetFeatureList(nullptr);
            app->SetFeatureListLoaded(0);
        }
        if (app->GetProjectDoc() == this)
            app->SetProjectDoc(nullptr);
    }
    if (m_projectPoints && theLandXmlDocument.GetProjectPoints() == m_projectPoints.get())
        theLandXmlDocument.SetProjectPoints(nullptr);
    if (CFigureCollection* chains = theLandXmlDocument.GetFigureCollection();
        chains != nullptr && chains->GetFigureDatabase() == &m_figureDatabase)
        chains->SetFigureDatabase(nullptr);
    m_pointDatabase.AttachCollection(nullptr);
    delete m_pFeatureList;
}

// ------------------------------------------------------------ names, paths

CString CKestrelwickDoc::ParentFolder(const CString& path)
{
    CString text = path;
    if (!text.IsEmpty() && (text.Right(1) == "/" || text.Right(1) == "\\"))
        text = text.Left(text.GetLength() - 1);
    const int slash = std::max(text.ReverseFind('/'), text.ReverseFind('\\'));
    return slash >= 0 ? text.Left(slash + 1) : CString();
}

CString CKestrelwickDoc::FolderName(const CString& path)
{
    CString text = path;
    if (!text.IsEmpty() && (text.Right(1) == "/" || text.Right(1) == "\\"))
        text = text.Left(text.GetLength() - 1);
    const int slash = std::max(text.ReverseFind('/'), text.ReverseFind('\\'));
    return slash >= 0 ? text.Mid(slash + 1) : text;
}

bool CKestrelwickDoc::IsInsideFolder(const CString& path, const CString& folder)
{
    if (path.IsEmpty() || folder.IsEmpty())
        return false;
    std::error_code error;
    auto normal = [&](const CString& p) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(OsPath(p), error);
        if (error)
            resolved = std::filesystem::path(OsPath(p)).lexically_normal();
        return resolved;
    };
    const std::filesystem::path base = normal(folder);
    const std::filesystem::path target = normal(path);
    const std::filesystem::path relative = target.lexically_relative(base);
    if (relative.empty())
        return false;
    const std::string first = relative.begin()->string();
    return first != ".." && first != ".";
}

bool CKestrelwickDoc::IsSafeProjectName(const CString& name)
{
    if (name.IsEmpty() || name.Find("..") >= 0)
        return false;
    static const char kRefused[] = ",.*?\\/:\"'<>|";
    for (int i = 0; i < name.GetLength(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || std::strchr(kRefused, c) != nullptr)
            return false;
    }
    // Names that stand for devices where projects are carried to Windows.
    CString upper = name;
    upper.TrimRight();
    upper.MakeUpper();
    static const char* const kDevices[] = { "CON", "PRN", "AUX", "NUL" };
    for (const char* device : kDevices)
        if (upper == device)
            return false;
    if (upper.GetLength() == 4 && (upper.Left(3) == "COM" || upper.Left(3) == "LPT") && upper[3] >= '1'
        && upper[3] <= '9')
        return false;
    return true;
}

BOOL CKestrelwickDoc::GetProjectFilePath(CString& result, const CString& suffix) const
{
    result.Empty();
    if (m_strProjectFolder.IsEmpty() && m_strProjectName.IsEmpty())
        return FALSE;
    CString tail = suffix;
    if (!tail.IsEmpty() && tail[0] != '.' && tail[0] != '_')
        tail = "." + tail;
    result = WithSlash(m_strProjectFolder) + m_strProjectName + tail;
    return result.IsEmpty() ? FALSE : TRUE;
}

CString CKestrelwickDoc::FindProjectFile(const CString& suffix) const
{
    CString exact;
    if (!GetProjectFilePath(exact, suffix))
        return exact;
    return ResolvePathNoCase(exact);
}

void CKestrelwickDoc::SetProjectName(const CString& name)
{
    m_strProjectName = name;
    SetTitle(m_strProjectName);
}

void CKestrelwickDoc::SetPathName(LPCSTR path, BOOL addToRecent)
{
    CDocument::SetPathName(path, addToRecent);
    SetTitle(m_strProjectName);
}

CView* CKestrelwickDoc::GetFirstView() const
{
    POSITION pos = GetFirstViewPosition();
    return pos != nullptr ? GetNextView(pos) : nullptr;
}

void CKestrelwickDoc::SetOpenPaths(const CString& path)
{
    m_strProjectFolder = WithSlash(path);
    m_strDataFolder = ParentFolder(m_strProjectFolder);
    m_strProjectName = FolderName(m_strProjectFolder);
    SetTitle(m_strProjectName);
    m_readFcf = m_readFeatureList = m_readRaw = ReadText();
    if (CKestrelwickApp* app = GetApp())
        app->SetProjectFolder(m_strProjectFolder);
}

void CKestrelwickDoc::ForgetProject()
{
    // Every table the project opened goes with it, so that no lock of its
    // files outlives it: another program may write them as soon as the
    // project is closed. The points stay in memory until the next load.
    m_figureDatabase.Close();
    if (m_projectPoints)
        m_projectPoints->CloseTable();
    if (CKestrelwickApp* app = GetApp()) {
        if (app->GetProjectFolder() == m_strProjectFolder)
            app->SetProjectFolder(CString());
        // Nor does the raw file take records for the closed project.
        if (CRawFile* raw = app->GetRawFile(); raw != nullptr && raw->GetPath() == m_strRawFile)
            raw->ForgetFile();
    }
    m_strProjectName.Empty();
    SetTitle("");
    m_strDataFolder.Empty();
    m_strProjectFolder.Empty();
    m_strRawFile.Empty();
    m_strAutomapFile.Empty();
    m_strFeatureListFile.Empty();
    m_outsidePaths.clear();
    m_readFcf = m_readFeatureList = m_readRaw = ReadText();
}

// ------------------------------------------------------ platform document

namespace {

// The project's documents are about to go: no dialog may keep a pointer
// into them.
void ReleaseProjectDialogs()
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return;
    if (CStakeController* staking = app->GetStakeController())
        staking->ForgetProject();
    app->ForgetProjectWindows();
}

} // namespace

void CKestrelwickDoc::DeleteContents()
{
    ReleaseProjectDialogs();
    WriteProjectSettings();
    m_figureDatabase.DeleteAll();
    // The layer window goes with the project: the next showing builds the
    // tree of the next project's layers.
    if (CKestrelwickApp* app = GetApp(); app != nullptr)
        app->GetLayerManager()->RemoveAllLayers();
    else
        CLayerManagerDlg::Clear();
    ForgetProject();
}

BOOL CKestrelwickDoc::OnNewDocument()
{
    return CDocument::OnNewDocument();
}

BOOL CKestrelwickDoc::OnSaveDocument(LPCSTR)
{
    return TRUE;
}

void CKestrelwickDoc::OnCloseDocument()
{
    CDocument::OnCloseDocument();
}

BOOL CKestrelwickDoc::OnOpenDocument(LPCSTR path)
{
    return OpenProjectFolder(path, false);
}

BOOL CKestrelwickDoc::OpenProjectFolder(LPCSTR path, bool creating)
{
    m_openCancelled = false;
    if (path == nullptr || *path == '\0')
        return FALSE;
    SetOpenPaths(path);
    // Records written before the project's raw file is open (the job
    // information changed in the review) wait for that file: there is no
    // file of this project to take them before, and the one named before
    // is another project's.
    CKestrelwickApp* app = GetApp();
    CRawFile* raw = app != nullptr ? app->GetRawFile() : nullptr;
    if (raw != nullptr)
        raw->BeginProjectOpen();
    // A new project's settings file is written only once its review is
    // accepted: a creation that dies while the review is open leaves no
    // settings file, so its folder is no project and the name is free.
    // Loading reads the file back for the layers.
    if (creating)
        StartNewProjectSettings();
    m_creationUnfinished = false;
    const bool read = creating || ReadProjectSettings(0);
    const bool finishing = read && !creating && m_creationUnfinished;
    if (!read || !ReviewProjectFiles() || (creating && !WriteCreationSettings()) || !LoadProject()) {
        if (raw != nullptr)
            raw->EndProjectOpen(false);
        ForgetProject();
        return FALSE;
    }
    if (raw != nullptr)
        raw->EndProjectOpen(true);
    // Written now with the raw file's real state: the project is made.
    const BOOL written = WriteProjectSettings();
    if (finishing) {
        CMessageDlg box(LoadStr(22113, "Start Project"));
        box.ShowOk("The creation of project " + m_strProjectName
            + " had not finished (the program ended while it was being made). It has been finished now"
            + (written ? "." : ", but its settings file could not be written: it is finished again at its next open."));
    }
    return TRUE;
}

int CKestrelwickDoc::CreateProject(const CString& path)
{
    CKestrelwickApp* app = GetApp();
    if (app != nullptr)
        cogo_job_settings_clear(app->GetJobSettings());
    SetOpenPaths(path);
    const CString folder = m_strDataFolder + m_strProjectName;
    // A folder a killed creation left (empty, or holding only its own
    // temporary files) would otherwise block the name for good.
    const bool madeFolder = IsSafeProjectName(m_strProjectName) && ::mkdir(OsPath(folder).c_str(), 0755) == 0;
    if (!madeFolder
        && (!IsSafeProjectName(m_strProjectName) || errno != EEXIST
            || !TakeOverUnfinishedFolder(folder, m_strProjectName))) {
        CString text;
        text.Format("%s %s.", static_cast<const char*>(LoadStr(22110, "Unable to create project directory")),
            static_cast<const char*>(folder));
        ForgetProject();
        CMessageDlg box(LoadStr(22109, "New Project"));
        box.ShowOk(text);
        return 0;
    }
    m_strAutomapFile = m_strPrevAutomapFile = app != nullptr ? app->GetDefaultAutomap() : CString();
    m_strRawFile.Empty();
    m_strPrevRawFile.Empty();
    m_nRawState = kRawNew;
    m_bGeneratePoints = 0;
    m_bOverwritePoints = 0;
    m_filesUnwritten = false;
    // What this creation made goes again when the project does not open.
    const BOOL opened = OpenProjectFolder(WithSlash(folder), true);
    if (!opened || m_filesUnwritten) {
        // A project whose figures table or automap file could not be
        // written (a full disk) is not reported made: what the surveyor
        // drew in it would be lost.
        if (opened) {
            m_figureDatabase.DeleteAll();
            ForgetProject();
        }
        // The crew's Cancel in the review is no error.
        if (opened || !m_openCancelled) {
            CMessageDlg box(LoadStr(22113, "Start Project"));
            box.ShowOk(LoadStr(22114, "Unknown error starting project"));
        }
        RemoveCreatedProject(folder, madeFolder);
        return 0;
    }
    return 1;
}

namespace {

// Calls `visit` with each entry of the folder (not "." or "..") until one
// answers false; false then, or when the folder cannot be read.
bool EveryEntry(const CString& folder, const std::function<bool(int folderFd, const char* name)>& visit)
{
    DIR* dir = ::opendir(OsPath(folder).c_str());
    if (dir == nullptr)
        return false;
    bool every = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (!visit(::dirfd(dir), entry->d_name)) {
            every = false;
            break;
        }
    }
    ::closedir(dir);
    return every;
}

} // namespace

bool CKestrelwickDoc::IsUnfinishedProjectFolder(const CString& folder, const CString& projectName)
{
    struct stat st {};
    if (::lstat(OsPath(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const std::string prefix = OsPath(projectName);
    return EveryEntry(folder, [&](int, const char* name) { return AtomicFileWriter::IsTemporaryName(name, prefix); });
}

bool CKestrelwickDoc::TakeOverUnfinishedFolder(const CString& folder, const CString& projectName)
{
    // One a save still holds is no leftover: the folder is in use.
    return IsUnfinishedProjectFolder(folder, projectName)
        && EveryEntry(folder, [](int folderFd, const char* name) { return AtomicFileWriter::RemoveIfAbandoned(folderFd, name); });
}

void CKestrelwickDoc::RemoveCreatedProject(const CString& folder, bool madeFolder)
{
    // The folder was made (or found empty) by this creation, so whatever
    // is in it now is the creation's own: the settings file, the tables,
    // a raw file brought in from elsewhere.
    namespace fs = std::filesystem;
    std::vector<CString> left;
    std::error_code error;
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(OsPath(folder), error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    if (error && error != std::errc::no_such_file_or_directory)
        left.push_back(folder);
    for (const fs::path& entry : entries) {
        std::error_code removeError;
        fs::remove_all(entry, removeError);
        if (removeError)
            left.push_back(FromOsPath(entry.string()));
    }
    if (madeFolder && left.empty() && ::rmdir(OsPath(folder).c_str()) != 0 && errno != ENOENT)
        left.push_back(folder);
    if (left.empty())
        return;
    CString text = "The unfinished project could not be removed completely. Still there:";
    for (const CString& path : left)
        text += "\n" + path;
    CMessageDlg box(LoadStr(22109, "New Project"));
    box.ShowOk(text);
}

// ----------------------------------------------------------------- review

int CKestrelwickDoc::RunReview(CProjectReviewDlg& review)
{
    return static_cast<int>(review.DoModal());
}

BOOL CKestrelwickDoc::ReviewProjectFiles()
{
    m_strPrevRawFile = m_strRawFile;
    m_strPrevAutomapFile = m_strAutomapFile;
    CProjectReviewDlg review;
    review.SetProjectFolder(m_strProjectFolder);
    review.SetBrowseFolder(m_strDataFolder);
    review.SetRawFilePath(m_strRawFile);
    review.SetAutomapPath(m_strAutomapFile);
    review.SetFeatureListPath(m_strFeatureListFile);
    review.SetEncryptionChoosable(m_nRawState == kRawNew ? 1 : 0);
    review.SetEncrypted(m_nRawState == kRawEnciphered ? 1 : 0);
    if (RunReview(review) != IDOK) {
        m_openCancelled = true;
        return FALSE;
    }
    m_bGeneratePoints = review.GetGeneratePoints();
    m_bOverwritePoints = review.GetOverwritePoints();
    m_bNewRawFile = review.GetNewRawFile();
    m_strAutomapFile = review.GetAutomapPath();
    m_bCopyAutomap = review.GetCopyAutomap();
    m_strFeatureListFile = review.GetFeatureListPath();
    m_strRawFile = review.GetRawFilePath();
    CKestrelwickApp* app = GetApp();
    if (app != nullptr)
        app->GetRawFile()->SetEncrypted(review.GetEncrypted());
    m_nRawState = review.GetEncrypted() == 1 ? kRawEnciphered : kRawPlain;
    if (app != nullptr)
        app->SaveSettings();
    return TRUE;
}

// ------------------------------------------------------------------- load

bool CKestrelwickDoc::CanOpenRawFile(const CString& path)
{
    if (path.IsEmpty())
        return false;
    struct stat info {};
    const std::string os = OsPath(path);
    if (::stat(os.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return false;
        const int fd = ::open(os.c_str(), O_RDWR | O_APPEND | O_CLOEXEC);
        if (fd < 0)
            return false;
        ::close(fd);
        return true;
    }
    const CString folder = PathFolder(path);
    return FolderExists(folder) && ::access(OsPath(folder).c_str(), W_OK) == 0;
}

bool CKestrelwickDoc::SettleAutomapFile()
{
    CString automap;
    GetProjectFilePath(automap, "_automap.csv");
    const CString existing = ResolvePathNoCase(automap);
    if (m_strAutomapFile == m_strPrevAutomapFile && FileExists(existing) && m_bCopyAutomap != 1)
        return true;
    if (FileExists(existing))
        automap = existing;
    std::string content;
    if (!m_strAutomapFile.IsEmpty() && FileExists(m_strAutomapFile) && ReadWholeFile(m_strAutomapFile, content))
        return WriteFileAtomic(automap, content);
    return WriteFileAtomic(automap, kAutomapHeader);
}

void CKestrelwickDoc::LoadFeatureList()
{
    CKestrelwickApp* app = GetApp();
    if (app != nullptr)
        app->SetFeatureListLoaded(0);
    if (!m_strFeatureListFile.IsEmpty() && !FileExists(m_strFeatureListFile))
        m_strFeatureListFile.Empty();
    if (m_strFeatureListFile.IsEmpty())
        return;
    if (app != nullptr && app->GetFeatureList() == m_pFeatureList)
        app->SetFeatureList(nullptr);
    delete m_pFeatureList;
    m_pFeatureList = new CFeatureList;
    // The store point page's "GIS Attributes" opens the entry dialog.
    m_pFeatureList->SetEntryDialogRunner(&CAttributeEntryDlg::RunForFeatureList);
    if (m_pFeatureList->Parse(m_strFeatureListFile) == 1) {
        if (app != nullptr) {
            app->SetFeatureList(m_pFeatureList);
            app->SetFeatureListLoaded(1);
        }
    } else {
        delete m_pFeatureList;
        m_pFeatureList = nullptr;
    }
}

CString CKestrelwickDoc::FigureBase() const
{
    CString base;
    GetProjectFilePath(base, CString());
    // The figures' files as a project from elsewhere spells them.
    static const char* const kSuffixes[] = { "_figures.dbf", ".fig", ".kw2" };
    for (const char* suffix : kSuffixes) {
        const CString exact = base + suffix;
        if (FileExists(exact))
            return base;
        const CString found = FindFileNoCase(m_strProjectFolder, m_strProjectName + suffix);
        if (!found.IsEmpty())
            return found.Left(found.GetLength() - static_cast<int>(std::strlen(suffix)));
    }
    return base;
}

BOOL CKestrelwickDoc::LoadProject()
{
    CNDCUpdateLock redraw;
    CWaitCursor wait;
    CKestrelwickApp* app = GetApp();

    // Nothing in the project folder changes before the files the project
    // cannot do without are known to open: the raw file first, then the
    // point table.
    CString rawTarget = m_strRawFile;
    if (m_strRawFile != m_strPrevRawFile && m_bNewRawFile == 1 && PathExists(m_strPrevRawFile)
        && !CanOpenRawFile(m_strPrevRawFile)) {
        ShowRawFileError(m_strPrevRawFile);
        return FALSE;
    }
    if (m_strRawFile != m_strPrevRawFile && m_bNewRawFile != 1 && !IsInsideFolder(m_strRawFile, m_strProjectFolder))
        rawTarget = m_strProjectFolder + PathFileName(m_strRawFile);
    if (!CanOpenRawFile(rawTarget) || (rawTarget != m_strRawFile && !FileExists(m_strRawFile))) {
        ShowRawFileError(rawTarget);
        return FALSE;
    }

    auto points = std::make_unique<CCgPoints>(&theLandXmlDocument);
    if (points->OpenOrCreate(FindProjectFile(".dbf")) != 1)
        return FALSE;

    ReleaseProjectDialogs();
    theLandXmlDocument.BuildDisplay(false);
    points->SetName(m_strProjectName);
    points->CreateDisplay(m_strProjectName);
    points->MarkLoaded();
    points->SetDisplayed();
    points->ShowFaces();
    points->ShowText();
    points->ShowLines();
    points->ShowMarkers();
    points->SetVisible();
    m_pointDatabase.AttachCollection(nullptr);
    m_pointDatabase.ClearUndo();

    m_filesUnwritten = !SettleAutomapFile();
    if (m_filesUnwritten) {
        // Which file and why, as the system said (a full disk): the codes'
        // line work and styles are missing until it can be written.
        const int err = errno;
        CString automap;
        GetProjectFilePath(automap, "_automap.csv");
        CMessageDlg box(LoadStr(27445, "Automap Library"));
        box.ShowOk("The automap file " + automap + " could not be written: " + std::strerror(err) + ".");
    }
    if (app != nullptr) {
        app->SetDefaultAutomap(m_strAutomapFile);
        app->SaveSettings();
        // The project's codes and automap library, for the dialogs that
        // pick or add a code.
        app->SetFeatureCodeDoc(&m_fcfDoc);
    }
    m_fcfDoc.OnOpenDocument(FindProjectFile("_automap.csv"));
    LoadFeatureList();

    points->SetFlags(points->GetFlags() | CLandXmlElement::kCurrent);
    points->LoadFromTable();
    m_pointDatabase.AttachCollection(points.get());
    theLandXmlDocument.SetProjectPoints(points.get());
    // The previous project's collection goes once nothing points to it.
    m_projectPoints = std::move(points);
    if (app != nullptr) {
        app->SetPointDatabase(&m_pointDatabase);
        app->SetFigureDatabase(&m_figureDatabase);
    }
    // The project's figures are the LandXML document's chains: a LandXML
    // export writes them, and a point's delete or rename reaches them.
    if (CFigureCollection* chains = theLandXmlDocument.GetFigureCollection())
        chains->SetFigureDatabase(&m_figureDatabase);

    if (!m_figureDatabase.Open(&m_pointDatabase, FigureBase()))
        m_filesUnwritten = true;

    CProjectCollection* projects = theLandXmlDocument.GetProjectCollection();
    if (projects != nullptr) {
        if (projects->GetCount() == 0)
            projects->SetAt(m_strProjectName, new CProject());
        POSITION pos = projects->GetStartPosition();
        if (pos != nullptr) {
            CString key;
            CProject* first = nullptr;
            projects->GetNextAssoc(pos, key, first);
            if (first != nullptr)
                first->SetName(m_strProjectName);
        }
    }
    if (app != nullptr)
        app->GetSetupManager()->ResetPointId();
    cogo_set_scale_factor_option(1);

    if (!OpenProjectRawFile(m_bNewRawFile))
        return FALSE;
    // A store, deletion or import the program was killed in the middle of
    // is completed in the file it did not reach.
    if (app != nullptr)
        CRawTableStep::Mend(*app->GetRawFile(), m_pointDatabase);

    CLayerManagerDlg::Clear();
    ReadProjectSettings(1);
    if (app != nullptr && app->GetMapView() != nullptr)
        app->GetMapView()->ResetNavigationDisplay();
    return TRUE;
}

CString CKestrelwickDoc::ImportRawFile(const CString& chosen) const
{
    const CString name = PathFileName(chosen);
    CString target = m_strProjectFolder + name;
    if (FileExists(target) && !SameFileContent(target, chosen)) {
        // Both files stay: the one brought in takes the first free name.
        const CString stem = PathWithoutExtension(name);
        const CString extension = PathExtension(name);
        for (int n = 2;; ++n) {
            CString candidate;
            candidate.Format("%s%s_%d%s%s", static_cast<const char*>(m_strProjectFolder),
                static_cast<const char*>(stem), n, extension.IsEmpty() ? "" : ".",
                static_cast<const char*>(extension));
            if (!FileExists(candidate)) {
                target = candidate;
                break;
            }
        }
        CString text;
        text.Format("A different raw file named %s is already in the project folder. The chosen file is kept "
                    "beside it as %s.",
            static_cast<const char*>(name), static_cast<const char*>(PathFileName(target)));
        CMessageDlg box(CString("Project Raw File"));
        box.ShowOk(text);
    }
    if (FileExists(target))
        return target;
    std::string content;
    if (!ReadWholeFile(chosen, content) || !WriteFileAtomic(target, content))
        return CString();
    return target;
}

BOOL CKestrelwickDoc::OpenProjectRawFile(int newRawFile)
{
    CNDCUpdateLock redraw;
    redraw.SuppressUpdate(1);
    CKestrelwickApp* app = GetApp();
    if (app == nullptr)
        return FALSE;
    CRawFile* raw = app->GetRawFile();
    const int enciphered = m_nRawState == kRawEnciphered ? 1 : 0;
    if (m_strRawFile != m_strPrevRawFile) {
        if (newRawFile == 1) {
            // The new file continues the previous one: its state is read
            // once, in the previous file's own form.
            if (PathExists(m_strPrevRawFile)) {
                raw->SetEncrypted(PathExtension(m_strPrevRawFile).CompareNoCase("rae") == 0 ? 1 : 0);
                const BOOL opened = raw->OpenAndProcess(m_strPrevRawFile, 1);
                raw->SetEncrypted(enciphered);
                if (!opened) {
                    ShowRawFileError(m_strPrevRawFile);
                    return FALSE;
                }
            }
        } else if (!IsInsideFolder(m_strRawFile, m_strProjectFolder)) {
            const CString imported = ImportRawFile(m_strRawFile);
            if (imported.IsEmpty()) {
                ShowRawFileError(m_strRawFile);
                return FALSE;
            }
            m_strRawFile = imported;
        }
    }
    int mode = 1;
    if (m_bGeneratePoints == 1)
        mode = m_bOverwritePoints == 1 ? 3 : 2;
    raw->SetEncrypted(enciphered);
    if (!raw->OpenAndProcess(m_strRawFile, mode)) {
        ShowRawFileError(m_strRawFile);
        return FALSE;
    }
    if (CMainFrame* frame = app->GetMainFrame())
        if (CT2DialogBar* bar = frame->GetInstrumentToolbar())
            bar->Reset();
    return TRUE;
}
