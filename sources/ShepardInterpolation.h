#pragma once

#include <vtkShepardMethod.h>

// Shepard's method as the toolkit computes it, with two differences in how it runs: its loops
// run on the sequential backend, which for this filter's many small parallel loops is the
// fastest one, and over points without values (none, or no scalars) the grid is empty rather
// than a grid of values never computed.
class ShepardInterpolation : public vtkShepardMethod {
public:
    static ShepardInterpolation* New();
    vtkTypeMacro(ShepardInterpolation, vtkShepardMethod)

        ShepardInterpolation(const ShepardInterpolation&) = delete;
    ShepardInterpolation& operator=(const ShepardInterpolation&) = delete;

protected:
    ShepardInterpolation() = default;
    ~ShepardInterpolation() override = default;

    int RequestData(vtkInformation* request, vtkInformationVector** inputs,
                    vtkInformationVector* outputs) override;
};
