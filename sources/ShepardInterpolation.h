#pragma once

#include <vtkShepardMethod.h>

// Shepard's method as the toolkit computes it (inverse squared distance weights, each point felt
// by the grid nodes within the maximum distance), run on every core. The grid's rows of nodes are
// dealt out among the threads; each thread goes through all points in their order and sums into
// its own rows only, so every node sees exactly the additions, in exactly the order, that the
// toolkit's sequential filter makes: the grid is the same to the last bit for any number of
// threads. Over points without values (none, or no scalars) the grid is empty rather than a grid
// of values never computed. A power other than 2 runs the toolkit's own filter, sequentially.
class ShepardInterpolation : public vtkShepardMethod {
public:
    static ShepardInterpolation* New();
    vtkTypeMacro(ShepardInterpolation, vtkShepardMethod)

        ShepardInterpolation(const ShepardInterpolation&) = delete;
    ShepardInterpolation& operator=(const ShepardInterpolation&) = delete;

    // How many threads share the grid; 0, the default, means one per core. Not a parameter of
    // the result, which is the same for any count.
    void setThreads(int threads) { threads_ = threads; }

protected:
    ShepardInterpolation() = default;
    ~ShepardInterpolation() override = default;

    int RequestData(vtkInformation* request, vtkInformationVector** inputs,
                    vtkInformationVector* outputs) override;

private:
    int threads_ = 0;
};
