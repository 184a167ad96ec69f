#include "ShepardInterpolation.h"

#include <vtkDataSet.h>
#include <vtkImageData.h>
#include <vtkInformation.h>
#include <vtkInformationVector.h>
#include <vtkObjectFactory.h>
#include <vtkPointData.h>
#include <vtkSMPTools.h>

#include <string>

vtkStandardNewMacro(ShepardInterpolation);

int ShepardInterpolation::RequestData(vtkInformation* request, vtkInformationVector** inputs,
                                      vtkInformationVector* outputs) {
    int result = 0;
    vtkSMPTools::LocalScope(vtkSMPTools::Config{std::string("Sequential")}, [&] {
        result = vtkShepardMethod::RequestData(request, inputs, outputs);
    });
    // The toolkit has reported the missing points or scalars; its grid holds no values.
    vtkDataSet* input = vtkDataSet::GetData(inputs[0], 0);
    if (!input || input->GetNumberOfPoints() < 1 || !input->GetPointData()->GetScalars())
        vtkImageData::GetData(outputs, 0)->Initialize();
    return result;
}
