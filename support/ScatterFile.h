#pragma once

#include <QString>

#include <array>
#include <functional>

namespace scatterfile {

// Writes `count` scattered points as a binary legacy .vtk file at `path` and returns the path.
// The points come from a random sequence seeded with `count`, four draws a point: the three
// coordinates, each put at `size * r + offset` on its axis, then the value, put at
// `low + (high - low) * r` and passed through `value` with the point's index when one is given.
// The values are the point scalars, named "value".
QString writeScatterFile(const QString& path, int count, const std::array<double, 3>& size,
                         const std::array<double, 3>& offset, double low, double high,
                         const std::function<double(int, double)>& value = nullptr);

} // namespace scatterfile
