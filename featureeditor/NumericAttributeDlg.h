// The Numeric Attribute dialog: minimum, maximum, default and decimal
// places. Values keep their full precision; only their display is rounded.
#pragma once

#include "featureeditor/AttributeDlg.h"

class CNumericAttributeDlg : public CAttributeDlg {
public:
    enum : UINT { IdTemplate = 131, IdMinimum = 1013, IdMaximum = 1014, IdDefault = 1016, IdDecimalPlaces = 1021 };

    explicit CNumericAttributeDlg(const quorrin::AttributeItem& item, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void OnLeaveBox(int id) override;
    void ShowValues() override;
    bool CheckBeforeFieldRules() override;

    afx_msg void OnKillFocusValue();
    afx_msg void OnDecimalPlaces();
    DECLARE_MESSAGE_MAP()
};
