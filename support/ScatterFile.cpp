/*
 * Writes a reproducible cloud of random points, each with one float scalar, as a binary legacy
 * polydata file.
 */
#include "ScatterFile.h"

#include <vtkFloatArray.h>
#include <vtkMinimalStandardRandomSequence.h>
#include <vtkNew.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataWriter.h>

#include <QFile>

namespace scatterfile {

QString writeScatterFile(const QString& path, int count, const std::array<double, 3>& size,
                         const std::array<double, 3>& offset, double low, double high,
                         const std::function<double(int, double)>& value) {
    vtkNew<vtkMinimalStandardRandomSequence> random;
    // Seeding with `count` gives the same points and values every time for the same count.
    random->SetSeed(count);
    vtkNew<vtkPoints> points;
    vtkNew<vtkFloatArray> values;
    values->SetName("value");
    for (int i = 0; i < count; ++i) {
        double r[4];
        // Each point takes four consecutive draws, in the order x, y, z, value. Changing the order
        // or the number of draws changes every file written.
        for (double& draw : r) {
            draw = random->GetValue();
            random->Next();
        }
        points->InsertNextPoint(size[0] * r[0] + offset[0], size[1] * r[1] + offset[1],
                                size[2] * r[2] + offset[2]);
        const double v = low + (high - low) * r[3];
        // The value, with or without `value` applied, is narrowed to float, so doubles from the
        // callback lose precision.
        values->InsertNextValue(static_cast<float>(value ? value(i, v) : v));
    }
    vtkNew<vtkPolyData> data;
    data->SetPoints(points);
    data->GetPointData()->SetScalars(values);
    vtkNew<vtkPolyDataWriter> writer;
    writer->SetInputData(data);
    // Binary legacy output stores the floats big-endian, whatever the machine.
    writer->SetFileTypeToBinary();
    writer->SetFileName(QFile::encodeName(path).constData());
    writer->Write();
    return path;
}

} // namespace scatterfile
