// The toolkit's output window: messages reach the user, and repeats fold into one line.
#include "TestSupport.h"
#include "ToolkitOutputWindow.h"

#include <vtkLookupTable.h>
#include <vtkNew.h>

#include <gtest/gtest.h>

#include <malloc.h>

using platform::ToolkitOutputWindow;

TEST(ToolkitOutputWindow, ErrorsComeForwardAndRepeatsFoldWithACount) {
    ToolkitOutputWindow* output = ToolkitOutputWindow::install();
    ASSERT_EQ(vtkOutputWindow::GetInstance(), output);

    // The same complaint from the same object, five times in a row.
    vtkNew<vtkLookupTable> table;
    for (int k = 0; k < 5; ++k)
        vtkErrorWithObjectMacro(table, "Bad table range for log scale: [-1, 10]");
    vtkGenericWarningMacro("something else");

    const QStringList lines = output->text().split('\n');
    ASSERT_EQ(lines.size(), 2) << output->text().toStdString();
    EXPECT_TRUE(lines[0].contains("Bad table range for log scale")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("(×5)"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("something else"));
    ASSERT_NE(output->window(), nullptr);
    EXPECT_TRUE(output->window()->isVisible());
}

TEST(ToolkitOutputWindow, WarningsAloneDoNotBringTheWindowForward) {
    ToolkitOutputWindow* output = ToolkitOutputWindow::install();
    vtkGenericWarningMacro("a warning");
    EXPECT_TRUE(output->text().contains("a warning"));
    EXPECT_FALSE(output->window()->isVisible());
}

// The same message again and again (a data set whose values cross zero repeats one on every
// remap) rewrites one line: the window keeps no history of the rewrites and its memory stays
// flat.
TEST(ToolkitOutputWindow, AStormOfRepeatsKeepsOneLineAndNoHistory) {
    ToolkitOutputWindow* output = ToolkitOutputWindow::install();
    vtkNew<vtkLookupTable> table;
    auto storm = [&](int repeats) {
        for (int k = 0; k < repeats; ++k)
            vtkErrorWithObjectMacro(table, "Bad table range for log scale: [-1, 10]");
    };
    storm(100);
    const size_t before = mallinfo2().uordblks;
    storm(20000);
    const size_t after = mallinfo2().uordblks;

    EXPECT_TRUE(output->text().endsWith(QStringLiteral("(×20100)")))
        << output->text().toStdString();
    EXPECT_EQ(output->text().count('\n'), 0);
    EXPECT_EQ(output->window()->document()->availableUndoSteps(), 0);
    // A kept history costs about 250 bytes a repeat, 5 MB here.
    EXPECT_LT(after > before ? after - before : 0, 512u * 1024u) << after - before << " bytes";
}
