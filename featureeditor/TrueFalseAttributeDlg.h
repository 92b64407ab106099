// The True/False Attribute dialog: the default value. A true/false
// attribute is Normal or Not Permitted, never Required.
#pragma once

#include "featureeditor/AttributeDlg.h"

class CTrueFalseAttributeDlg : public CAttributeDlg {
public:
    enum : UINT { IdTemplate = 133, IdDefault = 1025 };

    explicit CTrueFalseAttributeDlg(const quorrin::AttributeItem& item, CWnd* parent = nullptr);

protected:
    BOOL OnInitDialog() override;
    void ShowValues() override;

    afx_msg void OnDefaultChosen();
    DECLARE_MESSAGE_MAP()
};
