#pragma once

#include "Color.h"
#include "ColorGradient.h"

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <vector>

class vtkLookupTable;

namespace platform {
class ColorPanel;
class MouseTracking;
} // namespace platform

// The colour map editor: keeps a list of colour stops, draws them over a checkerboard with the
// gradient they make, edits them with the mouse and the colour panel, and turns them into the
// one colour table that the whole application colours its data through.
//
// The editor works in its own coordinates: origin at the bottom-left corner, y upwards.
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
    // The colour panel's action: gives the selected stop the panel's colour.
    void changedColorForPoint(platform::ColorPanel* sender);
    // The colour action of the application; only logs.
    void changeColor(QObject* sender);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend struct LookupTableEditorAccess; // lets tests set up stops directly

    void drawRect(const QRectF& dirtyRect);
    QPointF viewPoint(const QPointF& widgetPoint) const;
    QRectF widgetRect(const QRectF& viewRect) const;
    ColorStop* hitTest(const QPointF& point) const;
    void setUpColorPanel(platform::ColorPanel* panel);

    // The shared colour table.
    static vtkLookupTable* ct;

    std::vector<std::unique_ptr<ColorStop>> colors_;
    ColorStop* hitPoint_ = nullptr;
    platform::ColorGradient gradient;

    // The state of one press, from the button going down to its release. While it lasts, the
    // editor's own drags and release are the only input the application handles.
    std::unique_ptr<platform::MouseTracking> tracking;
    QPointF pressPoint;
    QPointF currentPoint;
};
