/*
 * Keeps a list of colour stops, each on the heap so the selected stop's pointer survives
 * re-sorting. The stops are turned into one process-wide 256-entry vtkLookupTable, which any
 * editor rewrites from its own stops. A press starts a MouseTracking session. Drags move the stop
 * hit at the press and keep the list sorted by position. The release then ends a drag, removes a
 * stop on a shift-click, opens the colour panel for a clicked stop, or adds a white stop where
 * empty space was clicked. Live editors are registered so the newest one can be found.
 */
#include "LookupTableEditor.h"

#include "ColorPanel.h"
#include "DocumentController.h"
#include "Log.h"
#include "MouseTracking.h"

#include <vtkLookupTable.h>

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The editors alive, in the order they were created; the last is the instance.
std::vector<LookupTableEditor*>& liveEditors() {
    // A function-local static, so the list exists before the first editor registers, whatever the
    // order of static initialization.
    static std::vector<LookupTableEditor*> editors;
    return editors;
}

constexpr int tableSize = 256;
constexpr float squareSide = 25.0f;
constexpr float markerStripHeight = 10.0f;
constexpr float markerInset = 5.0f; // the marker point lies this far below the top edge
constexpr float hitRadiusSquared = 16.0f;

} // namespace

// Made by the first rebuild, then rebuilt in place for the life of the process (never released,
// never replaced).
vtkLookupTable* LookupTableEditor::ct = nullptr;

LookupTableEditor::LookupTableEditor(QWidget* parent) : QWidget(parent) {
    update();
    liveEditors().push_back(this);
}

LookupTableEditor::~LookupTableEditor() {
    auto& editors = liveEditors();
    // Every copy of this pointer is erased, so instance() never returns a destroyed editor; if the
    // newest editor dies, the one made before it becomes the instance.
    editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
}

LookupTableEditor* LookupTableEditor::instance() {
    const auto& editors = liveEditors();
    return editors.empty() ? nullptr : editors.back();
}

vtkLookupTable* LookupTableEditor::colorTable() {
    // Only the first caller's stops build the table; later calls from any editor return it
    // unchanged, even if their stops differ.
    if (!ct)
        rebuildTable();
    return ct;
}

bool LookupTableEditor::compareColors(const ColorStop& a, const ColorStop& b) {
    return a.position < b.position;
}

void LookupTableEditor::rebuildTable() {
    if (!ct)
        ct = vtkLookupTable::New();
    ct->SetScale(VTK_SCALE_LOG10);
    ct->SetNumberOfTableValues(tableSize);
    // Build fills the table with its default ramp; the loop below then overwrites all 256 entries.
    ct->Build();
    gradient = platform::ColorGradient();
    for (const auto& stop : colors_)
        gradient = std::move(gradient).adding(stop->color, stop->position);
    for (int i = 0; i < tableSize; ++i) {
        // x = i / 256, so entry 0 samples position 0 and entry 255 samples 255/256 ≈ 0.996;
        // position 1 itself is never sampled.
        const float x = static_cast<float>(i) / static_cast<float>(tableSize);
        const platform::Color c = gradient.colorAt(x);
        ct->SetTableValue(i, c.red, c.green, c.blue, c.alpha);
    }
}

void LookupTableEditor::loadBlueRed() {
    using platform::Color;
    colors_.clear();
    // The selected stop's storage is freed by the clear, so the selection must go with it.
    hitPoint_ = nullptr;
    const ColorStop preset[] = {
        {0.0f, Color::blueColor()},   {0.2f, Color::cyanColor()},   {0.4f, Color::greenColor()},
        {0.6f, Color::yellowColor()}, {0.8f, Color::orangeColor()}, {1.0f, Color::redColor()},
    };
    for (const ColorStop& stop : preset)
        colors_.push_back(std::make_unique<ColorStop>(stop));
    rebuildTable();
    update();
    // Views colouring through the shared table must redraw to show the new entries.
    platform::requestRedisplay();
}

// Drawing

// Qt's y axis points down from the top edge; the editor's points up from the bottom edge.
QPointF LookupTableEditor::viewPoint(const QPointF& widgetPoint) const {
    // With a height of 100, widget y 10 becomes view y 90.
    return QPointF(widgetPoint.x(), height() - widgetPoint.y());
}

QRectF LookupTableEditor::widgetRect(const QRectF& viewRect) const {
    // A view rectangle's upper edge is its y plus its height, and that edge maps to the widget
    // rectangle's top: with a height of 100, view y 0 to 10 becomes widget y 90 to 100.
    const QPointF topLeft = viewPoint(QPointF(viewRect.left(), viewRect.top() + viewRect.height()));
    return QRectF(topLeft, viewRect.size());
}

void LookupTableEditor::paintEvent(QPaintEvent* event) {
    drawRect(widgetRect(QRectF(event->rect())));
}

void LookupTableEditor::drawRect(const QRectF&) {
    // The whole view is painted every time; Qt keeps what falls in the area being redrawn.
    QPainter painter(this);
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    // g is the height of the gradient area below the marker strip along the top edge.
    const float g = h - markerStripHeight;

    const QColor grey = platform::Color::colorWithCalibratedRed(0.8f, 0.8f, 0.8f, 1.0f).toQColor();
    const QColor white = platform::Color::whiteColor().toQColor();
    // The squares start at the bottom-left, and the loops run while i < w / 25: a width of 60
    // gives columns at 0, 25 and 50, the last cut off by the edge.
    for (int i = 0; i < w / squareSide; ++i) {
        for (int j = 0; j < g / squareSide; ++j) {
            const QRectF square(squareSide * i, squareSide * j, squareSide, squareSide);
            painter.fillRect(widgetRect(square), (i + j) % 2 ? white : grey);
        }
    }

    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(platform::Color::blackColor().toQColor());
    // The gradient member is rebuilt from the stops at every paint, independent of rebuildTable.
    gradient = platform::ColorGradient();
    for (const auto& stop : colors_) {
        const float x = stop->position * w;
        const float y = h - markerInset;
        // A 9-wide ellipse from x - 4 is centred at x + 0.5, in the strip 5 below the top edge.
        painter.drawEllipse(widgetRect(QRectF(x - 4.0f, y - 4.0f, 9.0f, 9.0f)));
        gradient = std::move(gradient).adding(stop->color, stop->position);
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The gradient fills only the area below the marker strip.
    gradient.fill(painter, widgetRect(QRectF(0.0f, 0.0f, w, g)));
}

// Editing

LookupTableEditor::ColorStop* LookupTableEditor::hitTest(const QPointF& point) const {
    const float w = static_cast<float>(width());
    const float h = static_cast<float>(height());
    const float x = static_cast<float>(point.x());
    const float y = static_cast<float>(point.y());
    // Points are in view coordinates. A stop is hit within 4 units of its marker centre (position
    // × w, h − 5), and the first stop in list order wins when markers overlap.
    for (const auto& stop : colors_) {
        const float dx = stop->position * w - x;
        const float dy = h - markerInset - y;
        if (dx * dx + dy * dy < hitRadiusSquared)
            return stop.get();
    }
    return nullptr;
}

void LookupTableEditor::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The callback releases the tracker and schedules its deletion, so it is not destroyed at once
    // from inside its own callback.
    tracking = std::make_unique<platform::MouseTracking>(this, [this] {
        // The release went elsewhere: the press ends where the last drag put the stop.
        tracking.release()->deleteLater();
        update();
    });
    pressPoint = viewPoint(event->localPos());
    currentPoint = pressPoint;
    // Null when the press misses every marker, which makes the release add a stop.
    hitPoint_ = hitTest(pressPoint);
}

void LookupTableEditor::mouseMoveEvent(QMouseEvent* event) {
    if (!tracking || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    currentPoint = viewPoint(event->localPos());
    if (!hitPoint_)
        return;
    // Not clamped: x 250 on a 200-wide editor gives 1.25.
    hitPoint_->position = static_cast<float>(currentPoint.x()) / static_cast<float>(width());
    // Sorting moves only the owning pointers, so hitPoint_ still points at the dragged stop; equal
    // positions keep their order.
    std::stable_sort(colors_.begin(), colors_.end(),
                     [](const std::unique_ptr<ColorStop>& a, const std::unique_ptr<ColorStop>& b) {
                         return compareColors(*a, *b);
                     });
    rebuildTable();
    platform::requestRedisplay();
    // An immediate paint keeps the markers up with the drag.
    repaint();
}

void LookupTableEditor::mouseReleaseEvent(QMouseEvent* event) {
    if (!tracking || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // The input held back during the press is handled once the release has been.
    const std::unique_ptr<platform::MouseTracking> ending = std::move(tracking);
    currentPoint = viewPoint(event->localPos());
    // Only a release exactly at the press point counts as a click; any movement makes it a drag.
    const bool click = currentPoint == pressPoint;

    if (hitPoint_ && !click) {
        // The drag has ended; the stop stays where the last drag event put it.
    } else if (hitPoint_ && (event->modifiers() & Qt::ShiftModifier)) {
        const ColorStop* removed = hitPoint_;
        hitPoint_ = nullptr;
        // The selected stop always came from colors_, so find_if finds it; the selection is
        // cleared before its storage is freed.
        colors_.erase(std::find_if(colors_.begin(), colors_.end(),
                                   [removed](const auto& stop) { return stop.get() == removed; }));
        rebuildTable();
        platform::requestRedisplay();
    } else if (hitPoint_) {
        platform::ColorPanel* panel = platform::ColorPanel::sharedColorPanel();
        setUpColorPanel(panel);
        panel->orderFront(this);
    } else {
        const float position = static_cast<float>(currentPoint.x()) / static_cast<float>(width());
        // Appended at the end of the list, not sorted into place.
        colors_.push_back(
            std::make_unique<ColorStop>(ColorStop{position, platform::Color::whiteColor()}));
        hitPoint_ = colors_.back().get();
        rebuildTable();
        platform::requestRedisplay();
        platform::ColorPanel* panel = platform::ColorPanel::sharedColorPanel();
        setUpColorPanel(panel);
        panel->makeKeyAndOrderFront(nullptr);
    }
    update();
}

void LookupTableEditor::setUpColorPanel(platform::ColorPanel* panel) {
    panel->setShowsAlpha(true);
    panel->setContinuous(true);
    panel->setTarget(this);
    // Needs a selected stop; both callers have just checked or set hitPoint_.
    panel->setColor(hitPoint_->color);
    panel->setAction(&LookupTableEditor::changedColorForPoint);
}

void LookupTableEditor::changedColorForPoint(platform::ColorPanel* sender) {
    // The stop may have been removed since the panel was aimed here; then only the editor
    // repaints.
    if (hitPoint_) {
        hitPoint_->color = sender->color();
        rebuildTable();
        platform::requestRedisplay();
    }
    update();
}

void LookupTableEditor::changeColor(QObject*) {
    // Logs a fixed text and changes nothing.
    platform::systemLog(QStringLiteral("hi"));
}
