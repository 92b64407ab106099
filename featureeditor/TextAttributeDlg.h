// The Text Attribute dialog: the maximum length (0 to 1000) and the
// default text, cut to the maximum length whenever its box is left.
#pragma once

#include "featureeditor/AttributeDlg.h"

class CTextAttributeDlg : public CAttributeDlg {
public:
    enum : UINT { IdTemplate = 132, IdDefault = 1016, IdMaximumLength = 1023 };

    explicit CTextAttributeDlg(const quorrin::AttributeItem& item, CWnd* parent = nullptr);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnLeaveBox(int id) override;
    void ShowValues() override;
    bool CheckBeforeFieldRules() override;

    afx_msg void OnKillFocusValue();
    DECLARE_MESSAGE_MAP()

    int m_maximumLength = 0;
};
