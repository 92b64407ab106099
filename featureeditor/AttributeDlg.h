// What the four attribute dialogs share: the Description and Database
// Field boxes, the Entry Type radio buttons, leaving a box, the database
// field rules and OK. Each kind's dialog adds its own boxes.
#pragma once

#include "featureeditor/FeatureItem.h"
#include "featureeditor/QuorrinUi.h"
#include "platform/win/WinLayer.h"

class CAttributeDlg : public CQuorrinDialog {
public:
    enum : UINT {
        IdDescription = 1007,
        IdDatabaseField = 1019,
        IdNormal = 1027,
        IdRequired = 1028,
        IdNotPermitted = 1029
    };

    CAttributeDlg(UINT templateId, const quorrin::AttributeItem& item, CWnd* parent);

    // The values as edited (read after OK).
    const quorrin::AttributeItem& GetAttribute() const { return m_item; }
    // Writes the edited values into the list's attribute.
    virtual void ApplyTo(quorrin::AttributeItem& target) const { target = m_item; }

    // The database field rules; true when the field may stand. On failure
    // the message is shown and the named control has the focus.
    bool CheckDatabaseField();

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    // A box of this dialog was left (also for the box that has the focus
    // when OK is pressed).
    virtual void OnLeaveBox(int id);
    // Puts every value into its box.
    virtual void ShowValues();
    // The kind's own checks on OK, before and after the database field rules.
    virtual bool CheckBeforeFieldRules() { return true; }
    virtual bool CheckAfterFieldRules() { return true; }

    afx_msg void OnKillFocusBox();
    DECLARE_MESSAGE_MAP()

    // Text of a box of this dialog.
    CString BoxText(int id) const;

    quorrin::AttributeItem m_item;
};

// Adds the controls every attribute dialog template has, below `top`
// (dialog units), OK and Cancel at `buttonsTop` ending at `right`.
struct DialogTemplate;
void AddAttributeControls(DialogTemplate& t, int top, int buttonsTop, int right = 190);
