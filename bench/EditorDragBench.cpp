// One drag step of the colour map editor: the mouse-dragged event that moves a stop, re-sorts
// the stops, rebuilds the shared colour table and repaints an 800 × 80 editor at once. Drag
// events are neither coalesced nor throttled, so a step must cost well under a millisecond.
#include "Allocator.h"
#include "LookupTableEditor.h"

#include <QApplication>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

namespace {

struct PaintCounter : QObject {
    long paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void send(QWidget* widget, QEvent::Type type, QPointF at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at.toPoint()), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

// Argument: the number of stops, laid out evenly; the stop in the middle is dragged back and
// forth across half of the others.
void BM_DragStep(benchmark::State& state) {
    const int stops = static_cast<int>(state.range(0));
    LookupTableEditor editor;
    editor.resize(800, 80);
    editor.show();
    settle();
    const double w = editor.width();
    if (stops == 6) {
        editor.loadBlueRed();
    } else {
        // Each click away from the markers adds a stop at its x.
        for (int k = 0; k < stops; ++k) {
            const QPointF at((k + 0.5) * w / stops, 40);
            send(&editor, QEvent::MouseButtonPress, at);
            send(&editor, QEvent::MouseButtonRelease, at);
        }
    }
    settle();
    if (static_cast<int>(editor.colors().size()) != stops) {
        state.SkipWithError("the stops could not be set up");
        return;
    }

    // Press on the marker of the middle stop.
    const float middle = editor.colors()[stops / 2]->position;
    send(&editor, QEvent::MouseButtonPress, QPointF(middle * w, 5));
    if (!editor.hitPoint()) {
        state.SkipWithError("the press hit no stop");
        return;
    }
    PaintCounter counter;
    editor.installEventFilter(&counter);
    const QPointF left(0.25 * w, 40), right(0.75 * w, 40);
    bool toRight = true;
    for (auto _ : state) {
        send(&editor, QEvent::MouseMove, toRight ? right : left);
        toRight = !toRight;
    }
    send(&editor, QEvent::MouseButtonRelease, left);
    editor.removeEventFilter(&counter);
    state.counters["paints_per_step"] =
        static_cast<double>(counter.paints) / static_cast<double>(state.iterations());
    state.SetLabel(std::to_string(stops) + " stops, 800 x 80");
}
BENCHMARK(BM_DragStep)->Arg(6)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // The program as it ships: the allocator set up first, as its main does.
    platform::setUpAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
