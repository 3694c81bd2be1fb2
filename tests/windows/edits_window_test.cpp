// Tools, Edits…: the window that lists the edits going on in the paint
// program, each with its last save and where it stands.
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "LoopTest.h"
#include "core/Conversions.h"
#include "mainwindow/EditsWindow.h"

using namespace pelvane;
using namespace pelvane::testing;

namespace {

// Edits made as the loop's tests make them.
class EditsWindowTest : public LoopTest {};

// Tools, Edits… lists each edit with its last save and where it stands,
// following the edits as they go; Stop Editing there stops the one chosen.
TEST_F(EditsWindowTest, TheEditsWindowShowsEachEditAndItsState)
{
    const std::string first = Put("c182.1af", TestTexture(1)), second = Put("c182.2af", TestTexture(2));
    EditWithoutPaintProgram(first);
    EditWithoutPaintProgram(second);
    ASSERT_TRUE(Choose("mEdits"));
    auto* window = form->findChild<EditsWindow*>();
    ASSERT_NE(window, nullptr);
    QTreeWidget* list = window->List();
    const auto row = [&](int r) {
        QStringList cells;
        for (int c = 1; c < list->columnCount(); ++c)
            cells << list->topLevelItem(r)->text(c);
        return cells;
    };
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(row(0), (QStringList{"c182.1af", "", "no save yet"}));

    WriteFile(first + ".bmp", TextureToBitmap(TestHeader(), TestTexture(9)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(0)[2] == "taken back"; }));
    EXPECT_FALSE(row(0)[1].isEmpty());  // the time of the save

    QString whileAsked;
    prompter.textureAnswers = {TextureAnswer::Cancel};
    prompter.whileAsking = [&] { whileAsked = row(1)[2]; };
    WriteFile(second + ".bmp", TrueColour(8));
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(1)[2] == "not put back (cancelled)"; }));
    EXPECT_EQ(whileAsked, "waiting for your answer");

    list->setCurrentItem(list->topLevelItem(0));
    QTest::mouseClick(window->findChild<QPushButton*>("cmdStop"), Qt::LeftButton);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    EXPECT_EQ(row(0)[0], "c182.2af");
    window->close();
}

}  // namespace
