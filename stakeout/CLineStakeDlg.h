// "Line Staking": stations and offsets along a figure of the project. The
// crew enters the station of the line's first point, the station and
// offset intervals and the station and offset to stake, steps them with
// Prev/Next and Left/Right, and stakes either the point there or the line
// itself. Both hand the stake bar an alignment built from the figure, so
// that it reports stations and offsets along the line. Created once by the
// staking controller and kept, hidden, between uses.
#pragma once

#include "model/CLandXmlElement.h"
#include "platform/base/CString.h"
#include "ui/PointIdEdit.h"
#include "ui/ToolButton.h"
#include "ui/XGDialog.h"

#include <memory>

class CAlignment;
struct FigureRecord;
struct cogo_point_rec;

class CLineStakeDlg : public CXGDialog {
public:
    enum : UINT {
        IDD = 2977,
        IDD_LANDSCAPE = 2978,
        IdStationGroup = 1711,
        IdStartStation = 2982,
        IdStationInterval = 752,
        IdStakeStation = 772,
        IdStakeLabel = 2988,
        IdPrev = 1727,
        IdNext = 1739,
        IdOffsetGroup = 2711,
        IdOffsetInterval = 746,
        IdStakeOffset = 1235,
        IdOffsetStakeLabel = 2989,
        IdLeft = 1153,
        IdRight = 2935,
        IdSelectLine = 1155,
        IdStakeLine = 2624,
    };

    explicit CLineStakeDlg(CWnd* parent = nullptr);
    ~CLineStakeDlg() override;

    // Takes the line and the controller's intervals. A null line with flag
    // 1 (nothing chosen yet) opens the line selection at once; a null line
    // with flag 0 (back from the stake bar) keeps the line held. 1.
    int SetLine(FigureRecord* line, int flag);
    int UpdateDisplay();

    // The figure staked; null when none is held or it is gone from the
    // figures database.
    FigureRecord* GetLine() const;
    double GetStartStation() const { return m_startStation; }
    double GetStakeStation() const { return m_stakeStation; }
    double GetStakeOffset() const { return m_stakeOffset; }
    double GetStationInterval() const { return m_stationInterval; }
    double GetOffsetInterval() const { return m_offsetInterval; }
    CAlignment* GetWorkingAlignment() const { return m_alignment.get(); }
    // The design point at the stake station and offset; false when the
    // line gives none.
    bool ComputeDesignPoint(cogo_point_rec* point) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

protected:
    void OnOK() override;
    void OnCancel() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPrev();
    afx_msg void OnNext();
    afx_msg void OnLeft();
    afx_msg void OnRight();
    afx_msg void OnSelectLine();
    afx_msg void OnStationIntervalLeft();
    afx_msg void OnOffsetIntervalLeft();
    afx_msg void OnStartStationLeft();
    afx_msg void OnStakeStationLeft();
    afx_msg void OnStakeOffsetLeft();
    DECLARE_MESSAGE_MAP()

private:
    // What the line selection tool bar answers to: the chosen line goes
    // back through the staking controller.
    class LineRequester : public CLandXmlElement {
    public:
        void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;
    };

    void StakeLine();
    // The line with its points as they are now.
    const FigureRecord* LineAtUse() const;
    // The alignment the stake bar follows, built anew from the line.
    bool BuildAlignment();
    // The box (its index in the boxes) read as a distance, a station when
    // `station` is 1. A box left unedited keeps the old value: its text is
    // the value rounded to the display precision. So does a text that
    // cannot be read (the parser has said why).
    double ReadBox(int box, const CString& text, double previous, int station) const;
    // Lets the selection tool bar free a line of its own held here.
    void ReleaseOwnLine();

    // A project figure is held by its number (a deleted figure simply stops
    // resolving). A line the selection bar made (defined by points, a
    // segment, a DXF line's copy) is in no database: it is held itself and
    // stays valid until it is released to the bar.
    int m_lineNumber = 0;
    FigureRecord* m_ownLine = nullptr;
    std::unique_ptr<CAlignment> m_alignment;
    LineRequester m_requester;
    double m_stationInterval = 10.0;
    double m_startStation = 0.0;
    double m_stakeStation = 0.0;
    double m_offsetInterval = 1.0;
    double m_stakeOffset = 0.0;
    CString m_startText, m_stationIntervalText, m_stakeStationText, m_offsetIntervalText, m_stakeOffsetText;
    CPointIdEdit m_boxes[5];
    static constexpr int kToolCount = 5;
    CToolButton m_tools[kToolCount];
};
