/*
 * Sets up the map's scene segments, draws them into the window and turns picked keys back into
 * model elements. Init builds the segments whose keys the later methods open, so it has to come
 * first. Drawing goes through Update: calls from other threads are turned into a wake-up for the
 * thread that built the view, and Post queues other work for that thread. RedrawNow then updates
 * the scene, paints it through the back buffer, and adds labels, the message line and the preview
 * windows in that order.
 */
#include "mapview/CNDCView.h"

#include "foundation/cogo_point.h"
#include "mapview/CMapPreviewWnd.h"
#include "mapview/CNDCModel.h"
#include "mapview/MapBackBuffer.h"
#include "mapview/MapBitmaps.h"
#include "mapview/NDCDrawCallbacks.h"
#include "mapview/dp_geometry.h"
#include "model/CCgPoint.h"
#include "model/CCgPoints.h"
#include "model/CLandXmlDocument.h"
#include "model/CPointDatabase.h"
#include "platform/scene/HBaseOperator.h"
#include "platform/scene/HSelectionSet.h"
#include "platform/scene/Scene.h"
#include "platform/sync/SyncThread.h"
#include "platform/win/ThreadQueue.h"
#include "platform/win/WinApi.h"
#include "records/CFigureDatabase.h"
#include "shell/KestrelwickApp.h"


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Counts up and is not reduced when a window goes, so that a new preview does not get the segment
// name of an earlier one.
int g_previewWindowCount = 0;

CKestrelwickApp* app()
{
    return GetApp();
}

int foregroundIndex()
{
    return app() != nullptr ? app()->GetForegroundColor() : 0;
}

// Without an application object the background counts as white.
int whiteBackground()
{
    return app() != nullptr ? app()->GetWhiteBackground() : 1;
}

// Set while this thread redraws, so that a paint the redraw causes does not
// start another redraw inside it.
thread_local bool t_redrawing = false;

} // namespace

// The thread that constructs the view becomes its user-interface thread. Both forms of its id are
// kept: one to compare with the calling thread, the other to address posted wake-ups.
CNDCView::CNDCView(CNDCModel* model, const char* alias, const char* driver, const char* instance,
    void* window, void* colormap)
    : HBaseView(model, alias, driver, instance, window, colormap)
    , m_uiThread(std::this_thread::get_id())
    , m_uiThreadId(GetCurrentThreadId())
{
    // The queue has to exist before another thread posts a wake-up to this one.
    EnsureThreadQueue();
    SetSmoothTransition(app() != nullptr && app()->IsDesktopLayout());
}

CNDCView::~CNDCView()
{
    // Setting no operator moves the current one to the retired list, which the next line empties.
    // In the other order the current operator would still be on that list when the members are
    // destroyed.
    SetCurrentOperator(nullptr);
    DeleteRetiredOperators();
    // The preview windows go back to their own painting.
    m_previews.clear();
}

// These names are what the "draw dc" strings in the drawing code refer to, so a name changed here
// must be changed there too.
void CNDCView::RegisterCallbacks()
{
    scene_define_callback_name("arrow_line", &ndc_arrow_line);
    scene_define_callback_name("arrow_ccw", &ndc_arrow_ccw);
    scene_define_callback_name("arrow_cw", &ndc_arrow_cw);
    scene_define_callback_name("sketch_marker", &ndc_sketch_marker);
    scene_define_callback_name("sketch_marker_contrast", &ndc_sketch_marker_contrast);
}

void CNDCView::Init()
{
    RegisterMapBitmaps();
    RegisterCallbacks();
    DefineColorMap(1);
    HBaseView::Init();
    // Pixels and window units of the map follow its window from the start,
    // not only once it has been drawn.
    SyncWindowSize();
    scene_define_system_options("font directory = /usr/share/fonts");

    const int background = app() != nullptr ? app()->GetMapBackgroundColor() : 255;
    const int foreground = foregroundIndex();
    if (scene_open_segment_by_key(GetViewKey()) != kSceneNoKey) {
        scene_set_heuristics("related selection limit=5");
        scene_set_handedness("right");
        scene_set_driver_options("selection proximity=0.15");
        scene_set_driver_options("no border, no double-buffering, debug=80, disable input");
        scene_set_heuristics("no backplane culls, no concave polygons, hidden surfaces=on");
        scene_set_visibility("lights=on, lines=on, faces=off, text=off, edges=on, markers=off");
        scene_set_rendering_options("hsra = software z buffer, technology = sfb");
        scene_set_color_by_index("windows", background);
        scene_set_color_by_index("lines,edges,markers,text", foreground);
        scene_set_selectability("everything=off,geometry=on");
        scene_close_segment();
    }
    if (app() != nullptr)
        app()->SetMapSceneKey(GetSceneKey());

    // The camera looks straight down from 1000 above the origin. The projection is orthographic,
    // so a point's elevation does not shift it in the plan.
    if (scene_open_segment_by_key(GetSceneKey()) != kSceneNoKey) {
        scene_set_camera_target(0.0, 0.0, 0.0);
        scene_set_camera_position(0.0, 0.0, 1000.0);
        scene_set_camera_projection("orthographic");
        scene_set_rendering_options("no color interpolation, no color index interpolation");
        scene_set_visibility("lights=off, markers=on, faces=on, edges=on, lines=on, text=on, images=on");
        scene_set_selectability("everything = off");

        BuildNavigationSegments();
        m_hudKey = scene_open_segment("hud");
        scene_set_handedness("left");
        // The overlay has its own camera from -1 to 1, stretched to the window, so what it holds
        // keeps its place while the map is zoomed or moved.
        scene_set_camera_by_volume("stretched", -1.0, 1.0, -1.0, 1.0);
        scene_set_selectability("everything=off");
        scene_set_visibility("text=on,faces=on,lines=on,edges=on,markers=on,images=on");
        scene_style_segment("?style library/hudfont");
        scene_set_color_by_index("text", foreground);
        scene_set_color_by_index("geometry", foreground);
        scene_open_segment("northarrow");
        scene_create_segment("arrow");
        scene_create_segment("text");
        scene_close_segment();
        scene_create_segment("scalebar");
        // This closes the overlay and the next call closes the scene segment; the north arrow's
        // segment was closed above.
        scene_close_segment();
        scene_close_segment();
    }
    if (scene_open_segment_by_key(GetConstructionKey()) != kSceneNoKey) {
        const bool mono = app() != nullptr && app()->GetMonoDisplay() == 1;
        scene_set_color_by_index("geometry", mono ? foreground : (whiteBackground() == 1 ? 5 : 2));
        scene_set_marker_symbol("+");
        scene_close_segment();
    }
    // The section library lies outside the scene and is not drawn until IncludeSectionLibrary
    // includes it.
    if (scene_open_segment("?include library/section") != kSceneNoKey) {
        scene_style_segment("?style library/mapfont");
        scene_set_color_by_index("geometry", 5);
        m_sectionIncludeKey = scene_show_open_segment();
        scene_close_segment();
    }
    SetAxisMode(0);
    SetViewMode(GetViewMode());
    // Turning the data off first removes an include that may already exist, so the next call makes
    // a fresh one.
    ShowProjectData(0, 0);
    ShowProjectData(1, 0);
    ApplyMapOrientation();
}

// ---- redraw -------------------------------------------------------------------------------

void CNDCView::Update(int flags)
{
    // The flags of a call from another thread are not kept: the wake-up redraws with 0, so the
    // scale bar is then redrawn just when its span has changed.
    if (std::this_thread::get_id() != m_uiThread) {
        // Map drawing belongs to the user-interface thread.
        m_redrawPending = true;
        WakeUiThread();
        return;
    }
    // Queued work runs first, even if no redraw follows, so that its changes are in the picture
    // drawn below.
    RunPosted();
    // CNDCUpdateLock holds the ready flag at 0 during a batch, which makes the calls in between
    // return here.
    if (app() == nullptr || app()->IsReady() != 1 || t_redrawing)
        return;
    std::unique_lock<TimedMutex> lock(m_updateMutex, std::defer_lock);
    // Waits 10 ms at most, so the interface does not hang on the lock. m_redrawPending is cleared
    // after this point, so a request that is already noted stays noted.
    if (!lock.try_lock_for(std::chrono::milliseconds(10)))
        return;
    // Cleared before drawing, not after it: a request that arrives from another thread during the
    // redraw sets it again and is not lost.
    m_redrawPending = false;
    t_redrawing = true;
    RedrawNow(flags);
    t_redrawing = false;
}

void CNDCView::Post(std::function<void()> work)
{
    if (!work)
        return;
    // On the user-interface thread the work is done before Post returns; from another thread Post
    // returns at once, and the caller must not count on the work being done.
    if (IsUiThread()) {
        work();
        return;
    }
    {
        // The inner scope ends the lock before WakeUiThread, which takes the same mutex; a
        // std::mutex locked twice by one thread would deadlock.
        std::lock_guard<std::mutex> lock(m_postedMutex);
        m_posted.push_back(std::move(work));
    }
    // Makes RunWake redraw after the work has run.
    m_redrawPending = true;
    WakeUiThread();
}

void CNDCView::WakeUiThread()
{
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        // One wake-up is outstanding at a time. Ten posts before the thread gets round to it cost
        // one message, and RunPosted does all ten.
        if (m_wakePosted)
            return;
        m_wakePosted = true;
    }
    std::weak_ptr<int> alive = m_lifeToken;
    // The wake runs on the user-interface thread, where the view is also
    // destroyed: a view gone by then leaves an expired token.
    if (!PostThreadWork(m_uiThreadId, [this, alive] {
            if (alive.lock())
                RunWake();
        })) {
        // The message was not sent, so the flag is taken back; left set, it would stop later calls
        // from trying again.
        std::lock_guard<std::mutex> lock(m_postedMutex);
        m_wakePosted = false;
    }
}

void CNDCView::RunWake()
{
    RunPosted();
    // If Update cannot draw now, because the application is not ready for instance, the flag stays
    // set.
    if (m_redrawPending)
        Update(0);
}

void CNDCView::RunPosted()
{
    if (!IsUiThread())
        return;
    // The queue is swapped out under the lock and run without it, so an item may call into the
    // view again and other threads can go on posting.
    std::vector<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(m_postedMutex);
        work.swap(m_posted);
        // Reset together with the swap: work queued after this moment finds the flag down and
        // posts a wake-up of its own.
        m_wakePosted = false;
    }
    for (auto& item : work)
        item();
}

void CNDCView::RedrawNow(int flags)
{
    // The map's window may have changed size since the last drawing (a tool
    // bar or the observation panel opened or closed, the main window was
    // resized): the scale bar is measured on the window as it is now, not as
    // the last picture left it.
    SyncWindowSize();
    HBaseOperator* op = GetCurrentOperator();
    // While an operator is running with fast refresh on, the scale bar check and the point labels
    // are skipped to keep each step short.
    if (m_fastRefresh && op != nullptr && op->OperatorStarted()) {
        DrawNavigationArrow(1, 0.0, 0.0, 0.0, 0.0, 0.0);
        scene_control_update(GetViewKey(), "redraw everything");
        scene_update_display();
        PaintScene();
    } else {
        scene_control_update(GetViewKey(), "redraw everything");
        scene_update_display();
        // Bit 0 forces the scale bar, and otherwise it is redrawn when its span no longer matches.
        // It changes the overlay after the first update, so a second one is needed before
        // painting.
        if ((flags & 1) || ScaleBarSpan() != m_scaleBarSpan) {
            DrawScaleBar();
            scene_control_update(m_hudKey, "redraw everything");
            scene_update_display();
        }
        PaintScene();
        if (m_projectDataShown)
            PaintLabels();
    }
    // The message is drawn straight onto the window, so it has to follow PaintScene, which would
    // paint over it.
    PaintHudText();
    PaintPreviewWindows();
}

void CNDCView::SyncWindowSize()
{
    HWND hwnd = static_cast<HWND>(GetWindowHandle());
    if (hwnd == nullptr || !::IsWindow(hwnd))
        return;
    RECT rc {};
    ::GetClientRect(hwnd, &rc);
    // An empty client area, as a minimised window has, is ignored and the last size stays, so
    // later calculations do not work with a width or height of zero.
    if (rc.right - rc.left > 0 && rc.bottom - rc.top > 0)
        SetWindowSize(rc.right - rc.left, rc.bottom - rc.top);
}

void CNDCView::PaintScene()
{
    // Made at the first paint and then kept, so that LastRedrawMovedPicture can ask it about the
    // last paint.
    if (!m_backBuffer)
        m_backBuffer = std::make_unique<MapBackBuffer>();
    m_backBuffer->Paint(GetViewKey(), static_cast<HWND>(GetWindowHandle()));
}

bool CNDCView::LastRedrawMovedPicture() const
{
    return m_backBuffer && m_backBuffer->LastPaintMoved();
}

void CNDCView::PaintSegment(SceneKey key, HWND hwnd)
{
    // A picture kept for this one drawing only.
    MapBackBuffer().Paint(key, hwnd);
}

void CNDCView::PaintLabels()
{
    CCgPoints* project = theLandXmlDocument.GetProjectPoints();
    // The point database's collection stands in when the LandXML document has no project points.
    if (project == nullptr && app() != nullptr && app()->GetPointDatabase() != nullptr)
        project = app()->GetPointDatabase()->GetCollection();
    if (project != nullptr)
        project->DrawPointLabels(1);
    if (CCgPointsCollection* sets = theLandXmlDocument.GetCgPointsCollection())
        for (const auto& entry : *sets) {
            // The project's set was labelled above whatever its visible flag says, so it is passed
            // over here to avoid labelling it twice. Other sets need the flag.
            CCgPoints* points = entry.second;
            if (points != nullptr && points != project
                && (points->GetFlags() & CLandXmlElement::kVisible) != 0)
                points->DrawPointLabels(0);
        }
}

void CNDCView::ForceRedraw(SceneKey key)
{
    // No key means the whole scene from its root. This just marks what has to be redrawn; the
    // drawing is left to Update, which may still decline.
    if (key == kSceneNoKey)
        scene_control_update_by_name("/", "redraw everything");
    else
        scene_control_update(key, "redraw everything");
    Update(0);
}

// ---- message line ----------------------------------------------------------------------------

void CNDCView::SetHudText(const char* text, int mode)
{
    // The text is copied into the closure, because the caller's pointer may be gone by the time
    // the work runs.
    if (!IsUiThread()) {
        // The message line is painted by the user-interface thread.
        Post([this, copy = CString(text != nullptr ? text : ""), mode] { SetHudText(copy, mode); });
        return;
    }
    CString shown = text != nullptr ? text : "";
    // Mode 0 also makes the text the default, and mode 1 with an empty text brings that default
    // back. After "Ready" in mode 0 and "Pick a point" in mode 1, an empty text in mode 1 shows
    // "Ready" again.
    if (mode == 0)
        m_defaultHudText = shown;
    else if (mode == 1 && shown.IsEmpty())
        shown = m_defaultHudText;
    // Paint the old message out in the background colour. The letters' cells
    // are filled, not the letters redrawn: redrawing smoothed letters over
    // themselves leaves their soft edges on the map.
    const COLORREF background = whiteBackground() == 1 ? 0xFFFFFF : 0;
    m_hudColor = background;
    // m_hudText still holds the old message here, which is what has to be covered; the new text is
    // stored after this call.
    DrawHudText(true);
    const bool mono = app() != nullptr && app()->GetMonoDisplay() == 1;
    if (mono)
        m_hudColor = whiteBackground() == 1 ? 0 : 0xFFFFFF;
    else
        m_hudColor = 0xFF0000;
    m_hudText = shown;
    PaintHudText();
}

void CNDCView::PaintHudText()
{
    DrawHudText(false);
}

void CNDCView::DrawHudText(bool erase)
{
    HWND hwnd = static_cast<HWND>(GetWindowHandle());
    if (hwnd == nullptr || !::IsWindow(hwnd) || m_hudText.IsEmpty())
        return;
    // Created once and shared by later calls and by other views, so it must not be deleted after
    // drawing.
    static HFONT font = nullptr;
    if (font == nullptr) {
        LOGFONT lf {};
        lf.lfHeight = 16;
        lf.lfWeight = FW_BOLD;
        std::strcpy(lf.lfFaceName, "Tahoma");
        font = ::CreateFontIndirect(&lf);
    }
    HDC dc = ::GetWindowDC(hwnd);
    ::SetBkMode(dc, erase ? OPAQUE : TRANSPARENT);
    ::SetBkColor(dc, m_hudColor);
    ::SetTextColor(dc, m_hudColor);
    HGDIOBJ old = ::SelectObject(dc, font);
    // The added line break gives the last line an end for the loop to find. "A" and "B" on two
    // lines become two pieces, drawn at heights 0 and extent.cy; without the addition "B" would be
    // left out.
    const std::string text = std::string(static_cast<const char*>(m_hudText)) + "\n";
    SIZE extent {};
    ::GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()) - 1, &extent);
    RECT client {};
    ::GetClientRect(hwnd, &client);
    size_t start = 0;
    int line = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        ::TextOut(dc, client.left + 5, client.top + line * extent.cy, text.c_str() + start,
            static_cast<int>(end - start));
        start = end + 1;
        ++line;
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd, dc);
}

// ---- project data ---------------------------------------------------------------------------

void CNDCView::ShowProjectData(int mode, int dim)
{
    // Mode 1 shows the project data. Any other mode takes it away, or with dim 1 leaves it in the
    // picture in one muted colour.
    CNDCModel* model = static_cast<CNDCModel*>(GetModel());
    if (mode == 1) {
        m_projectDataShown = 1;
        if (model != nullptr && scene_open_segment_by_key(model->GetModelKey()) != kSceneNoKey) {
            // Undo a dim: the model shows in its own colours again.
            scene_unset_one_color("geometry");
            scene_unset_one_rendering_option("attribute lock");
            scene_close_segment();
        }
        // The model is included by reference, and m_modelInclude guards against a second include
        // that would draw it twice.
        if (m_modelInclude == kSceneNoKey && model != nullptr
            && scene_open_segment_by_key(GetSceneKey()) != kSceneNoKey) {
            m_modelSegmentKey = scene_open_segment("model");
            // The standard marker drawing under its own name (left unbound,
            // see NDCDrawCallbacks.h).
            scene_set_callback("draw dc marker = ndc_draw_dc_marker");
            m_modelInclude = scene_include_segment_by_key(model->GetModelKey());
            scene_close_segment();
            scene_close_segment();
        }
        // Work area text is hidden while the project data shows, unless SetWorkareaText has forced
        // it on.
        if (!m_workareaTextForced && scene_open_segment_by_key(m_workareaKey) != kSceneNoKey) {
            scene_set_visibility("text=off");
            scene_close_segment();
        }
        return;
    }
    // Without an include there is nothing to hide or dim, and the remaining state stays as it is.
    if (m_modelInclude == kSceneNoKey)
        return;
    // RedrawNow tests this flag, so the point labels disappear for a dimmed model as well as for a
    // removed one.
    m_projectDataShown = 0;
    if (dim == 1) {
        if (model != nullptr && scene_open_segment_by_key(model->GetModelKey()) != kSceneNoKey) {
            scene_set_color_by_index("geometry", whiteBackground() == 1 ? 253 : 249);
            // The lock makes the dim colour win over colours set deeper in the model; mode 1
            // removes both again.
            scene_set_rendering_options("attribute lock=color");
            scene_close_segment();
        }
    } else {
        // This deletes the reference and not the model's own segment. Clearing the key lets the
        // next call with mode 1 include the model again.
        scene_delete_by_key(m_modelInclude);
        m_modelInclude = kSceneNoKey;
    }
    if (scene_open_segment_by_key(m_workareaKey) != kSceneNoKey) {
        scene_set_visibility("text=on");
        scene_close_segment();
    }
}

void CNDCView::SetWorkareaText(int on)
{
    m_workareaTextForced = on;
    if (scene_open_segment_by_key(m_workareaKey) == kSceneNoKey)
        return;
    if (on == 1)
        scene_set_visibility("text=on");
    else if (m_projectDataShown)
        scene_set_visibility("text=off");
    scene_close_segment();
}

void CNDCView::SetMarkerSelect(int on)
{
    // The wish is stored even if the segment, which ShowProjectData creates, cannot be opened yet.
    m_markerSelect = on;
    if (scene_open_segment_by_key(m_modelSegmentKey) == kSceneNoKey)
        return;
    // Set on the "model" segment that holds the include, so it governs picking in this view
    // without changing the model itself.
    scene_set_selectability(on == 1 ? "markers=on" : "markers=off");
    scene_close_segment();
}

void CNDCView::SetLineSelect(int on)
{
    m_lineSelect = on;
    if (scene_open_segment_by_key(m_modelSegmentKey) == kSceneNoKey)
        return;
    scene_set_selectability(on == 1 ? "lines=on" : "lines=off");
    scene_close_segment();
}

// ---- operators and picking -------------------------------------------------------------------

void CNDCView::SetCurrentOperator(HBaseOperator* op)
{
    HBaseOperator* current = GetCurrentOperator();
    // Setting the same operator again must do nothing, or the one in use would land on the retired
    // list and be deleted.
    if (current == op)
        return;
    HBaseView::SetCurrentOperator(op);
    // The old operator is kept for now and not deleted, since this call may come from one of its
    // own handlers. The view owns it from here until DeleteRetiredOperators.
    if (current != nullptr)
        m_retired.emplace_back(current);
}

// Call this when no operator's method is still running, as the objects are destroyed here.
void CNDCView::DeleteRetiredOperators()
{
    m_retired.clear();
}

void CNDCView::NotifyCurrentOperator()
{
    // With the started flag cleared, RedrawNow goes back to the full path with scale bar and
    // labels.
    if (HBaseOperator* op = GetCurrentOperator())
        op->SetOperatorStarted(false);
}

// Translates window mouse bits into the scene library's bits one by one. An input of 0x5 has bits
// 0x1 and 0x4 and gives 0x14; bits not tested here are dropped.
int CNDCView::MapMouseFlags(int windowFlags)
{
    int flags = 0;
    if (windowFlags & 0x1)
        flags |= 0x10;
    if (windowFlags & 0x2)
        flags |= 0x40;
    if (windowFlags & 0x10)
        flags |= 0x20;
    if (windowFlags & 0x4)
        flags |= 0x4;
    if (windowFlags & 0x8)
        flags |= 0x2;
    return flags;
}

namespace {

CLandXmlElement* ownerElement(SceneKey key)
{
    SceneKey owner = scene_show_owner(key);
    intptr_t value = 0;
    if (owner == kSceneNoKey)
        return nullptr;
    if (!scene_show_user_index_by_key(owner, 0, &value)) {
        // A plan-only marker sits one segment below its element's segment.
        if (scene_show_segment_name(owner).ends_with(std::string("/") + kPlanOnlySegment))
            owner = scene_show_owner(owner);
        if (owner == kSceneNoKey || !scene_show_user_index_by_key(owner, 0, &value))
            return nullptr;
    }
    // The segment's user index 0 holds the element's address, so an element must outlive the
    // segment that carries it.
    return reinterpret_cast<CLandXmlElement*>(value);
}

// The point of a collection whose marker is the key, or none.
CLandXmlElement* pointOfMarker(CLandXmlElement* element, SceneKey key)
{
    // Type 7 is what makes the cast to CCgPoints valid, so the check has to stay in front of it.
    if (element != nullptr && element->GetTypeId() == 7)
        return static_cast<CCgPoints*>(element)->FindPointBySegment(key);
    return nullptr;
}

} // namespace

CLandXmlElement* CNDCView::PickElement(HSelectionSet* selection, const POINT* screenPos)
{
    if (selection == nullptr)
        selection = GetSelection();
    const int count = selection != nullptr ? selection->GetSize() : 0;
    if (count == 0)
        return nullptr;
    // A point under the tap is picked before the lines through it (a
    // figure's line runs through its points' markers); other geometry
    // only when no point marker was hit.
    std::vector<CLandXmlElement*> points;
    // Stops at ten points, which also bounds the length of the menu below.
    for (int i = 0; i < count && points.size() < 10; ++i) {
        const SceneKey key = selection->GetAt(i);
        if (scene_show_key_type(key) != "marker")
            continue;
        if (CLandXmlElement* point = pointOfMarker(ownerElement(key), key)) {
            points.push_back(point);
            if (app() != nullptr)
                app()->SetPickedKey(key);
        }
    }
    // Without a screen position there is nowhere to put a menu, and the first point found is taken
    // further down.
    if (points.size() > 1 && screenPos != nullptr) {
        HMENU menu = ::CreatePopupMenu();
        ::AppendMenu(menu, MF_STRING | MF_DISABLED, 0, "Multiple Pts");
        for (size_t i = 0; i < points.size(); ++i) {
            CCgPoint* p = static_cast<CCgPoint*>(points[i]);
            const CString entry = p->GetName() + " : " + p->GetCode();
            ::AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(i + 1), entry);
        }
        // With TPM_RETURNCMD the call answers 0 when the menu is dismissed, which is why entries
        // are numbered from 1. Choosing 2 gives points[1], and dismissing gives no element.
        const int chosen = ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY, screenPos->x, screenPos->y, 0,
            static_cast<HWND>(GetWindowHandle()), nullptr);
        ::DestroyMenu(menu);
        return chosen >= 1 && chosen <= static_cast<int>(points.size()) ? points[chosen - 1] : nullptr;
    }
    if (points.size() >= 1)
        return points.front();
    // No point marker was hit from here on. The first item is taken if it is not a marker; failing
    // that, the loop below takes the first item of any kind that has an owner.
    const SceneKey first = selection->GetAt(0);
    CLandXmlElement* element = ownerElement(first);
    if (element != nullptr && scene_show_key_type(first) != "marker") {
        if (app() != nullptr)
            app()->SetPickedKey(first);
        return element;
    }
    for (int i = 0; i < count; ++i) {
        const SceneKey key = selection->GetAt(i);
        if (CLandXmlElement* e = ownerElement(key)) {
            if (app() != nullptr)
                app()->SetPickedKey(key);
            return e;
        }
    }
    return nullptr;
}

CLandXmlElement* CNDCView::PickElementByKey(SceneKey key)
{
    CLandXmlElement* element = ownerElement(key);
    if (element == nullptr)
        return nullptr;
    // A marker is narrowed down to its point where its owner is a point collection; otherwise the
    // owner itself is the answer.
    if (scene_show_key_type(key) != "marker")
        return element;
    if (CLandXmlElement* point = pointOfMarker(element, key))
        return point;
    return element;
}

void CNDCView::ClearSelection()
{
    if (GetSelection() != nullptr)
        GetSelection()->DeSelectAll();
}

void CNDCView::SelectKey(SceneKey key)
{
    if (GetSelection() != nullptr)
        GetSelection()->Select(key);
}

void CNDCView::SelectFigureNodes(const FigureRecord* figure)
{
    // Clearing comes before the null check, so passing no figure simply deselects.
    ClearSelection();
    if (figure == nullptr)
        return;
    for (const FigureNode* node = figure->first_node; node != nullptr; node = node->next)
        if (node->map_key != 0 && node->map_key != kSceneNoKey)
            SelectKey(node->map_key);
}

SceneKey CNDCView::IncludeInWorkarea(SceneKey key)
{
    if (scene_open_segment_by_key(m_workareaKey) == kSceneNoKey)
        return kSceneNoKey;
    // The include's own key is returned, not the one passed in, so deleting by it takes away the
    // reference and leaves the original segment.
    const SceneKey include = scene_include_segment_by_key(key);
    scene_close_segment();
    return include;
}

void CNDCView::DeleteByKey(SceneKey key)
{
    dp_delete_by_key(key);
}

// ---- windows and the section library -------------------------------------------------------------

SceneKey CNDCView::CreatePreviewWindowSegment(void* window)
{
    if (window == nullptr)
        return kSceneNoKey;
    char name[64];
    std::snprintf(name, sizeof name, "/driver/msw/window0+%d", ++g_previewWindowCount);
    const SceneKey key = scene_open_segment(name);
    if (key == kSceneNoKey)
        return kSceneNoKey;
    char options[96];
    std::snprintf(options, sizeof options, "disable input = all, use window id =0x%p", window);
    scene_set_driver_options(options);
    scene_set_driver_options("no double-buffering, debug=80, disable input");
    scene_set_rendering_options("no lighting interpolation, hsra = software z buffer, technology = sfb");
    scene_set_heuristics("no concave polygons, no hidden surfaces, no backplane culls, no quick moves");
    scene_close_segment();
    // A window that already has its own object (a preview control) paints
    // through it; any other is taken over so that it paints the segment.
    const HWND hwnd = static_cast<HWND>(window);
    std::unique_ptr<CMapPreviewWnd> wrapper;
    if (CWnd::FromHandlePermanent(hwnd) == nullptr)
        wrapper = std::make_unique<CMapPreviewWnd>(this, hwnd);
    // The list owns the wrapper, so dropping an entry also ends the view's hold on that window.
    m_previews.push_back({ key, hwnd, std::move(wrapper) });
    return key;
}

bool CNDCView::PaintPreviewWindow(HWND hwnd)
{
    if (hwnd == nullptr)
        return false;
    // False means the window is not listed or its segment is gone, and the caller then has to
    // paint it some other way.
    for (const PreviewWindow& preview : m_previews)
        if (preview.hwnd == hwnd && scene_show_key_type(preview.key) == "segment") {
            PaintSegment(preview.key, hwnd);
            return true;
        }
    return false;
}

void CNDCView::PaintPreviewWindows()
{
    // A destroyed window takes its segment with it; a deleted segment (its
    // control let go of it) ends the entry.
    std::erase_if(m_previews, [](const PreviewWindow& preview) {
        const bool segment = scene_show_key_type(preview.key) == "segment";
        if (preview.hwnd != nullptr && ::IsWindow(preview.hwnd) && segment)
            return false;
        if (segment)
            scene_delete_by_key(preview.key);
        return true;
    });
    for (const PreviewWindow& preview : m_previews)
        if (::IsWindowVisible(preview.hwnd))
            PaintSegment(preview.key, preview.hwnd);
}

void CNDCView::IncludeSectionLibrary()
{
    // Runs once: a second include would draw the library twice.
    if (m_sectionMode)
        return;
    m_sectionMode = 1;
    if (scene_open_segment_by_key(GetSceneKey()) != kSceneNoKey) {
        scene_include_segment("?include library/section");
        scene_close_segment();
    }
    // The map's target segment and the overlay are switched off so that the section is seen
    // without them.
    for (SceneKey key : { m_targetKey, m_hudKey })
        if (scene_open_segment_by_key(key) != kSceneNoKey) {
            scene_set_visibility("everything=off");
            scene_close_segment();
        }
}
