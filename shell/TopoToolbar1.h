// The coding tool bar: the description the next stored point gets and the
// current line the crew codes into. This is the share the figure tools
// and the automap library reach today (the description, the current line
// and its text, the bar's window that their commands are posted to); the
// bar's controls, line modes and point storing complete it with the
// application shell.
#pragma once

#include "platform/base/CString.h"
#include "ui/XGToolbar.h"

struct FigureNode;
struct FigureRecord;

class CTopoToolbar1 : public CXGToolbar {
    DECLARE_DYNCREATE(CTopoToolbar1)
public:
    enum : UINT { IDD = 2029 };

    CTopoToolbar1();
    ~CTopoToolbar1() override;
    CTopoToolbar1(const CTopoToolbar1&) = delete;
    CTopoToolbar1& operator=(const CTopoToolbar1&) = delete;

    // Posts WM_COMMAND `command` (no control) to the application's coding
    // bar when the bar's window exists; nothing otherwise.
    static void PostCommandToBar(UINT command);

    // The description as the bar shows it ("<No Desc>" for none).
    const CString& GetDescription() const { return m_description; }
    void SetDescription(const CString& description) { m_description = description; }
    // The label of the current line as the bar's line box shows it.
    const CString& GetLineText() const { return m_lineText; }
    void SetLineText(const CString& text) { m_lineText = text; }

    // The node of the current figure the bar highlights (none clears it):
    // the figures database draws the highlight for it.
    void SetCurrentFigure(FigureNode* node);
    FigureNode* GetActiveFigureNode() const { return m_activeNode; }

    // The figure becomes the current figure of the figures database and
    // the bar's current line; its code's name becomes the description
    // (empty for a figure without a code).
    void UseFigureAsCurrentLine(FigureRecord* figure);

private:
    CString m_description;
    CString m_lineText;
    FigureNode* m_activeNode = nullptr;
};
