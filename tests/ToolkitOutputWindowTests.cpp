// The toolkit's output window: messages reach the user, and repeats fold into one line.
#include "TestSupport.h"
#include "ToolkitOutputWindow.h"

#include <vtkLookupTable.h>
#include <vtkNew.h>

#include <gtest/gtest.h>

using platform::ToolkitOutputWindow;

TEST(ToolkitOutputWindow, ErrorsComeForwardAndRepeatsFoldWithACount)
{
    ToolkitOutputWindow* output = ToolkitOutputWindow::install();
    ASSERT_EQ(vtkOutputWindow::GetInstance(), output);

    // A log table over a range that crosses zero complains at every build.
    vtkNew<vtkLookupTable> table;
    table->SetScaleToLog10();
    table->SetRange(-1.0, 10.0);
    for (int k = 0; k < 5; ++k)
        table->ForceBuild();
    vtkGenericWarningMacro("something else");

    const QStringList lines = output->text().split('\n');
    ASSERT_EQ(lines.size(), 2) << output->text().toStdString();
    EXPECT_TRUE(lines[0].contains("Bad table range for log scale")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith("(×5)")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].contains("something else"));
    ASSERT_NE(output->window(), nullptr);
    EXPECT_TRUE(output->window()->isVisible());
}

TEST(ToolkitOutputWindow, WarningsAloneDoNotBringTheWindowForward)
{
    ToolkitOutputWindow* output = ToolkitOutputWindow::install();
    vtkGenericWarningMacro("a warning");
    EXPECT_TRUE(output->text().contains("a warning"));
    EXPECT_FALSE(output->window()->isVisible());
}
