#pragma once

#include "DocumentController.h"

#include <QString>

#include <memory>

class BasicVTKView;
class DataSet;
class MyDocument;

// One object of `T` for all the runs of a benchmark program, made at its first use. `instance`
// holds it, so that the program can let it go before the application ends.
template <class T> struct SharedForAllRuns {
    static std::unique_ptr<T>& instance() {
        static std::unique_ptr<T> one;
        return one;
    }

    static T& shared() {
        std::unique_ptr<T>& one = instance();
        if (!one)
            one = std::make_unique<T>();
        return *one;
    }
};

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
