/*
 * Places the box widget from each axis's centre and half-width of the wanted box.
 */
#include "BoxPlacement.h"

#include <vtkBoxWidget.h>
#include <vtkCommand.h>

void moveBoxTo(vtkBoxWidget* widget, const std::array<double, 6>& box) {
    const double factor = widget->GetPlaceFactor();
    double bounds[6];
    for (int axis = 0; axis < 3; ++axis) {
        const double centre = (box[2 * axis] + box[2 * axis + 1]) / 2;
        // Dividing by the place factor undoes the widget's enlargement: for 0 to 10 with factor 2,
        // half is 2.5, so the bounds are 2.5 to 7.5, which the widget grows back to 0 to 10.
        const double half = (box[2 * axis + 1] - box[2 * axis]) / 2 / factor;
        bounds[2 * axis] = centre - half;
        bounds[2 * axis + 1] = centre + half;
    }
    widget->PlaceWidget(bounds);
    widget->InvokeEvent(vtkCommand::EndInteractionEvent);
}
