// The Attribute Type dialog: chooses the kind of a new attribute.
#pragma once

#include "featureeditor/FeatureItem.h"
#include "featureeditor/QuorrinUi.h"
#include "platform/win/WinLayer.h"

class CAttributeTypeDlg : public CQuorrinDialog {
public:
    enum : UINT { IdTemplate = 130, IdNumeric = 1009, IdText = 1010, IdMenu = 1011, IdTrueFalse = 1012 };

    explicit CAttributeTypeDlg(CWnd* parent = nullptr);

    // The kind chosen (read after OK).
    quorrin::AttributeKind GetKind() const { return m_kind; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    DECLARE_MESSAGE_MAP()

    quorrin::AttributeKind m_kind = quorrin::AttributeKind::Numeric;
};
