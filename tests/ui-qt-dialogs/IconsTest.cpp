/*
 * Checks the icons by drawing them: each listed name must give a picture of exactly the size asked
 * for with at least one visible pixel. The last test asks for a theme icon that does not exist and
 * expects the fallback name to supply the picture.
 */
#include "ui/qt/dialogs/Icons.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

TEST(IconsTest, EveryIconIsCompiledInAndDrawsAtToolbarSizes) {
    const char* names[] = {"file-init",  "file-open",   "file-save",     "file-receive",
                           "file-send",  "file-import", "file-export",   "edit-copy",
                           "edit-paste", "edit-delete", "tools-options", "help-about",
                           "orvane",     "midi-in",     "midi-out",      "warning"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QIcon icon = OwnIcon(name);
        for (int size : {16, 24}) {
            const QImage image = icon.pixmap(size, size).toImage();
            ASSERT_EQ(image.size(), QSize(size, size));
            // Something was drawn: at least one pixel is not transparent.
            bool drawn = false;
            for (int y = 0; y < size && !drawn; ++y) {
                for (int x = 0; x < size && !drawn; ++x)
                    drawn = qAlpha(image.pixel(x, y)) != 0;
            }
            EXPECT_TRUE(drawn);
        }
    }
    // An unknown name gives a null pixmap, so a missing icon cannot pass the loop above with a
    // placeholder.
    EXPECT_TRUE(OwnIcon("no-such-icon").pixmap(16, 16).isNull());
}

TEST(IconsTest, ThemedIconFallsBackToOurs) {
    EXPECT_FALSE(ThemedIcon("orvane-no-such-theme-icon", "file-open").pixmap(16, 16).isNull());
}

} // namespace
