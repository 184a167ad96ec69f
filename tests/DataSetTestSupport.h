#pragma once

// Helpers for the data set tests: a scripted open panel, loading a data set from a fixture, and
// reading what a call writes to standard error.

#include "BasicVTKView.h"
#include "DataSet.h"
#include "DocumentController.h"
#include "LookupTableEditor.h"
#include "MyDocument.h"
#include "OpenPanel.h"
#include "TestSupport.h"
#include "ui_MyDocument.h"

#include <QTest>

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <unistd.h>

namespace testing_support {

// Answers every open panel from a list, in order: a path is chosen, a null string cancels.
// Records what each panel was asked for. Restores the previous runner when it goes.
class ScriptedOpenPanel {
public:
    struct Request {
        QStringList types;
        bool multiple;
    };

    explicit ScriptedOpenPanel(std::deque<QString> answers = {}) : answers(std::move(answers)) {
        previous = platform::OpenPanel::setRunner([this](const platform::OpenPanel& panel) {
            requests.push_back({panel.allowedFileTypes(), panel.allowsMultipleSelection()});
            if (this->answers.empty())
                return QStringList();
            const QString answer = this->answers.front();
            this->answers.pop_front();
            return answer.isNull() ? QStringList() : QStringList{answer};
        });
    }
    ~ScriptedOpenPanel() { platform::OpenPanel::setRunner(previous); }

    void answer(const QString& path) { answers.push_back(path); }
    void cancel() { answers.push_back(QString()); }

    std::deque<QString> answers;
    std::vector<Request> requests;

private:
    platform::OpenPanel::Runner previous;
};

// A data set made the way the window makes one, with the panel choosing `path`.
inline std::shared_ptr<DataSet> loadDataSet(const QString& path) {
    ScriptedOpenPanel panel({path});
    auto dataSet = std::make_shared<DataSet>();
    return dataSet->init() ? dataSet : nullptr;
}

// A document window with the blue-to-red colour table, and data sets added through its Add
// button.
class DocumentScene {
public:
    DocumentScene()
        : controller(makeDocumentController()), document(openDocumentWindow(*controller)),
          view(document->leftVTKView), renderer(view->getRenderer()) {
        document->glyphColorEditor->loadBlueRed();
    }

    DataSet* add(const QString& path) {
        ScriptedOpenPanel panel({path});
        QTest::mouseClick(document->interface()->addDataSetButton, Qt::LeftButton);
        return document->dataSets()->back().get();
    }

    std::unique_ptr<platform::DocumentController> controller;
    MyDocument* document;
    BasicVTKView* view;
    vtkRenderer* renderer;
};

// Runs `action` and returns what it wrote to standard error.
inline QByteArray capturedStderr(const std::function<void()>& action) {
    std::fflush(stderr);
    QTemporaryFile file;
    if (!file.open())
        return QByteArray();
    const int saved = dup(fileno(stderr));
    dup2(file.handle(), fileno(stderr));
    action();
    std::fflush(stderr);
    dup2(saved, fileno(stderr));
    close(saved);
    file.seek(0);
    return file.readAll();
}

} // namespace testing_support
