// The project manager: the projects of the data folder with the dates their
// settings were last changed, and buttons to open, create or delete a
// project and to choose another data folder. Start-up and the main menu run
// it through the application's project loop, which acts on its answer.
//
// A folder of the data folder is a project exactly when it holds a settings
// file named after the folder (found in any letter case). A project whose
// settings name files outside its folder says so in the list.
#pragma once

#include "platform/base/CString.h"
#include "platform/grid/GridCtrl.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <vector>

class CDlgStart : public CXGDialog {
    DECLARE_DYNAMIC(CDlgStart)
public:
    enum : UINT {
        IDD = 223,
        IdList = 1150,
        IdSetDataDirectory = 2806,
        IdNewProject = 2807,
        IdDeleteProject = 1188,
        IdAdministrator = 1151,
    };
    enum { ColProject = 0, ColDate = 1, ColFiles = 2 };

    explicit CDlgStart(CWnd* parent = nullptr);
    ~CDlgStart() override;

    void SetDataPath(const CString& folder);
    const CString& GetDataPath() const { return m_dataPath; }
    void SetProjectName(const CString& name) { m_projectName = name; }
    const CString& GetProjectName() const { return m_projectName; }
    // The answer's project folder: data folder + project name + '/'.
    CString GetProjectPath() const { return m_projectPath; }
    // ID_FILE_NEW (57600) a project is to be created, ID_FILE_OPEN (57601)
    // one is to be opened, IDCANCEL the user left. Mode 1 does not show
    // itself and answers "open" with the recent project.
    int Run(int mode);

    // The list: filled from the data folder, sorted by a column (none
    // repeats the last sort; the sorted column again reverses it).
    void FillProjectList();
    void SortProjects(int column = -1);
    int GetSortColumn() const { return m_sortColumn; }
    int GetSortAscending() const { return m_sortAscending; }
    CGridCtrl& GetGrid() { return m_grid; }
    // The names in list order.
    std::vector<CString> GetListedNames() const;
    // Selects the row of the name; false when it is not listed.
    bool SelectProject(const CString& name);
    const CString& GetSelectedName() const { return m_selectedName; }

    // The buttons' work.
    void OnOpen();
    void OnNewProject();
    void OnDeleteProject();
    void OnSetDataDirectory();
    void OnAdministratorSetup();

    // Removes a project folder with everything in it; the paths that could
    // not be removed (empty when all went). A project folder that is a link
    // is removed as the link alone.
    static std::vector<CString> RemoveProjectFolder(const CString& folder);

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    afx_msg void OnPaint();
    afx_msg void OnListClick(NMHDR* header, LRESULT* result);
    afx_msg void OnListDblClick(NMHDR* header, LRESULT* result);
    DECLARE_MESSAGE_MAP()

private:
    // Whether the name in this data folder is the open project.
    bool IsOpenProject(const CString& name) const;
    // Closes the open project (a new empty document).
    void CloseOpenProject();
    void ShowMessage(const CString& text);
    void RefreshExitText();
    void ArrangeControls();
    // The name in the first selected row, or empty.
    CString SelectedRowName() const;

    CToolButton m_setDataDirectory;
    CToolButton m_newProject;
    CToolButton m_deleteProject;
    CToolButton m_administrator;
    CGridCtrl m_grid;
    int m_sortColumn = ColDate;
    int m_sortAscending = 0;
    CString m_dataPath;
    int m_selectedRow = 0;
    CString m_projectName;
    CString m_selectedName;
    CString m_projectPath;
    int m_layoutPending = 0;
};
