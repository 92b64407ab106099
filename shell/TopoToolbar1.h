// The coding tool bar: the description the next stored point gets and the
// current line the crew codes into. This is the share the figure tools
// reach today (the description and the current line); the bar's window,
// line modes and point storing complete it with the application shell.
#pragma once

#include "platform/base/CString.h"

struct FigureRecord;

class CTopoToolbar1 {
public:
    CTopoToolbar1();
    virtual ~CTopoToolbar1();
    CTopoToolbar1(const CTopoToolbar1&) = delete;
    CTopoToolbar1& operator=(const CTopoToolbar1&) = delete;

    // The description as the bar shows it ("<No Desc>" for none).
    const CString& GetDescription() const { return m_description; }
    void SetDescription(const CString& description) { m_description = description; }
    // The label of the current line as the bar's line box shows it.
    const CString& GetLineText() const { return m_lineText; }

    // The figure becomes the current figure of the figures database and
    // the bar's current line; its code's name becomes the description
    // (empty for a figure without a code).
    void UseFigureAsCurrentLine(FigureRecord* figure);

private:
    CString m_description;
    CString m_lineText;
};
