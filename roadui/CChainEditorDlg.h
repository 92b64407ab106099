// CChainEditorDlg: the editor of a chain element: the ordered point IDs
// whose stored points make its geometry. Points come one by one from the
// map's point chooser, or all at once from a figure picked with the line
// selection bar. Every change goes straight into the chain; Cancel puts
// back the copy taken when editing began. OK may turn the chain into a
// vertical profile of the road from the points' elevations.
#pragma once

#include "model/CLandXmlElement.h"
#include "ui/XGDialog.h"

#include <memory>

class CAlignEditorDlg;
class CAlignment;
class CCgPoint;
class CChain;
class CGridCtrl;
class CImageList;
class CToolButton;
struct FigureRecord;
struct NMHDR;

class CChainEditorDlg : public CXGDialog {
    DECLARE_DYNAMIC(CChainEditorDlg)
public:
    enum : UINT {
        IDD = 2630,
        IdGrid = 1150,
        IdAddFigure = 2606,
        IdAddPoints = 2607,
        IdClear = 1602,
        IdDelete = 1721,
    };

    explicit CChainEditorDlg(CWnd* parent = nullptr);
    ~CChainEditorDlg() override;
    CChainEditorDlg(const CChainEditorDlg&) = delete;
    CChainEditorDlg& operator=(const CChainEditorDlg&) = delete;

    static CChainEditorDlg* GetInstance() { return s_instance; }

    BOOL OnInitDialog() override;
    void Edit(CChain* chain, CAlignment* road, CAlignEditorDlg* returnTo);
    // Appends an ID not yet in the chain (empty IDs and repeats are
    // ignored); with `refresh` the grid and buttons follow.
    void AddPoint(const CString& id, int refresh);
    void RemovePoint(const CString& id);
    // The figure chosen on the line selection bar (null when none): its
    // nodes' point IDs in node order.
    void AddFigure(FigureRecord* figure);
    void Refresh();
    void Preview(int erase);
    void UpdateButtons();
    void HighlightPoint(const CString& id);
    // Makes a vertical profile of the road from the chain points'
    // elevations, asking for its name; 1 when one was made.
    int CreateProfile();
    virtual void Close();
    // Answer of the map point chooser (2382 with the picked point).
    static void OnPointPicked(int code, CCgPoint* point);

    CGridCtrl* GetGrid() const { return m_grid.get(); }
    CToolButton* GetToolButton(UINT id) const;
    int GetSelectedRow() const { return m_selectedRow; }
    // What the line selection bar hands its choice to.
    CLandXmlElement* GetFigureRequester() { return &m_requester; }

    void OnOK() override;
    void OnCancel() override;
    afx_msg void OnAddPoints();
    afx_msg void OnAddFigure();
    afx_msg void OnClear();
    afx_msg void OnDelete();

protected:
    afx_msg void OnGridClick(NMHDR* header, LRESULT* result);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    class FigureRequester : public CLandXmlElement {
    public:
        explicit FigureRequester(CChainEditorDlg* editor)
            : m_editor(editor)
        {
        }
        void OnNotify(UINT code, void* object, WPARAM word1, LPARAM word2) override;

    private:
        CChainEditorDlg* m_editor;
    };

    void LayOut();
    void ShowAgain();

    static CChainEditorDlg* s_instance;
    std::unique_ptr<CToolButton> m_addPoints, m_delete, m_addFigure, m_clear;
    std::unique_ptr<CGridCtrl> m_grid;
    std::unique_ptr<CImageList> m_images;
    int m_selectedRow = 0;
    CChain* m_chain = nullptr;
    std::unique_ptr<CChain> m_backup;
    CAlignment* m_road = nullptr;
    CAlignEditorDlg* m_returnTo = nullptr;
    int m_arrange = 1;
    FigureRequester m_requester { this };
};
