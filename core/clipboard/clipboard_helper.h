#pragma once
// The main window's access to the system clipboard for images.
//
// What crosses the clipboard is an 8-bit display rendering, a QImage in the
// 32-bit RGB format; no HDR data. A copied image is a deep copy, so the
// clipboard never refers to a display image's buffer, which may be gone
// before the clipboard is read. A pasted image comes back as 32-bit RGB with
// any alpha undone, whatever form it was put on the clipboard in.
//
// Destroying the helper empties the clipboard while the editor still owns it.

#include <QImage>

class QClipboard;
class _historic_image;

class clipboardHelper {
public:
    clipboardHelper();
    virtual ~clipboardHelper();
    clipboardHelper(const clipboardHelper&) = delete;
    clipboardHelper& operator=(const clipboardHelper&) = delete;

    // Replaces the clipboard's contents with a copy of the image.
    void copyImage(const QImage& image);
    // Puts the state's display rendering (renderingOf) on the clipboard;
    // nothing when there is none.
    void copyImage(const _historic_image* state);
    // Puts an image that owns its pixels (a renderingOf result) on the
    // clipboard as it is, without another copy.
    void copyRendering(const QImage& owned);
    // The state's display rendering as an image that owns its pixels: its
    // display image when that is in the clipboard's byte order, else one
    // rendered from its internal image. Null for a null state, or for a
    // swapped-out state whose display image is in another byte order.
    static QImage renderingOf(const _historic_image* state);
    // The clipboard's image in QImage::Format_RGB32, or a null image when it
    // holds none or its data cannot be turned into one.
    QImage pasteImage() const;
    bool hasImage() const;

private:
    QClipboard* m_clipboard;
};
