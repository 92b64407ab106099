/*
 * Ties documents, views and frame windows together and passes opening, saving, updating, closing
 * and commands between them. A template builds the document first and then the frame, handing the
 * document on in a CCreateContext; a view created with that context joins the document in
 * OnCreate. Document and view point at each other, so AddView, RemoveView and both destructors
 * keep the two sides in step. A command the view leaves unhandled goes to its document and then to
 * the template. A view deletes itself once its window is gone, and a document deletes itself on
 * closing while m_bAutoDelete is set.
 */
#include "platform/win/DocView.h"

#include "platform/win/Dc.h"
#include "platform/win/Frame.h"
#include "platform/win/WinApp.h"
#include "platform/win/impl/Core.h"

#include <algorithm>

// ---- CDocument ---------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
END_MESSAGE_MAP()

CDocument::CDocument() = default;

CDocument::~CDocument()
{
    // Views outliving their document forget it.
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
    // Lets the template drop its own pointer too; CSingleDocTemplate would otherwise keep a
    // deleted document in m_pOnlyDoc.
    if (m_pDocTemplate != nullptr)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::DeleteContents() { }

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCSTR pathName)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    SetPathName(pathName);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR)
{
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Destroys the windows that show the document, then the document itself if m_bAutoDelete was set
// on entry. Callers must not use the pointer afterwards.
void CDocument::OnCloseDocument()
{
    BOOL autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE; // the frames' destruction must not delete it
    // Each frame showing a view of the document goes.
    while (!m_views.empty()) {
        // The front view is fetched afresh on each pass because destroying a window changes
        // m_views: PostNcDestroy deletes the view, and its destructor calls RemoveView. An
        // iterator would not survive that. A view without a window is only unlinked, not deleted.
        CView* view = m_views.front();
        CFrameWnd* frame = view->GetParentFrame();
        if (frame != nullptr && frame->m_hWnd != nullptr)
            frame->DestroyWindow();
        else if (view->m_hWnd != nullptr)
            view->DestroyWindow();
        else
            RemoveView(view);
    }
    // The saved value goes back before it is tested, so a document with m_bAutoDelete off outlives
    // the close, emptied by DeleteContents.
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

// Answers TRUE when the frame may close. Views without a parent frame do not count as keeping the
// document open, so the last frame leads to the question in SaveModified.
BOOL CDocument::CanCloseFrame(CFrameWnd* frame)
{
    // Another frame on the same document keeps it open without asking.
    for (CView* view : m_views) {
        CFrameWnd* other = view->GetParentFrame();
        if (other != nullptr && other != frame)
            return TRUE;
    }
    return SaveModified();
}

// Asks whether to save a modified document: Yes saves (and closing goes
// on only when that worked), No drops the changes, Cancel keeps it open.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    // The prompt names the full path if there is one, otherwise the title, otherwise "Untitled".
    CString name = m_strPathName.IsEmpty() ? m_strTitle : m_strPathName;
    if (name.IsEmpty())
        name = "Untitled";
    CString prompt;
    prompt.Format("Save changes to %s?", static_cast<const char*>(name));
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        // Without a file name there is nowhere to save: the document stays.
        if (m_strPathName.IsEmpty())
            return FALSE;
        return OnSaveDocument(m_strPathName);
    // Any answer but Yes and Cancel lets closing go on; the modified flag stays set.
    default:
        return TRUE;
    }
}

void CDocument::SetModifiedFlag(BOOL modified)
{
    m_bModified = modified;
}
BOOL CDocument::IsModified()
{
    return m_bModified;
}

// Stores the path and derives the title from its last component. Both separators are looked for
// and the later one wins: in "C:\a/b.txt" they are at 2 and 4, so the title is "b.txt". With
// neither, both searches give -1 and the whole text becomes the title. A null path clears both.
void CDocument::SetPathName(LPCSTR pathName, BOOL)
{
    m_strPathName = pathName ? pathName : "";
    CString title = m_strPathName;
    int slash = std::max(title.ReverseFind('\\'), title.ReverseFind('/'));
    if (slash >= 0)
        title = title.Mid(slash + 1);
    SetTitle(title);
}

void CDocument::SetTitle(LPCSTR title)
{
    m_strTitle = title ? title : "";
    // Runs after the title is stored, so the frames can read the new text. A frame holding two
    // views of the document is told twice.
    for (CView* view : m_views)
        if (CFrameWnd* frame = view->GetParentFrame())
            frame->OnUpdateFrameTitle(TRUE);
}

void CDocument::AddView(CView* view)
{
    // A null or already listed view is ignored, which keeps each view in m_views at most once;
    // RemoveView erases a single entry and relies on that.
    if (view == nullptr || std::find(m_views.begin(), m_views.end(), view) != m_views.end())
        return;
    m_views.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view)
{
    // A view that is not in the list keeps its m_pDocument, as it may belong to another document.
    // The view itself is not deleted here.
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it == m_views.end())
        return;
    m_views.erase(it);
    view->m_pDocument = nullptr;
}

POSITION CDocument::GetFirstViewPosition() const
{
    // A view POSITION is the view's index plus one, cast to a pointer, so that null is free to
    // mean the end.
    return m_views.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

// Returns the view at pos and moves pos on. With two views, position 1 gives m_views[0] and leaves
// 2; position 2 gives m_views[1] and leaves null. Removing views during such a walk shifts the
// indices, so entries could be skipped.
CView* CDocument::GetNextView(POSITION& pos) const
{
    // For a null pos the subtraction wraps to the largest size_t; the test below returns before i
    // is used as an index.
    size_t i = static_cast<size_t>(reinterpret_cast<uintptr_t>(pos)) - 1;
    if (pos == nullptr || i >= m_views.size()) {
        pos = nullptr;
        return nullptr;
    }
    pos = i + 1 < m_views.size() ? reinterpret_cast<POSITION>(static_cast<uintptr_t>(i + 2)) : nullptr;
    return m_views[i];
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // Works on a copy because OnUpdate may add or remove views. Each view is looked up again in
    // m_views before the call, so one deleted by an earlier OnUpdate is not touched, and one added
    // meanwhile is not notified.
    std::vector<CView*> views = m_views;
    for (CView* view : views)
        if (view != sender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(sender, hint, hintObject);
}

BOOL CDocument::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CCmdTarget::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- CView -----------------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdateMessage)
END_MESSAGE_MAP()

CView::CView() = default;

CView::~CView()
{
    // Needed for views deleted while still attached; without it the document would keep a dangling
    // pointer.
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    if (cs.lpszClass == nullptr) {
        // The class has to be registered before its name is used to create the window. A class
        // chosen by the caller or a derived view is left alone.
        winimpl::EnsureBuiltinClasses();
        cs.lpszClass = "AfxFrameOrView";
    }
    // The view draws the sunken edge instead of a plain border.
    if (cs.style & WS_BORDER) {
        cs.dwExStyle |= WS_EX_CLIENTEDGE;
        cs.style &= ~static_cast<LONG>(WS_BORDER);
    }
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The creation parameter is read as a CCreateContext without a check, so whoever creates a
    // view must pass one or null. With null the view starts without a document.
    auto* context = static_cast<CCreateContext*>(cs->lpCreateParams);
    if (context != nullptr && context->m_pCurrentDoc != nullptr)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnDestroy()
{
    // The frame has to let go of the view now, since PostNcDestroy will delete it and leave the
    // frame's active view dangling.
    if (CFrameWnd* frame = GetParentFrame())
        if (frame->GetActiveView() == this)
            frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

// Runs after the window is gone. Views must therefore be created with new, and nothing may touch
// the view after this call.
void CView::PostNcDestroy()
{
    delete this;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnDraw(&dc);
}

int CView::OnMouseActivate(CWnd* topParent, UINT hitTest, UINT message)
{
    int result = CWnd::OnMouseActivate(topParent, hitTest, message);
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
        return result;
    // A click makes the view the frame's active view and gives it the focus.
    if (CFrameWnd* frame = GetParentFrame()) {
        // Activation is skipped for the view that is already active. The focus is tested
        // separately, as it may be elsewhere even then, or may already have moved here during
        // SetActiveView.
        if (frame->GetActiveView() != this)
            frame->SetActiveView(this);
        if (::GetFocus() != m_hWnd)
            SetFocus();
    }
    return result;
}

LRESULT CView::OnInitialUpdateMessage(WPARAM, LPARAM)
{
    OnInitialUpdate();
    return 0;
}

void CView::OnInitialUpdate()
{
    // A null sender and no hint stand for a full update; derived views that override OnUpdate must
    // accept these values.
    OnUpdate(nullptr, 0, nullptr);
}
void CView::OnUpdate(CView*, LPARAM, CObject*)
{
    // The hint is ignored here: the whole client area is erased and repainted. Overrides can use
    // it to redraw less.
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL activate, CView* activateView, CView*)
{
    if (activate && activateView == this) {
        CFrameWnd* frame = GetParentFrame();
        // Takes the focus only when the frame is the active window, so activating a view in a
        // background frame does not pull the focus away from another window.
        if (frame != nullptr && frame == CWnd::GetActiveWindow() && ::GetFocus() != m_hWnd)
            SetFocus();
    }
}

void CView::OnActivateFrame(UINT, CFrameWnd*) { }

BOOL CView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo)
{
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo))
        return TRUE;
    return m_pDocument != nullptr && m_pDocument->OnCmdMsg(id, code, extra, handlerInfo);
}

// ---- CDocTemplate --------------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(
    UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : m_nIDResource(idResource)
    , m_pDocClass(docClass)
    , m_pFrameClass(frameClass)
    , m_pViewClass(viewClass)
{
}

CDocTemplate::~CDocTemplate() = default;

void CDocTemplate::AddDocument(CDocument* doc)
{
    if (doc != nullptr)
        doc->m_pDocTemplate = this;
}

void CDocTemplate::RemoveDocument(CDocument* doc)
{
    // The test keeps a document that has since moved to another template attached to that one.
    if (doc != nullptr && doc->m_pDocTemplate == this)
        doc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    if (m_pDocClass == nullptr)
        return nullptr;
    CObject* object = m_pDocClass->CreateObject();
    // The cast gives null both when creation failed and when the class is not a document; deleting
    // a null object does nothing, so one branch covers both.
    auto* doc = dynamic_cast<CDocument*>(object);
    if (doc == nullptr) {
        delete object;
        return nullptr;
    }
    // A virtual call: CSingleDocTemplate also records the document as its only one here.
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* doc, CFrameWnd* other)
{
    if (m_pFrameClass == nullptr)
        return nullptr;
    // The context lives on the stack, so the frame and view may read it only while LoadFrame runs
    // and must not keep its address.
    CCreateContext context;
    context.m_pCurrentFrame = other;
    context.m_pCurrentDoc = doc;
    context.m_pNewViewClass = m_pViewClass;
    context.m_pNewDocTemplate = this;
    CObject* object = m_pFrameClass->CreateObject();
    auto* frame = dynamic_cast<CFrameWnd*>(object);
    if (frame == nullptr) {
        delete object;
        return nullptr;
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context))
        return nullptr; // the frame deleted itself
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* frame, CDocument* doc, BOOL makeVisible)
{
    if (frame != nullptr)
        frame->InitialUpdateFrame(doc, makeVisible);
}

void CDocTemplate::CloseAllDocuments(BOOL)
{
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr) {
        // GetNextDoc moves pos on before the document is closed, because OnCloseDocument may
        // delete it.
        CDocument* doc = GetNextDoc(pos);
        if (doc != nullptr)
            doc->OnCloseDocument();
    }
}

BOOL CDocTemplate::SaveAllModified()
{
    POSITION pos = GetFirstDocPosition();
    while (pos != nullptr) {
        CDocument* doc = GetNextDoc(pos);
        // Stops at the first refusal; documents asked earlier have already been saved or passed
        // over by then.
        if (doc != nullptr && !doc->SaveModified())
            return FALSE;
    }
    return TRUE;
}

// ---- CSingleDocTemplate ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(
    UINT idResource, CRuntimeClass* docClass, CRuntimeClass* frameClass, CRuntimeClass* viewClass)
    : CDocTemplate(idResource, docClass, frameClass, viewClass)
{
}

// A document still open when its template goes is closed with it.
CSingleDocTemplate::~CSingleDocTemplate()
{
    // Both links are cut before closing, so the document's destructor does not call RemoveDocument
    // on a template that is being destroyed.
    if (CDocument* doc = m_pOnlyDoc) {
        m_pOnlyDoc = nullptr;
        doc->m_pDocTemplate = nullptr;
        doc->OnCloseDocument();
    }
}

POSITION CSingleDocTemplate::GetFirstDocPosition() const
{
    return m_pOnlyDoc ? reinterpret_cast<POSITION>(m_pOnlyDoc) : nullptr;
}

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& pos) const
{
    // The position only matters as null or not null: the first call returns the document and ends
    // the walk.
    CDocument* doc = pos ? m_pOnlyDoc : nullptr;
    pos = nullptr;
    return doc;
}

void CSingleDocTemplate::AddDocument(CDocument* doc)
{
    CDocTemplate::AddDocument(doc);
    m_pOnlyDoc = doc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* doc)
{
    CDocTemplate::RemoveDocument(doc);
    if (m_pOnlyDoc == doc)
        m_pOnlyDoc = nullptr;
}

// Opens or creates the document, reusing the existing document and the application's main frame
// where it can. Returns null when the user keeps the old contents or a step fails; cleanup then
// depends on what this call itself created.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR pathName, BOOL makeVisible)
{
    CDocument* doc = nullptr;
    CFrameWnd* frame = nullptr;
    bool created = false;
    bool frameCreated = false;
    if (m_pOnlyDoc != nullptr) {
        // The one document is reused; it may refuse to give up its contents.
        doc = m_pOnlyDoc;
        if (!doc->SaveModified())
            return nullptr;
        CWinApp* app = AfxGetApp();
        // Null if the main window is missing or is not a frame; a new frame is then built around
        // the reused document.
        frame = app ? dynamic_cast<CFrameWnd*>(app->m_pMainWnd) : nullptr;
    } else {
        doc = CreateNewDocument();
        created = true;
    }
    if (doc == nullptr)
        return nullptr;
    if (frame == nullptr) {
        BOOL autoDelete = doc->m_bAutoDelete;
        doc->m_bAutoDelete = FALSE; // a failed frame must not delete the document
        frame = CreateNewFrame(doc, nullptr);
        doc->m_bAutoDelete = autoDelete;
        if (frame == nullptr) {
            // Only a document made by this call is deleted; its destructor also empties
            // m_pOnlyDoc. A reused one stays.
            if (created)
                delete doc;
            return nullptr;
        }
        frameCreated = true;
    }
    if (pathName == nullptr) {
        doc->SetTitle("Untitled");
        if (!doc->OnNewDocument()) {
            if (created && frameCreated)
                frame->DestroyWindow();
            return nullptr;
        }
    } else {
        CWaitCursor wait;
        if (!doc->OnOpenDocument(pathName)) {
            // A new frame is taken down again, while a reused document is reset to an empty one,
            // since the failed load may have left it half filled.
            if (created && frameCreated)
                frame->DestroyWindow();
            else
                doc->OnNewDocument();
            return nullptr;
        }
        // Set here as well, so an OnOpenDocument override that does not call the base still ends
        // up with a path and title.
        doc->SetPathName(pathName);
    }
    CWinApp* app = AfxGetApp();
    if (frameCreated && app != nullptr && app->m_pMainWnd == nullptr)
        app->m_pMainWnd = frame;
    // Comes last, so the first update finds the document's contents in place.
    InitialUpdateFrame(frame, doc, makeVisible);
    return doc;
}
