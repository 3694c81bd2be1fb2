// The main window with the stand-in paint program (paint_program.sh): what
// the tests of the repaint loop share, and the window tests that open
// files and paint pictures the same way (settings, the Edits window, the
// window following the workspace).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <QRegularExpression>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include "BitmapWriter.h"
#include "GuiTestSupport.h"
#include "TempFolder.h"
#include "app/PaintEdits.h"

namespace pelvane::testing {

class LoopTest : public WindowTest {
protected:
    void Open(const char* action, const std::string& path)
    {
        prompter.Answer({path});
        ASSERT_TRUE(Choose(action));
    }
    // The stand-in paint program, quoted for a command line: the checkout's
    // path may hold blanks.
    static QString StandInPaintProgram()
    {
        return QStringLiteral("\"%1\"").arg(QString::fromStdString(TestFile("paint_program.sh")));
    }
    // The paint-program command that sets byte `offset` of the bitmap to
    // `value`, saving in the way `mode` says (see paint_program.sh).
    static QString Painter(const char* mode, std::size_t offset, int value)
    {
        return QStringLiteral("bash %1 %2 %3 %4").arg(StandInPaintProgram(), mode).arg(offset).arg(value);
    }
    // Opens the texture and edits it with a paint program that does
    // nothing: the test paints the bitmap itself.
    void EditWithoutPaintProgram(const std::string& texture)
    {
        Open("mTexOpen", texture);
        preferences.SetPaintProgram(QStringLiteral("true"));
        ASSERT_TRUE(Choose("mEdit"));
    }
    // The paint-program command that paints nothing and logs each call's
    // bitmaps as a line of `log`.
    static QString Logger(const std::string& log)
    {
        return QStringLiteral("bash %1 log %2").arg(StandInPaintProgram(), QString::fromStdString(log));
    }
    // The lines `log` holds once it holds `count` of them.
    static std::vector<std::string> LoggedCalls(const std::string& log, std::size_t count)
    {
        std::vector<std::string> lines;
        // The caller's comparison tells what was missing.
        static_cast<void>(QTest::qWaitFor([&] {
            lines.clear();
            if (!Exists(log))
                return false;
            const Bytes bytes = ReadFile(log);
            std::string line;
            for (const unsigned char byte : bytes) {
                if (byte == '\n') {
                    lines.push_back(std::exchange(line, {}));
                } else {
                    line += static_cast<char>(byte);
                }
            }
            return lines.size() >= count;
        }));
        return lines;
    }
    PaintEdits& Edits() { return *form->Edits(); }
    bool WaitForStatus(const QString& text)
    {
        return QTest::qWaitFor([&] { return form->StatusText() == text; });
    }
    // A save taken back, as the status strip tells it with its time: "demo.0af
    // updated from demo.0af.bmp at 14:02:11", and any notes after.
    static bool IsUpdate(const QString& status, const QString& texture, const QString& notes = {})
    {
        static const QRegularExpression time(QStringLiteral("^ at \\d\\d:\\d\\d:\\d\\d$"));
        const QString start = texture + " updated from " + texture + ".bmp";
        const QString end = notes.isEmpty() ? QString() : ". " + notes;
        return status.startsWith(start) && status.endsWith(end)
               && time.match(status.mid(start.size(), status.size() - start.size() - end.size())).hasMatch();
    }
    bool WaitForUpdate(const QString& texture, const QString& notes = {})
    {
        return QTest::qWaitFor([&] { return IsUpdate(form->StatusText(), texture, notes); });
    }
    // The 24-bit bitmap of a picture in one of the template's colours, as a
    // paint program saves a repainted texture.
    // A 24-bit picture of one colour, a shade off the template's entry:
    // Save as Texture asks, and Match colours gives that entry.
    static Bytes TrueColour(unsigned char paletteEntry)
    {
        const Bytes header = TestHeader();
        const std::size_t at = 54 + 4 * std::size_t(paletteEntry);  // blue, green, red
        const Colour shade{header[at + 2], header[at + 1], static_cast<unsigned char>(header[at] ^ 1)};
        return TrueColourBitmap(ColourPicture(256, std::vector<Colour>(256, shade)));
    }
};

}  // namespace pelvane::testing
