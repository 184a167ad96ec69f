#pragma once

#include <vtkClipVolume.h>

// vtkClipVolume, except that a grid without points (an interpolation over points without
// values) gives an empty output quietly instead of an error about its dimension.
class VolumeClip : public vtkClipVolume {
public:
    static VolumeClip* New();
    vtkTypeMacro(VolumeClip, vtkClipVolume)

        VolumeClip(const VolumeClip&) = delete;
    VolumeClip& operator=(const VolumeClip&) = delete;

protected:
    VolumeClip() = default;
    ~VolumeClip() override = default;

    int RequestData(vtkInformation* request, vtkInformationVector** inputs,
                    vtkInformationVector* outputs) override;
};
