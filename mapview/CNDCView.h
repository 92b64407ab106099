// The program's one map view: a view of the scene kit on the map model,
// made once by the application for the project view's window.
//
// Under the scene segment it keeps:
//   "model"     includes the model's segment (the project's display tree);
//   "workarea"  temporary tool graphics: "markers" ("0".."13"),
//               "constructionlines", "sketch", "orientation", "target";
//   "hud"       a window-space overlay.
//
// Redraws are guarded: Update draws only while the application is ready
// (CNDCUpdateLock clears that around batches) and only when the update
// mutex is free within 10 ms; a busy redraw is dropped, not queued. After the
// kit has drawn the scene onto the window, the point collections paint their
// labels and the view paints its message line (HUD text) as plain window
// text.
//
// Threads: map segments change only on the user-interface thread. Update
// called from another thread does not draw: it marks a redraw pending and
// wakes the user-interface thread, which performs it.
#pragma once

#include "platform/base/CString.h"
#include "platform/scene/HBaseView.h"
#include "platform/scene/SceneTypes.h"
#include "platform/sync/TimedMutex.h"
#include "platform/win/WinStructs.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CNDCModel;
class CLandXmlElement;
class CCgPoint;
class CNDCCameraView;
class CMapPreviewWnd;
class MapBackBuffer;
class HBaseOperator;
class HSelectionSet;
struct cogo_point_rec;
struct FigureRecord;

// The scale bar's length for d map units (0.35 of the window): the step it
// is a whole number of, its length and the decimals of its label.
struct ScaleBarStep {
    double step = 0.0;
    double length = 0.0;
    int decimals = 0;
};
ScaleBarStep ChooseScaleBarStep(double d);

class CNDCView : public HBaseView {
public:
    CNDCView(CNDCModel* model, const char* alias, const char* driver, const char* instance, void* window,
        void* colormap);
    ~CNDCView() override;

    // Builds the segment tree, registers the drawing callbacks and the
    // colour map, and shows the project data.
    void Init() override;

    // The guarded redraw. Bit 0 of flags also redraws the overlay (scale bar
    // and "hud").
    void Update(int flags);
    // The redraw itself, without the guards.
    void RedrawNow(int flags);
    // Marks the segment (none: the whole tree) for a full redraw, then
    // Update(0).
    void ForceRedraw(SceneKey key = kSceneNoKey);
    // True on the thread the view was made on (the user-interface thread).
    bool IsUiThread() const { return std::this_thread::get_id() == m_uiThread; }
    // Map work from another thread: kept, and the user-interface thread is
    // woken to run it at its message loop's next turn (whichever loop runs
    // there, a modal dialog's included), then to redraw when the work left
    // a redraw waiting. An Update on the user-interface thread before that
    // also runs it (before it draws). On the user-interface thread the work
    // runs at once.
    void Post(std::function<void()> work);
    void RunPosted();
    // True while a redraw asked for from another thread waits.
    bool IsRedrawPending() const { return m_redrawPending.load(); }
    TimedMutex& GetUpdateMutex() { return m_updateMutex; }

    // The message line over the map. Mode 0 also keeps the text as the
    // default; mode 1 with an empty text shows the default; other modes only
    // show the text.
    void SetHudText(const char* text, int mode);
    const CString& GetHudText() const { return m_hudText; }
    const CString& GetDefaultHudText() const { return m_defaultHudText; }
    COLORREF GetHudColor() const { return m_hudColor; }
    void PaintHudText();

    // Mode 1 shows the project model; mode 0 dims it (dim 1) or removes it.
    void ShowProjectData(int mode, int dim);
    int IsProjectDataShown() const { return m_projectDataShown; }
    void SetWorkareaText(int on);
    SceneKey GetModelIncludeKey() const { return m_modelInclude; }

    // Selectability of the model's markers and lines.
    void SetMarkerSelect(int on);
    void SetLineSelect(int on);
    int GetMarkerSelect() const { return m_markerSelect; }
    int GetLineSelect() const { return m_lineSelect; }

    // Installs op (none leaves none). The operator it replaces may be the
    // one whose event handling asked for the change (a pick that opens a
    // tool): it is deleted later, by DeleteRetiredOperators or with the
    // view, never while it may still be running.
    void SetCurrentOperator(HBaseOperator* op);
    // The map operator a tool keeps on the view (not owned); a newly
    // opened project starts without one.
    void SetOperatorPointer(HBaseOperator* op) { m_operatorPointer = op; }
    HBaseOperator* GetOperatorPointer() const { return m_operatorPointer; }
    // Deletes the replaced operators; called before an event is handed to
    // the current operator, when none of them can be running.
    void DeleteRetiredOperators();
    size_t GetRetiredOperatorCount() const { return m_retired.size(); }
    // Tells the current operator that the map changes under it: a running
    // operation is stopped.
    void NotifyCurrentOperator();
    int GetFastRefresh() const { return m_fastRefresh; }
    void SetFastRefresh(int on) { m_fastRefresh = on; }
    int GetSelecting() const { return m_selecting; }
    void SetSelecting(int on) { m_selecting = on; }
    // The mouse mode the project view has switched the map to (0 none,
    // 1 zoom, 2 zoom box, 6 pan, 8 info, 12 orbit); stored only.
    void SetMouseMode(int mode) { m_mouseMode = mode; }
    int GetMouseMode() const { return m_mouseMode; }

    // Window mouse-key flags to the kit's event flags.
    static int MapMouseFlags(int windowFlags);

    // The model element of the picked items (a point of a collection for a
    // marker), or none. With several points under the cursor and a screen
    // position, a popup lets the user choose.
    CLandXmlElement* PickElement(HSelectionSet* selection, const POINT* screenPos);
    CLandXmlElement* PickElementByKey(SceneKey key);
    void ClearSelection();
    void SelectKey(SceneKey key);
    void SelectFigureNodes(const FigureRecord* figure);

    SceneKey IncludeInWorkarea(SceneKey key);
    void DeleteByKey(SceneKey key);
    SceneKey GetWorkareaKey() const { return m_workareaKey; }
    SceneKey GetHudKey() const { return m_hudKey; }
    // Whether the last redraw moved the window's kept picture (a pan) and
    // drew only what came into view.
    bool LastRedrawMovedPicture() const;

    // The 256-entry colour map (index to RGB) on "/" (onRoot 1) or on the
    // open segment.
    void DefineColorMap(int onRoot);
    // The palette's colour of an index (0x00BBGGRR), 0 outside 0..255.
    static COLORREF ColorIndexToRgb(int index);
    // The first index 0..254 of that colour, else -1.
    static int RgbToColorIndex(COLORREF rgb);

    // A driver segment "/driver/msw/window0+%d" for a preview window (the
    // number counting up from 1), input off; none without a window. The view
    // paints what the segment includes into the window, fitted to its
    // client area, whenever the map redraws and whenever the window itself
    // must paint. When the window is gone its segment is deleted.
    SceneKey CreatePreviewWindowSegment(void* window);
    // Paints the preview segment bound to the window; false when the window
    // has no live preview segment.
    bool PaintPreviewWindow(HWND hwnd);
    // Paints every live preview window; drops those whose window is gone.
    void PaintPreviewWindows();
    void IncludeSectionLibrary();

    // ---- camera ----
    // Fits the scene (or the layer extents) with a margin, keeping the line
    // of sight; a scene of no size keeps the camera.
    void FitCamera(HPoint* centre = nullptr) override;
    // 1 free 3D (nothing more); 2 plan from above; 3 below; 4 front; 5 back;
    // 6 right; 7 left; 8 isometric.
    void SetViewDirection(int mode);
    // The standard view direction last set; 1 once the map was turned
    // freely in 3D.
    int GetViewDirection() const { return GetViewMode(); }
    void SetViewMode(int mode) override;
    // 1 while the map shows a section (the section library is included).
    int IsSectionShown() const { return m_sectionMode; }
    void ZoomToEntity(SceneKey key);
    // Local coordinates; a margin factor on each side; stretched when the
    // flag is not 0. The segment defaults to the scene.
    void ZoomToBox(
        double x1, double x2, double y1, double y2, SceneKey segment, double margin, int stretched);
    void ZoomToLine(const cogo_point_rec* first, const cogo_point_rec* second, double margin);
    void ViewFromPoint(
        const cogo_point_rec* first, const cogo_point_rec* second, const cogo_point_rec* eye, double height);
    // Looks from the station, level, at the middle of the vertical grid of
    // that height standing on the line from the occupied to the backsight
    // point: the field 1.1 times the line's length and the height, upright,
    // in perspective. False, the camera unchanged, when a position is
    // missing, the two points coincide or the station is the line's middle.
    bool SetSectionalCamera(const cogo_point_rec* occupied, const cogo_point_rec* backsight,
        const cogo_point_rec* station, double height);
    // Targets the point from straight above; with showMarker a type-0 marker
    // (bitmap 521) with the point's ID marks it. The view is not redrawn.
    void CenterOn(const cogo_point_rec* point, int showMarker);
    void CenterOnCgPoint(const CCgPoint* point, int showMarker);
    // One step is a tenth of the field.
    void PanSteps(int stepsX, int stepsY, SceneKey segment = kSceneNoKey);
    // 1.25 narrower for direction >= 1, else 0.75.
    void ZoomStep(int direction, SceneKey segment = kSceneNoKey);
    // Five degrees a step.
    void OrbitSteps(int stepsX, int stepsY);
    void GetCamera(
        float* px, float* py, float* pz, float* tx, float* ty, float* tz, float* width, float* height) const;
    // A camera that is not finite or makes no view (no field, eye on the
    // target) is not taken: the view is fitted instead.
    void SetCamera(float px, float py, float pz, float tx, float ty, float tz, float width, float height);
    void GetCameraFieldAndTarget(float* width, float* height, float* tx, float* ty, float* tz) const;
    // The saved view's camera, when it has a field and looks from beside
    // its target.
    void ApplySavedCamera(const CNDCCameraView* view);
    // The window's width over its height (1 when unknown).
    double GetWindowAspect() const;

    // ---- orientation ----
    void SetMapOrientation(double angle, const char* text);
    void ApplyMapOrientation();
    double GetMapOrientation() const { return m_mapOrientation; }
    const CString& GetOrientationText() const { return m_orientationText; }

    // ---- navigation display ----
    // The current position; from another thread it is handed to the
    // user-interface thread, the latest position replacing one not yet
    // drawn.
    void UpdateCurrentPosition(double north, double east, double elevation, double speed, double heading);
    // Mode 0 takes new values, mode 1 redraws the stored ones.
    void DrawNavigationArrow(
        int mode, double north, double east, double elevation, double speed, double heading);
    int ClearNavigationArrow();
    void BuildNavigationSegments();
    void ResetNavigationDisplay();
    int IsNavigationArrowShown() const { return m_arrowShown.load(); }
    SceneKey GetTargetKey() const { return m_targetKey; }

    // ---- decorations ----
    void DrawNorthArrow(double angle, const char* text);
    void DrawScaleBar();
    // Half the map's width at the bar, in map units, for the current
    // camera and window (0 when it cannot be measured).
    double ScaleBarSpan();
    void ClearHud();
    // 1 and nothing drawn for two equal points, else the grid's key.
    SceneKey SetVerticalGrid(const cogo_point_rec* first, const cogo_point_rec* second, double halfHeight);
    SceneKey BuildVerticalGrid(const float* p, const float* q, double height);
    const float* GetVerticalGridPlane() const { return m_verticalGridPlane; }

private:
    // The message line's letters, or with erase their cells filled in the
    // current colour.
    void DrawHudText(bool erase);
    HBaseOperator* m_operatorPointer = nullptr;
    // Asks the user-interface thread to run the posted work and the waiting
    // redraw (once per burst).
    void WakeUiThread();
    // What the wake runs there.
    void RunWake();
    // Gives the kit the window's client size.
    void SyncWindowSize();
    // Draws the kit's scene onto the view's window.
    void PaintScene();
    // Draws a window segment's tree onto a window, fitted to its client area.
    static void PaintSegment(SceneKey key, HWND hwnd);
    void PaintLabels();
    void RegisterCallbacks();

    int m_fastRefresh = 0;
    CString m_hudText;
    CString m_defaultHudText;
    COLORREF m_hudColor = 0xFF0000;
    int m_selecting = 0;
    int m_mouseMode = 0;
    int m_projectDataShown = 1;
    int m_workareaTextForced = 0;
    int m_markerSelect = 1;
    int m_lineSelect = 1;
    int m_sectionMode = 0;
    SceneKey m_hudKey = kSceneNoKey;
    // The span the scale bar was last drawn for: a camera moved without a
    // full redraw (Recenter, a zoom to a line) draws it again.
    double m_scaleBarSpan = -1.0;
    std::unique_ptr<MapBackBuffer> m_backBuffer;
    SceneKey m_workareaKey = kSceneNoKey;
    SceneKey m_orientationKey = kSceneNoKey;
    SceneKey m_targetKey = kSceneNoKey;
    SceneKey m_sectionIncludeKey = kSceneNoKey;
    SceneKey m_modelSegmentKey = kSceneNoKey;
    SceneKey m_modelInclude = kSceneNoKey;
    TimedMutex m_updateMutex;
    std::atomic<bool> m_redrawPending { false };
    std::thread::id m_uiThread;
    std::mutex m_postedMutex;
    std::vector<std::function<void()>> m_posted;
    // Set while a wake of the user-interface thread is on its way, so that
    // a burst of posts wakes it once.
    bool m_wakePosted = false;
    DWORD m_uiThreadId = 0;
    // Lives as long as the view: a wake that arrives after the view is gone
    // finds it expired.
    std::shared_ptr<int> m_lifeToken = std::make_shared<int>(0);
    std::vector<std::unique_ptr<HBaseOperator>> m_retired;
    struct PreviewWindow {
        SceneKey key;
        HWND hwnd;
        // Set when the view took the window over (it had no object).
        std::unique_ptr<CMapPreviewWnd> window;
    };
    std::vector<PreviewWindow> m_previews;

    SceneKey m_verticalGridKey = kSceneNoKey;
    float m_verticalGridPoints[2][3] = {};
    SceneKey m_planarGridKey = kSceneNoKey;
    float m_verticalGridPlane[4] = {};
    double m_mapOrientation = 0.0;
    CString m_orientationText;
    struct NavigationState {
        int shown = 0;
        double north = 0.0, east = 0.0, elevation = 0.0, speed = 0.0, heading = 0.0;
    };
    NavigationState m_navigation;
    // Whether the arrow is shown, readable from any thread.
    std::atomic<int> m_arrowShown { 0 };
    // What was last drawn and last handed in (the skip tests).
    NavigationState m_lastDrawn;
    NavigationState m_lastPassed;
    // The latest position handed in from another thread, not yet drawn.
    std::mutex m_positionMutex;
    NavigationState m_pendingPosition;
    bool m_positionPosted = false;
};
