#pragma once

#include <QObject>

// One loaded .vtk file with its pipelines and actors.
class DataSet : public QObject {
    Q_OBJECT
public:
    DataSet() = default;
};
