#pragma once

#include "ClippedGlyphMapper.h"
#include "InstancedGlyphMapper.h"

#include <QObject>
#include <QString>

#include <vtkActor.h>
#include <vtkClipPolyData.h>
#include <vtkGlyph3D.h>
#include <vtkPlanes.h>
#include <vtkShepardMethod.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>

class vtkDataSet;
class vtkLookupTable;

// One loaded .vtk file of scattered points with scalar values, and the toolkit pipeline that
// shows it in two layers: glyphs (a sphere or cube per point, sized by value times the glyph
// scale) and a volume interpolated onto a 30 × 38 × 6 grid. Each layer has an unclipped actor
// and one clipped by the data set's six planes. z is stretched by the z scale before glyphing
// and interpolation. Every mapper colours through the shared colour table over the data set's
// own scalar range.
class DataSet : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool glyphVisible READ glyphVisible WRITE setGlyphVisible NOTIFY glyphVisibleChanged)
    Q_PROPERTY(
        bool volumeVisible READ volumeVisible WRITE setVolumeVisible NOTIFY volumeVisibleChanged)
    Q_PROPERTY(bool glyphClip READ glyphClip WRITE setGlyphClip NOTIFY glyphClipChanged)
    Q_PROPERTY(bool volumeClip READ volumeClip WRITE setVolumeClip NOTIFY volumeClipChanged)
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(QString glyphSource READ glyphSource WRITE setGlyphSource NOTIFY glyphSourceChanged)
    Q_PROPERTY(float glyphScale READ glyphScale WRITE setGlyphScale NOTIFY glyphScaleChanged)
    Q_PROPERTY(float zScale READ zScale WRITE setZScale NOTIFY zScaleChanged)
    Q_PROPERTY(QString description READ description)

public:
    // An empty data set: flags off, no path, no toolkit objects. `init` makes it usable.
    DataSet();
    ~DataSet() override;

    // Asks the user for one .vtk file, loads it and sets the defaults: hidden, sphere glyphs,
    // z scale 5, glyph scale 0.2. Returns false, having built nothing, when the user cancels.
    bool init();

    // Reads the file and builds the whole pipeline with its four actors, all hidden. A null
    // path changes nothing.
    void setPath(const QString& path);
    QString path() const { return path_; }

    // "Sphere" or "Cube" connects a new glyph shape; any other text is kept and changes no
    // shape. A null string changes nothing.
    void setGlyphSource(const QString& glyphSource);
    QString glyphSource() const { return glyphSource_; }
    void setGlyphScale(float glyphScale);
    float glyphScale() const { return glyphScale_; }
    void setZScale(float zScale);
    float zScale() const { return zScale_; }

    // The path, the bounds as read and the scalar range; every request writes it to the log.
    QString description() const;

    // The layer flags. Each setter re-derives the layers its flag governs and asks for a
    // redisplay, also when the flag keeps its value.
    bool visible() const { return visible_; }
    void setVisible(bool visible);
    bool glyphVisible() const { return glyphVisible_; }
    void setGlyphVisible(bool glyphVisible);
    bool volumeVisible() const { return volumeVisible_; }
    void setVolumeVisible(bool volumeVisible);
    bool glyphClip() const { return glyphClip_; }
    void setGlyphClip(bool glyphClip);
    bool volumeClip() const { return volumeClip_; }
    void setVolumeClip(bool volumeClip);

    // Shows the one actor of a layer that the flags select, or neither: the clipped actor when
    // `visible`, the layer's visible flag and its clip flag are on, the unclipped one when the
    // clip flag is off, neither otherwise. The clipped actor is switched first.
    void updateGlyphLayer();
    void updateVolumeLayer();

    // The toolkit objects, null until the path is set.
    vtkActor* glyphActor() const { return glyphActor_; }
    vtkActor* volumeActor() const { return volumeActor_; }
    vtkActor* clippedGlyphActor() const { return clippedGlyphActor_; }
    vtkActor* clippedVolumeActor() const { return clippedVolumeActor_; }
    // What both clipped layers keep the inside of; the clipping box rewrites it.
    vtkPlanes* planes() const { return planes_; }
    // The shared colour table; the data set holds no reference to it.
    vtkLookupTable* colorTable() const { return colorTable_; }
    vtkTransform* scale() const { return scale_; }
    vtkGlyph3D* glyph() const { return glyph_; }
    vtkShepardMethod* shepard() const { return shepard_; }

signals:
    void visibleChanged();
    void glyphVisibleChanged();
    void volumeVisibleChanged();
    void glyphClipChanged();
    void volumeClipChanged();
    void pathChanged();
    void glyphSourceChanged();
    void glyphScaleChanged();
    void zScaleChanged();

private:
    // The head of the pipeline for the file at `path`.
    static vtkSmartPointer<vtkAlgorithm> readFile(const QString& path);
    // The transform, both layers and their clipped copies, fed by `source`, all actors hidden.
    void buildPipeline(vtkAlgorithm* source);
    // Whether instances of one shape draw these points as the glyph filter would.
    static bool instancedGlyphsFit(vtkDataSet* points);
    void cullHiddenGlyphFaces();

    bool visible_ = false;
    bool glyphVisible_ = false;
    bool volumeVisible_ = false;
    bool glyphClip_ = false;
    bool volumeClip_ = false;
    QString path_;
    QString glyphSource_;
    float glyphScale_ = 0.0f;
    float zScale_ = 0.0f;
    vtkLookupTable* colorTable_ = nullptr;
    vtkSmartPointer<vtkTransform> scale_;
    vtkSmartPointer<vtkGlyph3D> glyph_;
    vtkSmartPointer<vtkShepardMethod> shepard_;
    vtkSmartPointer<vtkActor> glyphActor_;
    // The unclipped glyph layer's mapper when it draws instances; null when it draws the
    // filter's output.
    vtkSmartPointer<InstancedGlyphMapper> instancedGlyphs_;
    // The clipped glyph layer's mapper when it draws instances cut on the graphics card (and only
    // the glyphs where the box's faces meet cut on the processor); null when it draws the
    // filter's output cut by the clip filter.
    vtkSmartPointer<ClippedGlyphMapper> clippedInstancedGlyphs_;
    // Otherwise the clip filter that cuts the filter's glyphs.
    vtkSmartPointer<vtkClipPolyData> glyphClipper_;
    vtkSmartPointer<vtkActor> volumeActor_;
    vtkSmartPointer<vtkPlanes> planes_;
    vtkSmartPointer<vtkActor> clippedGlyphActor_;
    vtkSmartPointer<vtkActor> clippedVolumeActor_;
    double extents[6] = {0, 0, 0, 0, 0, 0};
    double scalarRange[2] = {0, 0};
};
