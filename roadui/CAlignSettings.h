// CAlignSettings: the Road Editor. It shows one road (an alignment of a
// road set) with what makes it stakeable: start station, point of
// beginning, length, the vertical profile, and the design across the road
// (a template, pre-defined cross-sections or a DTM surface). It creates
// profiles, opens the alignment, profile and template editors in its
// place, saves the road data and starts road staking. The staking
// controller makes one for the program's life; it is hidden between uses.
//
// The road is edited in place; what was given to it since it was bound or
// last saved is put back by Cancel, so that a later save never writes it.
#pragma once

#include "foundation/cogo_values.h"
#include "ui/XGDialog.h"

#include <memory>
#include <vector>

class CAlignEditorDlg;
class CAlignment;
class CCgPoint;
class CComboBox;
class CGradeModelEditorDlg;
class CLandXmlElement;
class CPointIdEdit;
class CProfAlign;
class CProfile;
class CProfileEditorDlg;
class CStart;
class CToolButton;

class CAlignSettings : public CXGDialog {
    DECLARE_DYNAMIC(CAlignSettings)
public:
    enum : UINT {
        IDD = 2641,
        IDD_PORTRAIT = 2098,
        IdAlignment = 1748,
        IdProfile = 2796,
        IdTemplate = 2797,
        IdCrossSections = 2799,
        IdDtm = 2798,
        IdSetPob = 1798,
        IdProfileList = 2613,
        IdTemplateList = 2614,
        IdCrossSectionList = 2615,
        IdSurfaceList = 2616,
        IdUseTemplate = 1203,
        IdUseCrossSections = 1202,
        IdUseDtm = 1195,
        IdStartStation = 2906,
        IdFirstCoordinate = 2900,
        IdSecondCoordinate = 2901,
        IdStartPointId = 2813,
        IdLength = 747,
        IdFirstLabel = 2661,
        IdSecondLabel = 2662,
        IdStartStationLabel = 2663,
        IdLengthLabel = 2664,
    };
    // The entries of the buttons' menus.
    enum : UINT {
        CmdEditAlignment = 1802,
        CmdRoadingSettings = 566,
        CmdNewProfile = 1799,
        CmdEditProfile = 1796,
        CmdNewTemplate = 1801,
        CmdEditTemplate = 1795,
        CmdCrossSection = 1797,
        CmdSurfaceManager = 31517,
    };
    // The choice of design across the road.
    enum Mode { ModeTemplate, ModeCrossSections, ModeDtm };

    explicit CAlignSettings(CWnd* parent = nullptr);
    ~CAlignSettings() override;
    CAlignSettings(const CAlignSettings&) = delete;
    CAlignSettings& operator=(const CAlignSettings&) = delete;

    static CAlignSettings* GetInstance() { return s_instance; }

    BOOL OnInitDialog() override;

    // Binds the road, starting from its own choices, unmodified.
    void SetRoad(CAlignment* road);
    // Reloads every field from the road; with `saveAfter` 1 (a child editor
    // confirmed) the road data is saved.
    void LoadRoad(int saveAfter);
    // A road about to be deleted: every editor lets go of it.
    void ForgetRoad(const CAlignment* road);

    void FillProfileList();
    void FillTemplateList();
    void FillCrossSectionList();
    void FillSurfaceList();
    void RefreshFields();
    void UpdateControls();
    // The road alone in the map's work area (desktop layout).
    void DrawRoad();
    // Writes the project's LandXML file; 1 when written (modified cleared).
    int SaveRoads();

    void OnNewProfile();
    void OnEditProfile();
    void OnNewTemplate();
    void OnEditTemplate();
    void OnEditAlignment();
    void OnSurfaceManager();
    void OnSetPob();
    void OnStakeRoad();
    void OnOK() override;
    void OnCancel() override;

    // The road's alignment editor, profile editor and template editor, made
    // on first use.
    CAlignEditorDlg* GetAlignEditor();
    CProfileEditorDlg* GetProfileEditor() const { return m_profileEditor.get(); }
    CGradeModelEditorDlg* GetTemplateEditor() const { return m_templateEditor.get(); }

    CAlignment* GetRoad() const { return m_road; }
    Mode GetMode() const { return m_mode; }
    void SetMode(Mode mode);
    int IsModified() const { return m_modified; }
    int HasTemplates() const { return m_hasTemplates; }
    int HasCrossSections() const { return m_hasCrossSections; }
    double GetPobNorthing() const { return m_pobNorth; }
    double GetPobEasting() const { return m_pobEast; }
    const CString& GetStartPointId() const { return m_startPointId; }
    CToolButton* GetToolButton(UINT id) const;
    CComboBox* GetList(UINT id) const;
    CPointIdEdit* GetEdit(UINT id) const;
    // The point chooser's answer (code 2382 with the point chosen).
    void OnPobChosen(int code, CCgPoint* point);

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    // What Cancel puts back: the road's start station, length, start
    // element and choices, and the names of its profiles and vertical
    // alignments (any made since are removed again).
    struct RoadState {
        bool hasStaStart = false, hasLength = false, hasStart = false;
        double staStart = 0.0, length = 0.0;
        std::unique_ptr<CStart> start;
        CString profileName, surfaceLabel, templateName;
        int usePredefinedCrossSections = 0, useTemplate = 0, useDtm = 0;
        CLandXmlElement* profile = nullptr;
        CLandXmlElement* gradeSurface = nullptr;
        CLandXmlElement* crossSectionSurface = nullptr;
        std::vector<std::pair<CString, std::vector<CString>>> profiles;
        std::vector<std::pair<const void*, std::vector<CString>>> templates;
        // Vertical alignments New Profile replaced, with their profile and
        // key; owned until a save or Cancel.
        struct Replaced {
            CProfile* profile;
            CString key;
            std::unique_ptr<CProfAlign> align;
        };
        std::vector<Replaced> replaced;
    };
    void RememberRoad();
    void RestoreRoad();
    void ShowMenu(UINT buttonId);
    void OnListChosen(UINT id);
    void OnEditLeft(UINT id);
    void ApplyStartPointId(const CString& id);
    void ReturnToManager();

    static CAlignSettings* s_instance;
    CAlignment* m_road = nullptr;
    RoadState m_saved;
    Mode m_mode = ModeTemplate;
    double m_pobNorth = cogo_no_value;
    double m_pobEast = cogo_no_value;
    double m_startStation = 0.0;
    double m_length = 0.0;
    CString m_startPointId;
    int m_hasCrossSections = 0;
    int m_hasTemplates = 0;
    int m_modified = 0;
    int m_warnMissingPob = 0;
    int m_closing = 0;
    std::unique_ptr<CToolButton> m_alignmentButton, m_profileButton, m_templateButton, m_crossSectionButton,
        m_dtmButton, m_pobButton;
    std::unique_ptr<CComboBox> m_profileList, m_templateList, m_crossSectionList, m_surfaceList;
    std::unique_ptr<CButton> m_useTemplate, m_useCrossSections, m_useDtm;
    std::unique_ptr<CPointIdEdit> m_startStationEdit, m_firstEdit, m_secondEdit, m_pointIdEdit, m_lengthEdit;
    std::unique_ptr<CStatic> m_firstLabel, m_secondLabel, m_startStationLabel, m_lengthLabel;
    std::unique_ptr<CAlignEditorDlg> m_alignEditor;
    std::unique_ptr<CProfileEditorDlg> m_profileEditor;
    std::unique_ptr<CGradeModelEditorDlg> m_templateEditor;
};
