/*
 * Clips an image grid as vtkClipVolume does, except that a missing grid or one without points
 * gives an empty unstructured grid and success.
 */
#include "VolumeClip.h"

#include <vtkImageData.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkUnstructuredGrid.h>

vtkStandardNewMacro(VolumeClip);

int VolumeClip::RequestData(vtkInformation* request, vtkInformationVector** inputs,
                            vtkInformationVector* outputs) {
    vtkImageData* grid = vtkImageData::GetData(inputs[0], 0);
    if (!grid || grid->GetNumberOfPoints() < 1) {
        // Initialize empties the output, so cells from an earlier run are not shown.
        vtkUnstructuredGrid::GetData(outputs, 0)->Initialize();
        return 1;
    }
    return vtkClipVolume::RequestData(request, inputs, outputs);
}
