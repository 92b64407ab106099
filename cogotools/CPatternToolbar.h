// The point pattern tool bar (frame mode 17): places a saved pattern of
// offsets (a bolt pattern) at an insert point with a rotation, sketches it
// on the map and stores one point per offset under the next point IDs.
#pragma once

#include "cogotools/PointPattern.h"
#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGToolbar.h"

#include <vector>

class CCgPoint;

class CPatternToolbar : public CXGToolbar, public CLandXmlElement {
    DECLARE_DYNCREATE(CPatternToolbar)
public:
    enum : UINT {
        IDD = 2906,
        IdInsertLabel = 2951,
        IdInsertPoint = 2952,
        IdRotateLabel = 2953,
        IdRotation = 2954,
        IdLoadPattern = 1153,
        IdEditPattern = 1184,
        IdInsertPattern = 1191,
        IdClose = 2691,
    };

    CPatternToolbar();
    ~CPatternToolbar() override;
    CPatternToolbar(const CPatternToolbar&) = delete;
    CPatternToolbar& operator=(const CPatternToolbar&) = delete;

    // Opens the tool; a non-empty path is loaded, an empty one keeps the
    // pattern of the last use. Returns 1.
    int Open(const CString& path);
    void Refresh();
    // Loads a pattern file; a file that cannot be read says so and leaves
    // an empty pattern.
    void ReadPattern();
    void DrawPattern(int clearOnly);
    void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    void ForgetProject() override;
    void OnInsertPattern();
    void OnLoadPattern();
    void OnEditPattern();
    void OnCloseTool();
    int IsCommandEnabled(UINT id) const;

    const CString& GetPatternPath() const { return m_path; }
    const std::vector<PatternPoint>& GetPatternPoints() const { return m_points; }
    double GetRotation() const { return m_rotation; }
    CCgPoint* GetInsertPoint() const { return m_insertPoint; }
    CPointIdEdit& GetInsertBox() { return m_insertBox; }
    CPointIdEdit& GetRotationBox() { return m_rotationBox; }
    CToolButton& GetInsertButton() { return m_insertButton; }
    class CPatternDlg* GetEditor() const { return m_editor.get(); }

protected:
    afx_msg void OnPaint();
    afx_msg void OnUpdateInsert(CCmdUI* ui);
    afx_msg void OnUpdateAlways(CCmdUI* ui);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

private:
    void EndPick();
    void OnSetFocusInsertPoint();
    void OnKillFocusInsertPoint();
    void OnChangeRotation();
    void OnKillFocusRotation();
    void ReadRotation();
    void Layout();

    CStatic m_insertLabel;
    CStatic m_rotateLabel;
    CPointIdEdit m_insertBox;
    CPointIdEdit m_rotationBox;
    CToolButton m_loadButton;
    CToolButton m_editButton;
    CToolButton m_insertButton;
    CToolButton m_closeButton;
    CString m_insertText;
    CString m_rotationText;
    CString m_path;
    CCgPoint* m_insertPoint = nullptr;
    double m_rotation = 0.0;
    std::vector<PatternPoint> m_points;
    std::unique_ptr<class CPatternDlg> m_editor;
    int m_initialised = 0;
    int m_needLayout = 1;
    int m_writing = 0;
};
