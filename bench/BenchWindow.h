#pragma once

#include "DocumentController.h"

#include <QString>

#include <memory>

class BasicVTKView;
class DataSet;
class MyDocument;

// A document window of the program for the benchmarks: a new document with the blue-red glyph
// table, its left view, and data sets added as the Add button adds them.
struct BenchWindow {
    std::unique_ptr<platform::DocumentController> controller;
    MyDocument* document = nullptr;
    BasicVTKView* view = nullptr;

    BenchWindow();

    // Adds the file through the Add button's path and shows its glyphs.
    DataSet* add(const QString& path);

    // Waits until the view's render window has finished drawing.
    void finish() const;

    // Resizes the window until its view is `width` × `height` and has been drawn once, and says
    // so on standard error.
    void showViewAt(int width, int height);

    // Removes every data set, as the Remove button does.
    void removeAll();
};
