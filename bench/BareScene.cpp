/*
 * Builds the baseline pipeline once in the constructor and lets the setters retune it in place.
 * The reader's points go through the shared z-scaling transform into two glyph mappers and into
 * the Shepard interpolation, whose grid feeds a plain mapper and a box clip. Because every layer
 * reads the transform, setZScale must re-run it and refit the interpolation bounds. setPlanes
 * keeps the clip box and the six glyph clipping planes in step, with the glyph planes' normals
 * reversed.
 */
#include "BareScene.h"

#include "LookupTableEditor.h"

#include <vtkActor.h>
#include <vtkClipVolume.h>
#include <vtkCubeSource.h>
#include <vtkDataSetMapper.h>
#include <vtkGlyph3DMapper.h>
#include <vtkLookupTable.h>
#include <vtkPlane.h>
#include <vtkPlaneCollection.h>
#include <vtkPlanes.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataReader.h>
#include <vtkProperty.h>
#include <vtkShepardMethod.h>
#include <vtkSmartPointer.h>
#include <vtkSphereSource.h>
#include <vtkTransform.h>
#include <vtkTransformFilter.h>

#include <QFile>

BareScene::BareScene(const QString& path) {
    reader->SetFileName(QFile::encodeName(path).constData());
    reader->Update();
    double range[2];
    // The scalar range is taken once, from the file as read; stretching z leaves the scalars as
    // they are, so every mapper keeps this range.
    reader->GetOutput()->GetScalarRange(range);
    transform->SetInputConnection(reader->GetOutputPort());
    transform->SetTransform(scale);
    vtkLookupTable* table = LookupTableEditor::instance()->colorTable();
    // Both glyph layers read the stretched points and size each instance by its scalar's magnitude
    // times the factor setGlyphScale sets.
    for (vtkGlyph3DMapper* mapper : {glyphs.Get(), clippedGlyphs.Get()}) {
        mapper->SetInputConnection(transform->GetOutputPort());
        mapper->SetScaleArray(vtkDataSetAttributes::SCALARS);
        mapper->SetScaleModeToScaleByMagnitude();
    }
    // Called only once both glyph mappers have their input, so the defaults (sphere, 0.2) reach
    // both layers.
    setShape(false);
    setGlyphScale(0.2);
    glyphActor->SetMapper(glyphs);
    glyphActor->GetProperty()->BackfaceCullingOn();
    // Six placeholder planes, one per box face, whose origins and normals setPlanes overwrites in
    // place by index 0 to 5.
    for (int k = 0; k < 6; ++k)
        glyphPlanes->AddItem(vtkNew<vtkPlane>());
    clippedGlyphs->SetClippingPlanes(glyphPlanes);
    clippedGlyphActor->SetMapper(clippedGlyphs);

    shepard->SetInputConnection(transform->GetOutputPort());
    shepard->SetSampleDimensions(30, 38, 6);
    volume->SetInputConnection(shepard->GetOutputPort());
    volumeActor->SetMapper(volume);
    // A unit box until setPlanes or setBox gives the real one.
    box->SetBounds(0, 1, 0, 1, 0, 1);
    volumeClip->SetInputConnection(shepard->GetOutputPort());
    volumeClip->SetClipFunction(box);
    // Keeps the grid cells where the box's function is negative, which is inside planes whose
    // normals point outwards.
    volumeClip->InsideOutOn();
    clippedVolume->SetInputConnection(volumeClip->GetOutputPort());
    clippedVolumeActor->SetMapper(clippedVolume);

    for (vtkMapper* mapper :
         {static_cast<vtkMapper*>(glyphs.Get()), static_cast<vtkMapper*>(clippedGlyphs.Get()),
          static_cast<vtkMapper*>(volume.Get()), static_cast<vtkMapper*>(clippedVolume.Get())}) {
        mapper->SetLookupTable(table);
        mapper->SetScalarRange(range);
    }
    // Every layer starts hidden; a caller shows the one it draws.
    for (vtkActor* actor : actors())
        actor->VisibilityOff();
    // Last, because it runs the transform and the interpolation, which need every input connection
    // above in place.
    setZScale(5);
}

BareScene::~BareScene() = default;

std::array<vtkActor*, 4> BareScene::actors() const {
    return {glyphActor.Get(), clippedGlyphActor.Get(), volumeActor.Get(), clippedVolumeActor.Get()};
}

void BareScene::setShape(bool cube) {
    vtkSmartPointer<vtkPolyDataAlgorithm> shape;
    if (cube)
        shape = vtkSmartPointer<vtkCubeSource>::New();
    else
        shape = vtkSmartPointer<vtkSphereSource>::New();
    glyphs->SetSourceConnection(shape->GetOutputPort());
    clippedGlyphs->SetSourceConnection(shape->GetOutputPort());
}

void BareScene::setGlyphScale(double factor) {
    glyphs->SetScaleFactor(factor);
    clippedGlyphs->SetScaleFactor(factor);
}

void BareScene::setZScale(double z) {
    scale->Identity();
    scale->Scale(1, 1, z);
    // The transform must run before the next line reads its output's bounds.
    transform->Update();
    // The grid spans the stretched points: with z at 5, data 2 deep in z gets a grid 10 deep.
    shepard->SetModelBounds(transform->GetOutput()->GetBounds());
    shepard->Update();
}

void BareScene::setPlanes(vtkPlanes* planes) {
    // The box is moved in place, so the clip keeps its clip function; Modified makes it run again.
    box->GetPoints()->DeepCopy(planes->GetPoints());
    box->GetNormals()->DeepCopy(planes->GetNormals());
    box->Modified();
    for (int k = 0; k < 6; ++k) {
        double origin[3], normal[3];
        planes->GetPoints()->GetPoint(k, origin);
        planes->GetNormals()->GetTuple(k, normal);
        glyphPlanes->GetItem(k)->SetOrigin(origin);
        // A mapper's clipping plane keeps the side its normal points to, so the outward normals
        // are turned round to keep the inside.
        glyphPlanes->GetItem(k)->SetNormal(-normal[0], -normal[1], -normal[2]);
    }
}

void BareScene::setBox(const std::array<double, 6>& bounds) {
    vtkNew<vtkPlanes> planes;
    // Turns the bounds (xmin, xmax, ymin, ymax, zmin, zmax) into six planes with outward normals,
    // which setPlanes reads as points and normals 0 to 5.
    planes->SetBounds(bounds.data());
    setPlanes(planes);
}
