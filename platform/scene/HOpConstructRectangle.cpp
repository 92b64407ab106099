/*
 * Follows one left-button drag: the press stores the first point, each move redraws the band to
 * the latest point, and the release removes it and fixes the corners. The started flag ties these
 * together, and without a press the later handlers fall back to the base result. Derived operators
 * read the corners after the release handler has run.
 */
#include "platform/scene/HOpConstructRectangle.h"

#include "platform/scene/HBaseView.h"
#include "platform/scene/HEventInfo.h"
#include "platform/scene/HUtility.h"
#include "platform/scene/SceneAttributes.h"
#include "platform/scene/SceneGeometry.h"
#include "platform/scene/SceneSegments.h"

HOpConstructRectangle::HOpConstructRectangle(HBaseView* view, int doRepeat, int doCapture, bool useCentroid)
    : HBaseOperator(view, doRepeat, doCapture)
    , useCentroid_(useCentroid)
{
}

HBaseOperator* HOpConstructRectangle::Clone()
{
    return new HOpConstructRectangle(view_, doRepeat_, doCapture_, useCentroid_);
}

const char* HOpConstructRectangle::GetName()
{
    return "Construct Rectangle";
}

int HOpConstructRectangle::OnLButtonDown(HEventInfo& event)
{
    started_ = true;
    // Cleared at the press, so the previous rectangle isn't reported as taken during a new drag.
    rectangleTaken_ = false;
    firstPoint_ = event.GetMouseWindowPos();
    newPoint_ = firstPoint_;
    return HOperatorOk;
}

int HOpConstructRectangle::OnLButtonDownAndMove(HEventInfo& event)
{
    if (!started_)
        return HBaseOperator::OnLButtonDownAndMove(event);
    newPoint_ = event.GetMouseWindowPos();
    DrawRubberBand();
    if (view_)
        view_->Update();
    return HOperatorOk;
}

int HOpConstructRectangle::OnLButtonUp(HEventInfo& event)
{
    if (!started_)
        return HBaseOperator::OnLButtonUp(event);
    newPoint_ = event.GetMouseWindowPos();
    ClearRubberBand();
    started_ = false;
    corners_[0] = firstPoint_;
    corners_[1] = newPoint_;
    // A difference along one axis is enough: (0, 0) to (0.3, 0) counts as taken though it has no
    // height, while a release at the pressed point doesn't.
    rectangleTaken_ = firstPoint_.x != newPoint_.x || firstPoint_.y != newPoint_.y;
    if (view_)
        view_->Update();
    return HOperatorReady;
}

void HOpConstructRectangle::DrawRubberBand()
{
    if (!view_ || scene_open_segment_by_key(view_->GetWindowspaceKey()) == kSceneNoKey)
        return;
    // The band of the previous move has to go first, or each move would leave another rectangle
    // behind.
    scene_flush_contents(".", "geometry");
    HUtility::InsertRectangle(".", firstPoint_.x, firstPoint_.y, newPoint_.x, newPoint_.y);
    if (useCentroid_)
        scene_insert_marker((firstPoint_.x + newPoint_.x) / 2.0, (firstPoint_.y + newPoint_.y) / 2.0, 0.0);
    scene_close_segment();
}

void HOpConstructRectangle::ClearRubberBand()
{
    if (!view_ || scene_open_segment_by_key(view_->GetWindowspaceKey()) == kSceneNoKey)
        return;
    scene_flush_contents(".", "geometry");
    scene_close_segment();
}
