// The Options dialog: every program option as one tree of categories on
// the settings tree, made anew by the application for every request and
// shown modeless over the map, with all categories or with one (Staking,
// Roading or Point Labels). Edits reach the program only through OK, which
// takes every category over at once or, when a value is refused, none.
#pragma once

#include "platform/base/CString.h"
#include "ui/SettingsTree.h"
#include "ui/SettingsTreeItems.h"
#include "ui/XGDialog.h"

#include <map>
#include <vector>

class CSurfaceElement;

class COptionsDlg : public CXGDialog {
    DECLARE_DYNAMIC(COptionsDlg)
public:
    enum : UINT { IDD = 92, IdTree = 2578 };
    // Category modes.
    enum : int { ModeAll = 0, ModeStaking = 1, ModeRoading = 2, ModePointLabels = 3 };
    // The key of the Default Units category, whose label is no resource text.
    enum : int { kDefaultUnitsKey = -1 };

    explicit COptionsDlg(CWnd* parent = nullptr);
    ~COptionsDlg() override;

    void SetCategory(int mode) { m_categoryMode = mode; }
    int GetCategory() const { return m_categoryMode; }
    // Sets the mode and runs the dialog modally.
    virtual int RunModal(int mode);

    // A built item by the resource id of its label (categories and options
    // alike), or null while it is not built.
    CSettingsTreeItem* GetItem(int labelId) const;
    CSettingsTree& GetTree() { return m_tree; }
    const CString& GetLanguagePath() const { return m_languagePath; }
    int GetWorkingDistanceUnit() const { return m_distanceUnit; }
    int GetWorkingAngleUnit() const { return m_angleUnit; }
    // The item OK refused last, or null.
    CSettingsTreeItem* GetRefusedItem() const { return m_refused; }

    BOOL OnInitDialog() override;
    // A value of an item was committed (the tree's notification).
    void OnValueCommitted(CSettingsTreeItem* item);
    // Rebuilds the six unit lists of Default Units from the working codes.
    void RefillUnitItems();
    // The language chooser of the Language Resource item.
    void ChooseLanguage();

protected:
    void OnOK() override;
    void OnCancel() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    afx_msg void OnPaint();
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CSettingsTreeItem* AddCategory(int labelId, const CString& label);
    CSettingsTreeCheck* AddCheck(CSettingsTreeItem* category, int labelId, const char* label, int state);
    CSettingsTreeCombo* AddList(CSettingsTreeItem* category, int labelId, const char* label);
    CSettingsTreeEdit* AddEdit(CSettingsTreeItem* category, int labelId, const char* label, DWORD flags);
    CSettingsTreeCheck* Check(int labelId) const;
    CSettingsTreeCombo* List(int labelId) const;
    CSettingsTreeEdit* Edit(int labelId) const;

    void BuildInterface();
    void BuildUserInput();
    void BuildPointAttributes();
    void BuildPointLabels();
    void BuildDefaultUnits();
    void BuildTotalStation();
    void BuildGps();
    void BuildStaking();
    void BuildRoading();
    void BuildSystem();

    // Every value that OK would take over is checked first; the first one
    // refused is reported and selected, and nothing is applied.
    bool ValidateAll();
    void Refuse(CSettingsTreeItem* item, const CString& text);
    int ApplyAll();
    void CloseDialog(int ok);

    CSettingsTree m_tree;
    int m_categoryMode = ModeAll;
    CString m_languagePath;
    int m_distanceUnit = 1;
    int m_angleUnit = 8;
    int m_firstPaint = 0;
    std::map<int, CSettingsTreeItem*> m_items;
    // The DTM Staking list's surfaces: value i + 1 is the i-th, 0 none.
    std::vector<CSurfaceElement*> m_surfaces;
    CSettingsTreeItem* m_refused = nullptr;
    // Validated values that the apply steps take.
    double m_tolerance = 0.0;
};
