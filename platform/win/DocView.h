// Documents, views and the single-document template that creates the
// document, the frame and the view by their run-time classes.
#pragma once

#include "platform/base/Collections.h"
#include "platform/win/Wnd.h"

#include <vector>

// These classes appear below first as pointers, so declarations are enough and the frame header is
// not needed here.
class CDocument;
class CDocTemplate;
class CFrameWnd;
class CView;

// What a frame needs to create its view (and which document it shows).
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;
    // CView::OnCreate adds the new view to this document; null creates a view without one.
    CDocument* m_pCurrentDoc = nullptr;
    CDocTemplate* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    // The frame passed to CreateNewFrame as `other`; null when OpenDocumentFile builds the frame.
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// Holds the path, title, modified flag and list of views. Derived classes override the On...
// methods to handle their data and can call the base for the bookkeeping. With m_bAutoDelete at
// its default, the object must come from new.
class CDocument : public CCmdTarget {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    // Called before new or opened contents and again on closing, so an override must cope with a
    // document that is already empty.
    virtual void DeleteContents();
    virtual BOOL OnNewDocument();
    virtual BOOL OnOpenDocument(LPCSTR pathName);
    // The base writes nothing and only clears the modified flag. Returning FALSE makes
    // SaveModified keep the document open.
    virtual BOOL OnSaveDocument(LPCSTR pathName);
    virtual void OnCloseDocument();
    virtual BOOL CanCloseFrame(CFrameWnd* frame);
    virtual BOOL SaveModified();
    virtual void SetModifiedFlag(BOOL modified = TRUE);
    virtual BOOL IsModified();
    virtual void SetPathName(LPCSTR pathName, BOOL addToRecent = TRUE);
    const CString& GetPathName() const { return m_strPathName; }
    virtual void SetTitle(LPCSTR title);
    const CString& GetTitle() const { return m_strTitle; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

    void AddView(CView* view);
    void RemoveView(CView* view);
    // Start of a walk with GetNextView; null when there are no views.
    POSITION GetFirstViewPosition() const;
    CView* GetNextView(POSITION& pos) const;
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

    // Not owned. Set by AddDocument and cleared by RemoveDocument; null for a document made
    // without a template.
    CDocTemplate* m_pDocTemplate = nullptr;
    // Switched off for a while during closing and frame creation, so that losing a window does not
    // delete a document still in use.
    BOOL m_bAutoDelete = TRUE;

protected:
    CString m_strPathName;
    CString m_strTitle;
    BOOL m_bModified = FALSE;
    // Not owned, without duplicates; each listed view's m_pDocument points back here.
    std::vector<CView*> m_views;

    DECLARE_MESSAGE_MAP()
};

// A child window that draws a document through OnDraw. It must be allocated with new, because it
// deletes itself after its window is destroyed.
class CView : public CWnd {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    // Null before OnCreate has linked the view, and again once the document is gone.
    CDocument* GetDocument() const { return m_pDocument; }
    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnActivateView(BOOL activate, CView* activateView, CView* deactiveView);
    virtual void OnActivateFrame(UINT state, CFrameWnd* frame);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
    void PostNcDestroy() override;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg int OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message);
    afx_msg LRESULT OnInitialUpdateMessage(WPARAM, LPARAM);

    // Not owned. Changed through AddView and RemoveView, so that it agrees with the document's
    // list.
    CDocument* m_pDocument = nullptr;

    DECLARE_MESSAGE_MAP()
};

// Creates matching documents and frames from run-time classes. How many documents are kept is left
// to derived classes, which supply the walk over them and OpenDocumentFile.
class CDocTemplate : public CCmdTarget {
    DECLARE_DYNAMIC(CDocTemplate)
public:
    ~CDocTemplate() override;

    virtual POSITION GetFirstDocPosition() const = 0;
    virtual CDocument* GetNextDoc(POSITION& pos) const = 0;
    virtual CDocument* OpenDocumentFile(LPCSTR pathName, BOOL makeVisible = TRUE) = 0;
    virtual void AddDocument(CDocument* doc);
    virtual void RemoveDocument(CDocument* doc);
    virtual CDocument* CreateNewDocument();
    virtual CFrameWnd* CreateNewFrame(CDocument* doc, CFrameWnd* other);
    virtual void InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible = TRUE);
    virtual void CloseAllDocuments(BOOL endSession);
    virtual BOOL SaveAllModified();

    // Resource id that CreateNewFrame passes to LoadFrame.
    UINT m_nIDResource = 0;
    // CreateNewDocument and CreateNewFrame return null if their class here is null or makes an
    // object of the wrong type.
    CRuntimeClass* m_pDocClass = nullptr;
    CRuntimeClass* m_pFrameClass = nullptr;
    CRuntimeClass* m_pViewClass = nullptr;

protected:
    CDocTemplate(
        UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
};

// Keeps at most one document and reuses it for each further open.
class CSingleDocTemplate : public CDocTemplate {
    DECLARE_DYNAMIC(CSingleDocTemplate)
public:
    CSingleDocTemplate(
        UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass);
    ~CSingleDocTemplate() override;

    POSITION GetFirstDocPosition() const override;
    CDocument* GetNextDoc(POSITION& pos) const override;
    // With a null path: a new empty document (the one document is reused:
    // its contents are deleted and OnNewDocument runs). With a path: the
    // document opens it (OnOpenDocument).
    CDocument* OpenDocumentFile(LPCSTR pathName, BOOL makeVisible = TRUE) override;
    void AddDocument(CDocument* doc) override;
    void RemoveDocument(CDocument* doc) override;

protected:
    // Set in AddDocument, cleared in RemoveDocument when that document goes; null means the next
    // open creates one.
    CDocument* m_pOnlyDoc = nullptr;
};
