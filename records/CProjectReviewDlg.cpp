#include "records/CProjectReviewDlg.h"

#include "foundation/LoadStr.h"
#include "platform/base/DateTime.h"
#include "platform/base/PathUtil.h"
#include "shell/KestrelwickApp.h"
#include "shell/KestrelwickDoc.h"
#include "shell/MessageDlg.h"

namespace {

// Where a path's file name starts: after its last separator. Paths read
// from older settings may still use backslashes.
int FileNameStart(const CString& path)
{
    int slash = path.ReverseFind('/');
    int backslash = path.ReverseFind('\\');
    return (slash > backslash ? slash : backslash) + 1;
}

} // namespace

CProjectReviewDlg::CProjectReviewDlg() = default;

CProjectReviewDlg::~CProjectReviewDlg() = default;

CString CProjectReviewDlg::ProjectName() const
{
    CKestrelwickApp* app = GetApp();
    if (app == nullptr || app->GetProjectDoc() == nullptr)
        return CString();
    return app->GetProjectDoc()->GetProjectName();
}

CString CProjectReviewDlg::GetCaption() const
{
    return LoadStr(23991, "Project Review: ") + ProjectName();
}

CString CProjectReviewDlg::FileNameOf(const CString& path)
{
    return path.Mid(FileNameStart(path));
}

CString CProjectReviewDlg::GetProjectAutomapPath() const
{
    return m_projectFolder + ProjectName() + "_automap.csv";
}

void CProjectReviewDlg::OnEncryptedClicked(int ticked)
{
    m_encrypted = ticked != 0 ? 1 : 0;
    // A folder whose name holds ".raw" must keep its name: only the file
    // name's extension mark is switched.
    int start = FileNameStart(m_rawFilePath);
    CString name = m_rawFilePath.Mid(start);
    if (m_encrypted)
        name.Replace(".raw", ".rae");
    else
        name.Replace(".rae", ".raw");
    m_rawFilePath = m_rawFilePath.Left(start) + name;
}

void CProjectReviewDlg::ChooseNewAutomap()
{
    m_automapPath.Empty();
}

void CProjectReviewDlg::ChooseAutomapTemplate(const CString& path)
{
    m_automapPath = path;
    m_copyAutomap = 1;
}

void CProjectReviewDlg::ChooseFeatureList(const CString& path)
{
    m_featureListPath = path;
}

CString CProjectReviewDlg::MakeDefaultRawFileName() const
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    CString name;
    name.Format("%s_%04d-%02d-%02d_%02d%02d%02d", ProjectName().c_str(), now.wYear, now.wMonth, now.wDay,
        now.wHour, now.wMinute, now.wSecond);
    return name;
}

bool CProjectReviewDlg::ChooseNewRawFile(const CString& answer, const CString& proposal)
{
    CString name = answer.IsEmpty() ? proposal : answer;
    int point = name.Find('.');
    if (point >= 0)
        name = name.Left(point);
    if (name.IsEmpty())
        name = proposal;
    // The new file is made in the project folder and nowhere else.
    bool unusable = name.Find('/') >= 0 || name.Find('\\') >= 0;
    for (int i = 0; i < name.GetLength() && !unusable; ++i)
        unusable = static_cast<unsigned char>(name[i]) < 0x20;
    if (unusable) {
        CMessageDlg box(GetCaption());
        box.ShowOk("The name \"" + name
            + "\" cannot be used for a raw file: a name must not hold a path separator or a control "
              "character.");
        return false;
    }
    m_rawFilePath = m_projectFolder + name + (m_encrypted ? ".rae" : ".raw");
    m_newRawFile = 1;
    m_generatePoints = 0;
    m_overwritePoints = 0;
    return true;
}

void CProjectReviewDlg::ChooseExistingRawFile(const CString& path, int generatePoints, int overwritePoints)
{
    m_rawFilePath = path;
    m_generatePoints = generatePoints != 0 ? 1 : 0;
    m_overwritePoints = m_generatePoints && overwritePoints != 0 ? 1 : 0;
    m_newRawFile = 0;
}

int CProjectReviewDlg::ValidateFiles()
{
    CMessageDlg box(GetCaption());

    if (!m_encryptionChoosable && !m_newRawFile && !FileExists(m_rawFilePath)) {
        box.ShowOk(LoadStr(24010,
            "Project contains an invalid raw data file. A valid raw data file must be specified for use "
            "with this project."));
        return 0;
    }

    if (m_encryptionChoosable && m_encrypted
        && !box.AskYesNo(LoadStr(24012,
            "Currently only Kestrelwick and Casewarden can read and use encrypted raw files.  At the time "
            "of the application being released, no desktop software programs can read or use these "
            "encrypted raw files.  Future versions of Bramblecote Tarnwell, Thornmede, and Orrowvale will "
            "be able to read Kestrelwick and Casewarden encrypted raw files. Continue using encryption?")))
        return 0;

    if (!m_automapPath.IsEmpty() && !FileExists(m_automapPath)
        && (m_encryptionChoosable || !FileExists(GetProjectAutomapPath()))) {
        box.ShowOk(LoadStr(24009,
            "Project contains an invalid automap template file. A valid automap file must be specified for "
            "use with this project."));
        return 0;
    }

    if (!m_featureListPath.IsEmpty() && !FileExists(m_featureListPath)) {
        if (!box.AskYesNo(LoadStr(24008,
                "Project contains an invalid feature list file. Continue without a feature list file?")))
            return 0;
        m_featureListPath.Empty();
    }
    return 1;
}
