#include "DataSet.h"

#include "ClippedGlyphMapper.h"
#include "DocumentController.h"
#include "GlyphBounds.h"
#include "GlyphCut.h"
#include "InstancedGlyphMapper.h"
#include "Log.h"
#include "LookupTableEditor.h"
#include "OpenPanel.h"
#include "ReadGuard.h"
#include "ShepardInterpolation.h"
#include "SnapshotReader.h"
#include "VolumeClip.h"

#include <vtkClipPolyData.h>
#include <vtkCubeSource.h>
#include <vtkDataArray.h>
#include <vtkDataSetMapper.h>
#include <vtkLookupTable.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkSphereSource.h>
#include <vtkTransformFilter.h>
#include <vtkTrivialProducer.h>

#include <QFile>

namespace {

const QString vtkType = QStringLiteral("vtk");

// Scalars shown through the shared table over the data set's own range. The table's own range
// is left unused, so the mapper sets the table to this range whenever it maps colours.
void colourByScalars(vtkMapper* mapper, vtkLookupTable* table, const double range[2]) {
    mapper->ScalarVisibilityOn();
    mapper->SetLookupTable(table);
    mapper->SetScalarRange(range[0], range[1]);
}

vtkSmartPointer<vtkActor> hiddenActor(vtkMapper* mapper) {
    auto actor = vtkSmartPointer<vtkActor>::New();
    actor->SetMapper(mapper);
    actor->VisibilityOff();
    return actor;
}

} // namespace

DataSet::DataSet() = default;
DataSet::~DataSet() = default;

bool DataSet::init() {
    platform::OpenPanel panel = platform::OpenPanel::openPanel();
    panel.setAllowedFileTypes({vtkType});
    panel.setAllowsMultipleSelection(false);
    panel.runModalForTypes({vtkType});
    const QString filename = panel.filename();
    // A cancelled panel chooses nothing; a data set without its pipeline must not be made.
    if (filename.isNull())
        return false;
    setPath(filename);
    setVisible(false);
    setGlyphVisible(false);
    setGlyphSource(QStringLiteral("Sphere"));
    setZScale(5.0f);
    setGlyphScale(0.2f);
    return true;
}

void DataSet::setPath(const QString& path) {
    if (path.isNull())
        return;
    path_ = path;
    vtkSmartPointer<vtkAlgorithm> source = readFile(path_);
    buildPipeline(source);
    emit pathChanged();
}

vtkSmartPointer<vtkAlgorithm> DataSet::readFile(const QString& path) {
    // The file's bytes are taken once and checked; the reader reads those same bytes, so what the
    // data set holds is what the check accepted, whatever happens to the file meanwhile.
    const FileSnapshot snapshot = ReadGuard::checkedSnapshot(path);
    if (!snapshot.isTaken()) {
        // Nothing of a file that does not read completely and cleanly enters the program.
        auto empty = vtkSmartPointer<vtkTrivialProducer>::New();
        empty->SetOutput(vtkSmartPointer<vtkPolyData>::New());
        empty->Update();
        return empty;
    }
    // The reader is named after the path in the file system's encoding, so any path the panel
    // gives names the file that is read.
    auto reader = vtkSmartPointer<SnapshotReader>::New();
    reader->SetFileName(QFile::encodeName(path).constData());
    reader->read(snapshot);
    return reader;
}

void DataSet::buildPipeline(vtkAlgorithm* source) {
    vtkPolyData* data = vtkPolyData::SafeDownCast(source->GetOutputDataObject(0));
    data->GetBounds(extents);
    data->GetScalarRange(scalarRange);

    LookupTableEditor* editor = LookupTableEditor::instance();
    colorTable_ = editor ? editor->colorTable() : nullptr;

    scale_ = vtkSmartPointer<vtkTransform>::New();
    auto transformFilter = vtkSmartPointer<vtkTransformFilter>::New();
    transformFilter->SetInputConnection(source->GetOutputPort(0));
    transformFilter->SetTransform(scale_);
    transformFilter->Update();
    vtkDataSet* points = transformFilter->GetOutput();

    auto sphere = vtkSmartPointer<vtkSphereSource>::New();
    glyph_ = vtkSmartPointer<vtkGlyph3D>::New();
    glyph_->SetInputConnection(transformFilter->GetOutputPort(0));
    glyph_->SetSourceConnection(0, sphere->GetOutputPort(0));
    glyph_->SetScaleFactor(1.0);
    glyph_->SetColorMode(VTK_COLOR_BY_SCALAR);

    // The unclipped glyphs are drawn as instances of one shape where that gives the filter's
    // picture; otherwise from the filter's output.
    vtkSmartPointer<vtkMapper> glyphMapper;
    if (instancedGlyphsFit(points)) {
        instancedGlyphs_ = vtkSmartPointer<InstancedGlyphMapper>::New();
        instancedGlyphs_->SetInputConnection(transformFilter->GetOutputPort(0));
        instancedGlyphs_->SetSourceConnection(0, sphere->GetOutputPort(0));
        instancedGlyphs_->SetScaleFactor(1.0);
        glyphMapper = instancedGlyphs_;
    } else {
        auto filterMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
        filterMapper->SetInputConnection(glyph_->GetOutputPort(0));
        glyphMapper = filterMapper;
    }
    colourByScalars(glyphMapper, colorTable_, scalarRange);
    glyphActor_ = hiddenActor(glyphMapper);
    cullHiddenGlyphFaces();

    shepard_ = vtkSmartPointer<ShepardInterpolation>::New();
    shepard_->SetInputConnection(transformFilter->GetOutputPort(0));
    shepard_->SetSampleDimensions(30, 38, 6);
    shepard_->SetModelBounds(points->GetBounds());

    auto volumeMapper = vtkSmartPointer<vtkDataSetMapper>::New();
    volumeMapper->SetInputConnection(shepard_->GetOutputPort(0));
    colourByScalars(volumeMapper, colorTable_, scalarRange);
    volumeActor_ = hiddenActor(volumeMapper);

    // The clip planes bound the glyphs as they are now: z scale 1, scale factor 1, spheres.
    planes_ = vtkSmartPointer<vtkPlanes>::New();
    double glyphBounds[6];
    if (GlyphBounds::exact(points)) {
        sphere->Update();
        GlyphBounds::compute(points, sphere->GetOutput(), 1.0, glyphBounds);
    } else {
        glyph_->Update();
        glyph_->GetOutput()->GetBounds(glyphBounds);
    }
    planes_->SetBounds(glyphBounds);

    // The clipped glyphs likewise: where instances fit, mostly instances cut by the planes on
    // the graphics card, else the filter's glyphs cut on the processor. Both draw the faces
    // behind a cut, so the inside of a cut glyph shows, and both light each face of a glyph by
    // its own normals, as the unclipped glyphs are lit.
    vtkSmartPointer<vtkMapper> clippedGlyphMapper;
    if (instancedGlyphs_) {
        clippedInstancedGlyphs_ = vtkSmartPointer<ClippedGlyphMapper>::New();
        clippedInstancedGlyphs_->SetInputConnection(transformFilter->GetOutputPort(0));
        clippedInstancedGlyphs_->SetShapeConnection(sphere->GetOutputPort(0));
        clippedInstancedGlyphs_->SetScaleFactor(1.0);
        clippedInstancedGlyphs_->SetClipFunction(planes_);
        clippedGlyphMapper = clippedInstancedGlyphs_;
    } else {
        glyphClipper_ = vtkSmartPointer<vtkClipPolyData>::New();
        glyphClipper_->SetInputConnection(glyph_->GetOutputPort(0));
        glyphClipper_->SetClipFunction(planes_);
        glyphClipper_->InsideOutOn();
        auto filterMapper = vtkSmartPointer<vtkDataSetMapper>::New();
        filterMapper->SetInputConnection(glyphClipper_->GetOutputPort(0));
        clippedGlyphMapper = filterMapper;
    }
    colourByScalars(clippedGlyphMapper, colorTable_, scalarRange);
    clippedGlyphActor_ = hiddenActor(clippedGlyphMapper);

    auto volumeClipper = vtkSmartPointer<VolumeClip>::New();
    volumeClipper->SetInputConnection(shepard_->GetOutputPort(0));
    volumeClipper->SetClipFunction(planes_);
    volumeClipper->InsideOutOn();
    auto clippedVolumeMapper = vtkSmartPointer<vtkDataSetMapper>::New();
    clippedVolumeMapper->SetInputConnection(volumeClipper->GetOutputPort(0));
    colourByScalars(clippedVolumeMapper, colorTable_, scalarRange);
    clippedVolumeActor_ = hiddenActor(clippedVolumeMapper);
}

bool DataSet::instancedGlyphsFit(vtkDataSet* points) {
    if (!GlyphBounds::exact(points))
        return false;
    // The instances are scaled by the magnitude of the value, the filter's glyphs by the value
    // itself (a negative one turns a glyph inside out): the same only for one component that
    // is nowhere negative.
    vtkDataArray* scalars = points->GetPointData()->GetScalars();
    return !scalars || (scalars->GetNumberOfComponents() == 1 && scalars->GetRange(0)[0] >= 0.0);
}

void DataSet::cullHiddenGlyphFaces() {
    // Closed shapes, seen from outside: their faces turned away are always hidden behind the
    // near ones, unless a negative factor turns every glyph inside out.
    glyphActor_->GetProperty()->SetBackfaceCulling(instancedGlyphs_ && glyphScale_ >= 0.0f);
}

void DataSet::setGlyphSource(const QString& glyphSource) {
    if (glyphSource.isNull())
        return;
    glyphSource_ = glyphSource;
    vtkSmartPointer<vtkPolyDataAlgorithm> source;
    if (glyphSource_ == QLatin1String("Sphere"))
        source = vtkSmartPointer<vtkSphereSource>::New();
    else if (glyphSource_ == QLatin1String("Cube"))
        source = vtkSmartPointer<vtkCubeSource>::New();
    if (source) {
        glyph_->SetSourceConnection(0, source->GetOutputPort(0));
        if (instancedGlyphs_)
            instancedGlyphs_->SetSourceConnection(0, source->GetOutputPort(0));
        if (clippedInstancedGlyphs_)
            clippedInstancedGlyphs_->SetShapeConnection(source->GetOutputPort(0));
        if (glyphClipper_) {
            source->Update();
            GlyphCut::mergeUnlessFacesMeet(glyphClipper_, source->GetOutput());
        }
    }
    platform::requestRedisplay();
    emit glyphSourceChanged();
}

void DataSet::setGlyphScale(float glyphScale) {
    glyphScale_ = glyphScale;
    glyph_->SetScaleFactor(static_cast<double>(glyphScale));
    if (instancedGlyphs_)
        instancedGlyphs_->SetScaleFactor(static_cast<double>(glyphScale));
    if (clippedInstancedGlyphs_)
        clippedInstancedGlyphs_->SetScaleFactor(static_cast<double>(glyphScale));
    cullHiddenGlyphFaces();
    platform::requestRedisplay();
    emit glyphScaleChanged();
}

void DataSet::setZScale(float zScale) {
    zScale_ = zScale;
    scale_->Identity();
    scale_->Scale(1.0, 1.0, static_cast<double>(zScale));
    // The grid is fitted to the stretched points first and interpolated once, over its new
    // bounds (interpolating before the fit gave a grid that the next draw threw away unseen).
    if (vtkAlgorithm* stretch = shepard_->GetInputAlgorithm())
        stretch->Update();
    if (vtkDataSet* points = vtkDataSet::SafeDownCast(shepard_->GetInput(0)))
        shepard_->SetModelBounds(points->GetBounds());
    shepard_->Update();
    platform::requestRedisplay();
    emit zScaleChanged();
}

QString DataSet::description() const {
    const QString text =
        path_ + QString::asprintf(" [%f...%f, %f...%f, %f...%f] [%f...%f]", extents[0], extents[1],
                                  extents[2], extents[3], extents[4], extents[5], scalarRange[0],
                                  scalarRange[1]);
    platform::systemLog(text);
    return text;
}

void DataSet::setVisible(bool visible) {
    visible_ = visible;
    updateGlyphLayer();
    updateVolumeLayer();
    platform::requestRedisplay();
    emit visibleChanged();
}

void DataSet::setGlyphVisible(bool glyphVisible) {
    glyphVisible_ = glyphVisible;
    updateGlyphLayer();
    platform::requestRedisplay();
    emit glyphVisibleChanged();
}

void DataSet::setVolumeVisible(bool volumeVisible) {
    volumeVisible_ = volumeVisible;
    updateVolumeLayer();
    platform::requestRedisplay();
    emit volumeVisibleChanged();
}

void DataSet::setGlyphClip(bool glyphClip) {
    glyphClip_ = glyphClip;
    updateGlyphLayer();
    platform::requestRedisplay();
    emit glyphClipChanged();
}

void DataSet::setVolumeClip(bool volumeClip) {
    volumeClip_ = volumeClip;
    updateVolumeLayer();
    platform::requestRedisplay();
    emit volumeClipChanged();
}

namespace {

void showLayer(bool layerVisible, bool layerClip, vtkActor* clipped, vtkActor* unclipped) {
    const bool showClipped = layerVisible && layerClip;
    const bool showUnclipped = layerVisible && !layerClip;
    if (showClipped)
        clipped->VisibilityOn();
    else
        clipped->VisibilityOff();
    if (showUnclipped)
        unclipped->VisibilityOn();
    else
        unclipped->VisibilityOff();
}

} // namespace

void DataSet::updateGlyphLayer() {
    const bool shown = visible() && glyphVisible();
    showLayer(shown, glyphClip(), clippedGlyphActor(), glyphActor());
}

void DataSet::updateVolumeLayer() {
    const bool shown = visible() && volumeVisible();
    showLayer(shown, volumeClip(), clippedVolumeActor(), volumeActor());
}
