// The toolkit's output window: messages reach the user, and repeats fold into one line.
#include "TestSupport.h"
#include "ToolkitOutputWindow.h"

#include <vtkLookupTable.h>
#include <vtkNew.h>

#include <gtest/gtest.h>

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
