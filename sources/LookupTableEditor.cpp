#include "LookupTableEditor.h"

#include "DocumentController.h"

#include <vtkLookupTable.h>

#include <algorithm>

namespace {

// The shared colour table: made by the first rebuild, then rebuilt in place for the life of
// the process (never released, never replaced).
vtkLookupTable* ct = nullptr;

// The editors alive, in the order they were created; the last is the instance.
std::vector<LookupTableEditor*>& liveEditors() {
    static std::vector<LookupTableEditor*> editors;
    return editors;
}

constexpr int tableSize = 256;

} // namespace

LookupTableEditor::LookupTableEditor(QWidget* parent) : QWidget(parent) {
    update();
    liveEditors().push_back(this);
}

LookupTableEditor::~LookupTableEditor() {
    auto& editors = liveEditors();
    editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
}

LookupTableEditor* LookupTableEditor::instance() {
    const auto& editors = liveEditors();
    return editors.empty() ? nullptr : editors.back();
}

vtkLookupTable* LookupTableEditor::colorTable() {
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
    ct->Build();
    gradient = platform::ColorGradient();
    for (const auto& stop : colors_)
        gradient = std::move(gradient).adding(stop->color, stop->position);
    for (int i = 0; i < tableSize; ++i) {
        const float x = static_cast<float>(i) / static_cast<float>(tableSize);
        const platform::Color c = gradient.colorAt(x);
        ct->SetTableValue(i, c.red, c.green, c.blue, c.alpha);
    }
}

void LookupTableEditor::loadBlueRed() {
    using platform::Color;
    colors_.clear();
    hitPoint_ = nullptr;
    const ColorStop preset[] = {
        {0.0f, Color::blueColor()},   {0.2f, Color::cyanColor()},   {0.4f, Color::greenColor()},
        {0.6f, Color::yellowColor()}, {0.8f, Color::orangeColor()}, {1.0f, Color::redColor()},
    };
    for (const ColorStop& stop : preset)
        colors_.push_back(std::make_unique<ColorStop>(stop));
    rebuildTable();
    update();
    platform::requestRedisplay();
}
