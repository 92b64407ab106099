// The staking controller, one object held by the application for the run:
// the single entry point of stakeout. It checks that an instrument is
// connected and the station setup complete, creates the staking dialogs on
// first use and keeps them (hidden between uses), and hands them the design
// point, line or road. It also keeps the station and offset intervals that
// line staking steps by.
#pragma once

#include "platform/base/CString.h"

#include <memory>

class CAlignSettings;
class CAlignStakeDlg;
class CRoadsManagerDlg;
class CLandXmlElement;
class CLineStakeDlg;
class CStkPntDlg;
struct FigureRecord;
struct cogo_point_rec;

class CStakeController {
public:
    CStakeController();
    virtual ~CStakeController();
    CStakeController(const CStakeController&) = delete;
    CStakeController& operator=(const CStakeController&) = delete;

    // Station and offset intervals of line and road staking, in the
    // project's distance unit (StationInterval, OffsetInterval).
    double GetStationInterval() const { return m_stationInterval; }
    void SetStationInterval(double interval) { m_stationInterval = interval; }
    double GetOffsetInterval() const { return m_offsetInterval; }
    void SetOffsetInterval(double interval) { m_offsetInterval = interval; }
    // Directions calculated while staking; off when the controller is made.
    int GetCalculateDirections() const { return m_calculateDirections; }
    // 1 when the total station or a GNSS receiver is connected; otherwise
    // "An instrument must be connected prior to continuing." and 0.
    int CheckInstrument();
    // Point staking: the instrument and setup checks, then the Point
    // Staking dialog shown with the design point (none: the dialog keeps its
    // own, as when the stake bar hands the work back). What the dialog
    // gives, or the failed check's value.
    int StakePoint(const cogo_point_rec* design);
    // 1 when the road (an alignment) can be staked; otherwise 0, with the
    // reason in a box titled "Stake Alignment" unless `silent`.
    int CheckRoad(CLandXmlElement* road, int silent = 0);
    CStkPntDlg* GetPointStakingDialog() const { return m_pointDialog.get(); }
    // Which staking dialog the stake bar last handed the work back to.
    enum : int { ReturnNone = 0, ReturnPoint = 1, ReturnLine = 2, ReturnRoad = 3 };
    int GetLastReturn() const { return m_lastReturn; }
    CLandXmlElement* GetLastReturnRoad() const { return m_lastRoad; }
    void SetCalculateDirections(int on) { m_calculateDirections = on; }
    // The road being staked: the first alignment read when none is set.
    CLandXmlElement* GetCurrentAlignment() const { return m_currentAlignment; }
    void SetCurrentAlignment(CLandXmlElement* alignment) { m_currentAlignment = alignment; }

    // The roads manager, made on first use and kept; whether it exists.
    CRoadsManagerDlg* GetRoadsManager();
    bool HasRoadsManager() const { return m_roadsManager != nullptr; }
    // Shows the roads manager modeless on the project's road sets, the
    // given road set (a CAlignments, or none) current. The manager.
    CRoadsManagerDlg* ShowRoadsManager(CLandXmlElement* roadSet);
    // Shows the Road Editor modeless on the road (an alignment). An empty
    // file name means the project's own LandXML file, "%s%s.xml" from the
    // project folder and name. 1 opened; 2 when there is no Road Editor.
    int OpenRoadEditor(CLandXmlElement* road, const CString& fileName);
    const CString& GetRoadFileName() const { return m_roadFileName; }
    // The Options dialog on its Roading page.
    void ShowRoadingOptions();
    // A road is about to be deleted: the controller, the main frame's
    // picked alignment and every road dialog stop holding it.
    void ForgetRoad(CLandXmlElement* road);
    // The project's LandXML design is about to be freed while the project
    // stays (its layer is removed): the working road, the last road staked,
    // the main frame's picked alignment and the road dialogs that hold or
    // list its roads (Stake Alignment, the roads manager, the Road Editor
    // with its editors) let go; the dialogs are made again on their next
    // use. Nothing held is asked anything: it may be on its way out.
    void ForgetDesign();
    // The project closes: its roads, points and figures go. The staking and
    // road dialogs that hold them (Stake Points, Line Staking, Stake
    // Alignment, the roads manager and the Road Editor with its editors)
    // close and are made again on their next use; nothing here holds a
    // road any more.
    void ForgetProject();
    // Line staking: the same checks, then the Line Staking dialog with the
    // line (none with flag 1: chosen on the map first; none with flag 0:
    // back from the stake bar, the dialog keeps its line).
    int StakeLine(FigureRecord* line, int flag);
    CLineStakeDlg* GetLineStakingDialog() const { return m_lineDialog.get(); }
    // Road staking: the Stake Alignment dialog, made on first use and kept,
    // shown for the road when it can be staked (the reason in a box when
    // not); with no road, for the working road when that can be staked,
    // else the roads manager opens. With `fresh` 1 the dialog starts from
    // the road's start, otherwise where the road's stake values left off.
    void StakeRoad(CLandXmlElement* road, int fresh);
    CAlignStakeDlg* GetRoadStakingDialog() const { return m_roadDialog.get(); }
    // The road object, made on first use and kept for the program's life.
    CAlignSettings* GetRoadEditor();
    bool HasRoadEditor() const { return m_roadEditor != nullptr; }
    // The curve calculator: the road object's alignment editor's curve
    // editor, shown modeless on a new curve of its own (nothing happens
    // when there is no curve editor).
    void ShowCurveCalculator();
    // Cut Sheet Reports, a new dialog shown modally each time.
    void ShowCutSheets();

private:
    double m_stationInterval = 10.0;
    double m_offsetInterval = 1.0;
    int m_calculateDirections = 0;
    CLandXmlElement* m_currentAlignment = nullptr;
    int m_lastReturn = ReturnNone;
    CLandXmlElement* m_lastRoad = nullptr;
    CString m_roadFileName;
    std::unique_ptr<CAlignSettings> m_roadEditor;
    std::unique_ptr<CRoadsManagerDlg> m_roadsManager;
    std::unique_ptr<CStkPntDlg> m_pointDialog;
    std::unique_ptr<CLineStakeDlg> m_lineDialog;
    std::unique_ptr<CAlignStakeDlg> m_roadDialog;
};
