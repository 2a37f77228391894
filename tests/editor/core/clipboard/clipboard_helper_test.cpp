// The clipboard helper: images cross as deep copies, come back as 32-bit RGB
// without alpha, and the clipboard is emptied with the helper while the
// editor still owns it; what another program put there stays (Xvfb).

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPixmap>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/display/bitmap_image_rgb32.h"
#include "core/clipboard/clipboard_helper.h"
#include "core/document/historic_image.h"
#include "editor/support/editing_fixture.h"

namespace {

class ClipboardHelper : public testing::Test {
protected:
    void SetUp() override { QApplication::clipboard()->clear(); }
    void TearDown() override { QApplication::clipboard()->clear(); }
};

TEST_F(ClipboardHelper, EmptyClipboardHasNoImage) {
    clipboardHelper helper;
    EXPECT_FALSE(helper.hasImage());
    EXPECT_TRUE(helper.pasteImage().isNull());

    QApplication::clipboard()->setText("not a picture");
    EXPECT_FALSE(helper.hasImage());
    EXPECT_TRUE(helper.pasteImage().isNull());
}

// The copy wraps a display buffer without copying it, as the copy task does;
// the buffer is gone before the clipboard is read.
TEST_F(ClipboardHelper, CopyOutlivesTheBufferItWraps) {
    clipboardHelper helper;
    const int w = 3, h = 2;
    {
        auto buffer = std::make_unique<std::vector<uint32_t>>(size_t(w) * h);
        for (size_t i = 0; i < buffer->size(); ++i) (*buffer)[i] = 0xFF000000u | uint32_t(i * 0x102030u);
        QImage wrapped(reinterpret_cast<const uchar*>(buffer->data()), w, h, w * 4, QImage::Format_RGB32);
        helper.copyImage(wrapped);
        std::fill(buffer->begin(), buffer->end(), 0u);
    }
    ASSERT_TRUE(helper.hasImage());
    const QImage pasted = helper.pasteImage();
    ASSERT_EQ(pasted.size(), QSize(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            EXPECT_EQ(pasted.pixel(x, y), 0xFF000000u | uint32_t((y * w + x) * 0x102030u));
        }
}

struct PasteCase {
    const char* name;
    QImage::Format format;
    QRgb put;       // as given to QImage::setPixel (premultiplied for that format)
    QRgb expected;  // the RGB32 pixel read back
};

const PasteCase kPasteCases[] = {
    {"opaque RGB32", QImage::Format_RGB32, 0xFF804020u, 0xFF804020u},
    {"straight alpha", QImage::Format_ARGB32, 0x80C86432u, 0xFFC86432u},
    {"premultiplied alpha", QImage::Format_ARGB32_Premultiplied, 0x80402010u, 0xFF804020u},
    {"24-bit RGB", QImage::Format_RGB888, 0xFF0A141Eu, 0xFF0A141Eu},
    {"grey", QImage::Format_Grayscale8, 0xFF7F7F7Fu, 0xFF7F7F7Fu},
};

TEST_F(ClipboardHelper, PastedImageIsUnpremultipliedRGB32) {
    for (const auto& c : kPasteCases) {
        SCOPED_TRACE(c.name);
        QImage image(2, 1, c.format);
        image.fill(Qt::black);
        if (c.format == QImage::Format_ARGB32_Premultiplied)
            reinterpret_cast<QRgb*>(image.scanLine(0))[0] = c.put;
        else
            image.setPixel(0, 0, c.put);
        QApplication::clipboard()->setImage(image);

        clipboardHelper helper;
        const QImage pasted = helper.pasteImage();
        ASSERT_EQ(pasted.format(), QImage::Format_RGB32);
        const QRgb got = reinterpret_cast<const QRgb*>(pasted.constScanLine(0))[0];
        // One step of rounding in the un-premultiplication.
        EXPECT_NEAR(qRed(got), qRed(c.expected), 1);
        EXPECT_NEAR(qGreen(got), qGreen(c.expected), 1);
        EXPECT_NEAR(qBlue(got), qBlue(c.expected), 1);
        EXPECT_EQ(qAlpha(got), 255);
    }
}

TEST_F(ClipboardHelper, ImageDataOfAnotherTypeIsConverted) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    auto* mime = new QMimeData;  // the clipboard takes it over
    mime->setImageData(QPixmap::fromImage(image));
    QApplication::clipboard()->setMimeData(mime);

    clipboardHelper helper;
    EXPECT_TRUE(helper.hasImage());
    const QImage pasted = helper.pasteImage();
    ASSERT_EQ(pasted.size(), QSize(4, 4));
    EXPECT_EQ(pasted.pixel(1, 1), qRgb(10, 200, 30));
}

// A state's rendering is copied, not wrapped: the clipboard still holds it
// after the state is gone. A state with nothing to render leaves the
// clipboard as it was.
class ClipboardHelperState : public vov_test::EditingTest {
protected:
    void SetUp() override {
        EditingTest::SetUp();
        QApplication::clipboard()->clear();
    }
    void TearDown() override {
        QApplication::clipboard()->clear();
        EditingTest::TearDown();
    }
};

TEST_F(ClipboardHelperState, CopiedStateOutlivesIt) {
    clipboardHelper helper;
    auto state = vov_test::state_of(*vov_test::ramp_internal(7, 3));
    unsigned char r, g, b;
    state->get_rgb_image()->get_rgb(5, 1, r, g, b);
    helper.copyImage(state.get());
    state.reset();

    ASSERT_TRUE(helper.hasImage());
    const QImage pasted = helper.pasteImage();
    ASSERT_EQ(pasted.size(), QSize(7, 3));
    EXPECT_EQ(pasted.pixel(5, 1), qRgb(r, g, b));
}

TEST_F(ClipboardHelperState, NothingToCopyKeepsTheClipboard) {
    clipboardHelper helper;
    QImage before(2, 2, QImage::Format_RGB32);
    before.fill(Qt::red);
    helper.copyImage(before);

    auto swapped = vov_test::state_of(*vov_test::ramp_internal(4, 4));
    swapped->store();
    swapped->release_internal_image();
    const _historic_image* const states[] = {nullptr, swapped.get()};
    for (const _historic_image* state : states) {
        helper.copyImage(state);
        const QImage pasted = helper.pasteImage();
        ASSERT_EQ(pasted.size(), QSize(2, 2));
        EXPECT_EQ(pasted.pixel(0, 0), qRgb(255, 0, 0));
    }
}

// Under Xvfb, with a second program on the same display.
class ClipboardHelperEnv : public testing::Test {
protected:
    void TearDown() override {
        if (owner.state() != QProcess::NotRunning) {
            owner.kill();
            owner.waitForFinished(5000);
        }
        QApplication::clipboard()->clear();
    }
    // Starts the other program with the text and waits until it owns the
    // clipboard and this process has seen that.
    void otherProgramCopies(const QString& text) {
        owner.start(QStringLiteral(VOV_CLIPBOARD_TEXT_OWNER), {text});
        ASSERT_TRUE(owner.waitForStarted(10000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return owner.canReadLine() || owner.waitForReadyRead(50); }, 10000));
        ASSERT_EQ(owner.readLine().trimmed(), "ready");
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::clipboard()->ownsClipboard(); }, 10000));
    }
    static QImage redPixel() {
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(Qt::red);
        return image;
    }
    QProcess owner;
};

TEST_F(ClipboardHelperEnv, WhatAnotherProgramCopiedOutlivesTheHelper) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    const QString text = QStringLiteral("copied by another program");
    {
        clipboardHelper helper;
        helper.copyImage(redPixel());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::clipboard()->ownsClipboard(); }, 5000));
        otherProgramCopies(text);
        EXPECT_FALSE(helper.hasImage());
    }
    QTest::qWait(100);
    EXPECT_EQ(QApplication::clipboard()->text(), text);
}

TEST_F(ClipboardHelperEnv, AnImageTheEditorStillOwnsIsCleared) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    {
        clipboardHelper helper;
        helper.copyImage(redPixel());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::clipboard()->ownsClipboard(); }, 5000));
        EXPECT_TRUE(helper.hasImage());
    }
    clipboardHelper after;
    EXPECT_FALSE(after.hasImage());
}

}  // namespace
