// The scene kit: a segment tree of geometry with attributes, cameras,
// picking and drawing, in place of a retained-mode 3D graphics library.
// Each header below holds one group of its operations.
#pragma once

#include "platform/scene/SceneAttributes.h"
#include "platform/scene/SceneCamera.h"
#include "platform/scene/SceneGeometry.h"
#include "platform/scene/SceneLights.h"
#include "platform/scene/SceneMetafile.h"
#include "platform/scene/SceneRender.h"
#include "platform/scene/SceneSegments.h"
#include "platform/scene/SceneSelection.h"
#include "platform/scene/SceneShapes.h"
#include "platform/scene/SceneTypes.h"
