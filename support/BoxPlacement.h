#pragma once

#include <array>

class vtkBoxWidget;

// Puts the clipping box widget's box exactly on `box` (x, y and z minimum and maximum), where a
// drag could leave it, and ends the interaction as a release does, so that its observers take
// the new planes. The widget enlarges the bounds it is placed on by its place factor; this
// places it on bounds that much smaller.
void moveBoxTo(vtkBoxWidget* widget, const std::array<double, 6>& box);
