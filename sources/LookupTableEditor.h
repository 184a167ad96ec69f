#pragma once

#include "Color.h"
#include "ColorGradient.h"

#include <QWidget>

#include <memory>
#include <vector>

class vtkLookupTable;

// The colour map editor: keeps a list of colour stops and turns it into the one colour table
// that the whole application colours its data through.
class LookupTableEditor : public QWidget {
    Q_OBJECT
public:
    // A colour stop: 0 is the editor's left edge, 1 its right edge; never clamped.
    struct ColorStop {
        float position;
        platform::Color color;
    };

    explicit LookupTableEditor(QWidget* parent = nullptr);
    ~LookupTableEditor() override;

    // The editor created last among those still alive, or null.
    static LookupTableEditor* instance();

    // The shared colour table; built from this editor's stops when none exists yet.
    vtkLookupTable* colorTable();

    // Creates the shared table on first use and rewrites its 256 entries from the stops.
    void rebuildTable();

    // The stops in list order, and the selected stop (null when none is selected).
    const std::vector<std::unique_ptr<ColorStop>>& colors() const { return colors_; }
    const ColorStop* hitPoint() const { return hitPoint_; }

    // True when the first stop stands strictly before the second.
    static bool compareColors(const ColorStop& a, const ColorStop& b);

public slots:
    // Replaces the stops with the blue-to-red preset.
    void loadBlueRed();

private:
    std::vector<std::unique_ptr<ColorStop>> colors_;
    ColorStop* hitPoint_ = nullptr;
    platform::ColorGradient gradient;
};
