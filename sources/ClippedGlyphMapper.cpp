/*
 * Draws clipped glyphs through three part mappers: instances of the shape, the opened instances
 * drawn again with front faces culled, and glyphs built and cut on the processor. Render first
 * calls update, which sorts every input point with GlyphCut when the points, shape, factor or
 * planes changed and recopies only the parts whose point lists changed. It then calls
 * followClipFunction, which moves the shared clipping planes onto the clip function's planes.
 * GetBounds also runs update, so the bounds come from the same sorting. Before each part draws, it
 * is given this mapper's colouring settings.
 */
#include "ClippedGlyphMapper.h"

#include "GlyphCut.h"

#include <vtk_glew.h>

#include <vtkAlgorithmOutput.h>
#include <vtkDataArray.h>
#include <vtkDataSet.h>
#include <vtkMath.h>
#include <vtkObjectFactory.h>
#include <vtkOpenGLRenderWindow.h>
#include <vtkOpenGLState.h>
#include <vtkPlane.h>
#include <vtkPointData.h>
#include <vtkPointSet.h>
#include <vtkPoints.h>
#include <vtkRenderer.h>

#include <algorithm>
#include <vector>

vtkStandardNewMacro(ClippedGlyphMapper);

ClippedGlyphMapper::ClippedGlyphMapper() {
    // Both instance mappers hold the one plane collection, so moving its planes in place clips
    // both of them.
    instances->SetInputData(instancedPoints);
    instances->SetClippingPlanes(clippingPlanes);
    openedInstances->SetInputData(openedPoints);
    openedInstances->SetClippingPlanes(clippingPlanes);

    cutGlyphs->SetInputData(cutPoints);
    cutGlyphs->SetScaleFactor(scaleFactor);
    cutGlyphs->SetColorMode(VTK_COLOR_BY_SCALAR);
    cut->SetInputConnection(cutGlyphs->GetOutputPort(0));
    cut->InsideOutOn();
    cutMapper->SetInputConnection(cut->GetOutputPort(0));
}

void ClippedGlyphMapper::SetClipFunction(vtkPlanes* planes) {
    // New planes reset followedTime, so the next render copies them even if their time equals the
    // one last followed.
    if (clipFunction == planes)
        return;
    clipFunction = planes;
    cut->SetClipFunction(planes);
    followedTime = 0;
    Modified();
}

void ClippedGlyphMapper::SetShapeConnection(vtkAlgorithmOutput* shape) {
    instances->SetSourceConnection(0, shape);
    openedInstances->SetSourceConnection(0, shape);
    cutGlyphs->SetSourceConnection(0, shape);
    Modified();
}

void ClippedGlyphMapper::SetScaleFactor(double factor) {
    if (factor == scaleFactor)
        return;
    scaleFactor = factor;
    instances->SetScaleFactor(factor);
    openedInstances->SetScaleFactor(factor);
    cutGlyphs->SetScaleFactor(factor);
    Modified();
}

// Edits made to the planes' point or normal arrays do not raise the planes' own time, so the
// latest of the three times counts; with no planes the time is 0.
vtkMTimeType ClippedGlyphMapper::planesTime() const {
    if (!clipFunction)
        return 0;
    vtkMTimeType time = clipFunction->GetMTime();
    if (vtkPoints* points = clipFunction->GetPoints())
        time = std::max(time, points->GetMTime());
    if (vtkDataArray* normals = clipFunction->GetNormals())
        time = std::max(time, normals->GetMTime());
    return time;
}

namespace {

// The points and point data of `points` at `ids`, in that order.
void copyPoints(vtkDataSet* points, const std::vector<vtkIdType>& ids, vtkPolyData* part) {
    vtkNew<vtkPoints> partPoints;
    if (auto* set = vtkPointSet::SafeDownCast(points); set && set->GetPoints())
        partPoints->SetDataType(set->GetPoints()->GetDataType());
    const auto count = static_cast<vtkIdType>(ids.size());
    partPoints->SetNumberOfPoints(count);
    vtkNew<vtkPointData> partData;
    partData->CopyAllocate(points->GetPointData(), count);
    for (vtkIdType k = 0; k < count; ++k) {
        const vtkIdType id = ids[static_cast<size_t>(k)];
        partPoints->SetPoint(k, points->GetPoint(id));
        partData->CopyData(points->GetPointData(), id, k);
    }
    // Clearing the part first leaves no earlier points or arrays beside the new ones.
    part->Initialize();
    part->SetPoints(partPoints);
    part->GetPointData()->ShallowCopy(partData);
    part->Modified();
}

} // namespace

void ClippedGlyphMapper::update() {
    vtkDataSet* points = nullptr;
    if (GetNumberOfInputConnections(0) > 0) {
        // The input and the shape are brought up to date before their times are read, so a pending
        // change shows in the comparison below.
        GetInputAlgorithm(0, 0)->Update(GetInputConnection(0, 0)->GetIndex());
        points = vtkDataSet::SafeDownCast(GetInputDataObject(0, 0));
    }
    vtkPolyData* shape = nullptr;
    if (instances->GetNumberOfInputConnections(1) > 0) {
        instances->GetInputAlgorithm(1, 0)->Update(instances->GetInputConnection(1, 0)->GetIndex());
        shape = instances->GetSource(0);
    }
    // Without points, shape or planes, nothing is drawn and the bounds are uninitialised; both
    // times are reset so that the next complete setup sorts the glyphs again.
    if (!points || !shape || !clipFunction) {
        vtkMath::UninitializeBounds(Bounds);
        instancedPoints->Initialize();
        openedPoints->Initialize();
        cutPoints->Initialize();
        instancedIds.clear();
        openedIds.clear();
        cutIds.clear();
        inputTime = 0;
        updateTime = 0;
        return;
    }
    // The colour table is no part of the glyphs' shapes and places.
    const vtkMTimeType glyphsTime =
        std::max({vtkObject::GetMTime(), points->GetMTime(), shape->GetMTime()});
    const vtkMTimeType time = std::max(glyphsTime, planesTime());
    // When nothing has changed since the last sorting, the parts and the bounds stand as they are.
    if (time == updateTime)
        return;
    updateTime = time;

    GlyphCut::mergeUnlessFacesMeet(cut, shape);
    GlyphCut glyphCut(shape, clipFunction);
    GlyphCut::Extent kept;
    // The glyphs outside are drawn as instances too, wholly cut away by the clipping planes: so
    // the instances stay the same, and are not built again, while the box moves.
    std::vector<vtkIdType> instanced, opened, onProcessor;
    vtkDataArray* scalars = points->GetPointData()->GetScalars();
    const vtkIdType count = points->GetNumberOfPoints();
    instanced.reserve(static_cast<size_t>(count));
    for (vtkIdType i = 0; i < count; ++i) {
        // The scale is the first scalar component times the factor, or the factor alone without
        // scalars: a scalar of 2 with a factor of 0.2 gives 0.4.
        double scale = (scalars ? scalars->GetComponent(i, 0) : 1.0) * scaleFactor;
        if (scale == 0.0)
            scale = 1.0e-10; // as the glyph filter does
        GlyphCut::Vec at;
        points->GetPoint(i, at.data());
        const GlyphCut::Kind kind = glyphCut.classify(at, scale);
        (kind == GlyphCut::Kind::Several ? onProcessor : instanced).push_back(i);
        if (kind == GlyphCut::Kind::OnePlane)
            opened.push_back(i);
        if (kind != GlyphCut::Kind::Outside)
            glyphCut.addKept(at, scale, kind, kept);
    }
    kept.write(Bounds);

    // Each part is copied, and so built again, only when its glyphs are others: a box move
    // that keeps the same glyphs on the processor only cuts them again (the clip filter follows
    // its planes by itself).
    const bool sameGlyphs = glyphsTime == inputTime;
    if (!sameGlyphs || instanced != instancedIds) {
        copyPoints(points, instanced, instancedPoints);
        instancedIds.swap(instanced);
    }
    if (!sameGlyphs || opened != openedIds) {
        copyPoints(points, opened, openedPoints);
        openedIds.swap(opened);
    }
    if (!sameGlyphs || onProcessor != cutIds) {
        copyPoints(points, onProcessor, cutPoints);
        cutIds.swap(onProcessor);
    }
    inputTime = glyphsTime;
}

void ClippedGlyphMapper::followClipFunction() {
    const vtkMTimeType time = planesTime();
    // A followedTime of 0 means the planes were never followed or were just replaced, so they are
    // always copied then.
    if (time == followedTime && followedTime != 0)
        return;
    followedTime = time;
    // Planes without points or normals give no clipping planes; only the first six are used.
    const int count = clipFunction && clipFunction->GetPoints() && clipFunction->GetNormals()
                          ? std::min(clipFunction->GetNumberOfPlanes(), 6)
                          : 0;
    if (clippingPlanes->GetNumberOfItems() != count) {
        // Only when the number of planes changes, at most once in the usual life.
        clippingPlanes->RemoveAllItems();
        for (int k = 0; k < count; ++k)
            clippingPlanes->AddItem(vtkNew<vtkPlane>());
    }
    for (int k = 0; k < count; ++k) {
        double origin[3], normal[3];
        clipFunction->GetPoints()->GetPoint(k, origin);
        clipFunction->GetNormals()->GetTuple(k, normal);
        // A clipping plane keeps the side its normal points to.
        vtkPlane* plane = clippingPlanes->GetItem(k);
        plane->SetOrigin(origin);
        // Negating the normal keeps the side opposite to the clip function's normal, the side that
        // the inside-out clip filter keeps.
        plane->SetNormal(-normal[0], -normal[1], -normal[2]);
    }
}

// Copying the settings at every render makes colouring changes made on this mapper reach the
// parts.
void ClippedGlyphMapper::shareColouring(vtkMapper* part) {
    part->SetScalarVisibility(GetScalarVisibility());
    part->SetLookupTable(GetLookupTable());
    part->SetScalarRange(GetScalarRange());
    part->SetUseLookupTableScalarRange(GetUseLookupTableScalarRange());
    part->SetColorMode(GetColorMode());
    part->SetScalarMode(GetScalarMode());
    part->SetInterpolateScalarsBeforeMapping(GetInterpolateScalarsBeforeMapping());
}

void ClippedGlyphMapper::Render(vtkRenderer* renderer, vtkActor* actor) {
    update();
    followClipFunction();
    if (instancedPoints->GetNumberOfPoints() > 0)
        renderInstances(renderer, actor);
    if (cutPoints->GetNumberOfPoints() > 0) {
        shareColouring(cutMapper);
        cutMapper->Render(renderer, actor);
    }
}

void ClippedGlyphMapper::renderInstances(vtkRenderer* renderer, vtkActor* actor) {
    shareColouring(instances);
    auto* window = vtkOpenGLRenderWindow::SafeDownCast(renderer->GetRenderWindow());
    // A negative factor turns every glyph inside out: the unclipped glyphs cull no face then.
    if (!window || scaleFactor < 0.0) {
        instances->Render(renderer, actor);
        return;
    }
    vtkOpenGLState* state = window->GetState();
    // The scoped object restores only whether culling is enabled; the cull mode is set back to
    // back faces by hand at the end.
    vtkOpenGLState::ScopedglEnableDisable culling(state, GL_CULL_FACE);
    state->vtkglEnable(GL_CULL_FACE);
    state->vtkglCullFace(GL_BACK);
    instances->Render(renderer, actor);
    if (openedPoints->GetNumberOfPoints() > 0) {
        // Where a face turned away meets one turned to the eye, at equal depth, the latter stays.
        vtkOpenGLState::ScopedglDepthFunc depth(state);
        state->vtkglDepthFunc(GL_LESS);
        // This second pass draws only the back faces of the opened glyphs, which is their inside.
        state->vtkglCullFace(GL_FRONT);
        shareColouring(openedInstances);
        openedInstances->Render(renderer, actor);
    }
    state->vtkglCullFace(GL_BACK);
}

// The bounds are sorted afresh here as well, so they are right even before the first render.
double* ClippedGlyphMapper::GetBounds() {
    update();
    return Bounds;
}

// Each part mapper holds its own graphics resources, so each one releases them before the base
// class does.
void ClippedGlyphMapper::ReleaseGraphicsResources(vtkWindow* window) {
    instances->ReleaseGraphicsResources(window);
    openedInstances->ReleaseGraphicsResources(window);
    cutMapper->ReleaseGraphicsResources(window);
    Superclass::ReleaseGraphicsResources(window);
}
