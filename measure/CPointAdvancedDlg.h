// "Advanced Settings" of the store/edit point page: the point's time stamp
// and the coded attributes the point database stores with it (survey role,
// DTM state, point type, geometry) and its zone number.
#pragma once

#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/XGDialog.h"

class CPointAdvancedDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2193,
        IdDate = 2020,
        IdSurveyRole = 1980,
        IdDtmState = 1973,
        IdPointType = 1983,
        IdGeometry = 1986,
        IdZone = 1976,
        IdLabelDate = 2021,
        IdLabelSurveyRole = 1981,
        IdLabelDtmState = 1974,
        IdLabelPointType = 1984,
        IdLabelGeometry = 1987,
        IdLabelZone = 1977,
    };

    CPointAdvancedDlg();
    ~CPointAdvancedDlg() override;

    void SetDate(const CString& date) { m_date = date; }
    const CString& GetDate() const { return m_date; }
    void SetSurveyRole(int role) { m_role = role; }
    int GetSurveyRole() const { return m_role; }
    void SetDtmState(int state) { m_dtm = state; }
    int GetDtmState() const { return m_dtm; }
    void SetPointType(int type) { m_pointType = type; }
    int GetPointType() const { return m_pointType; }
    void SetGeometry(int geometry) { m_geometry = geometry; }
    int GetGeometry() const { return m_geometry; }
    void SetZone(int zone) { m_zone = zone; }
    int GetZone() const { return m_zone; }

    BOOL OnInitDialog() override;

protected:
    void OnOK() override;

private:
    // Fills a list with the codes in order, their names as item texts, and
    // selects the item of `held` (none when no item has it).
    void FillList(CComboBox& list, const int* codes, int count, CString (*name)(int), int held);
    // The code of the selected item; `held` when none is selected.
    static int SelectedCode(const CComboBox& list, int held);

    CString m_date;
    int m_role = 0;
    int m_dtm = 0;
    int m_pointType = 0;
    int m_geometry = 0;
    int m_zone = 0;
    CEdit m_dateBox;
    CComboBox m_roleList;
    CComboBox m_dtmList;
    CComboBox m_typeList;
    CComboBox m_geometryList;
    CPointIdEdit m_zoneBox;
};
