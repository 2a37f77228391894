#pragma once
// A display image cut into tiles of at most 256 by 256 pixels, each uploaded
// as its own texture (edge tiles padded to a power of two in GPU memory
// only), and drawn with nearest-pixel filtering at any scale.
//
// Uploads, drawing and deletion need the GL context of the owning view to
// be current. An upload and a drawing each return once the GPU has finished
// them (one wait for all tiles). A bitmap given while no context is current
// (the view has not been shown yet) is kept as a copy and uploaded by the
// first drawing.

#include <cstddef>
#include <memory>
#include <vector>

#include <QList>
#include <QOpenGLContext>
#include <QPointer>
#include <QString>

#include "core/display/bitmap_image_rgb32.h"
#include "ui/view/c_texture.h"
#include "ui/view/gl_object.h"

class glImage : public glObject {
public:
    // Side of a full tile in pixels.
    static constexpr std::size_t kTileSize = 256;

    // Place and size of one tile in image pixels.
    struct tileRect {
        std::size_t x, y, width, height;
        bool operator==(const tileRect&) const = default;
    };

    glImage();
    ~glImage() override;
    glImage(const glImage&) = delete;
    glImage& operator=(const glImage&) = delete;

    // Replaces every tile with those of the bitmap; a bitmap of the size
    // shown keeps the tiles and their textures and only replaces their pixels.
    void setImage(const _bitmap_image_rgb32& bitmap);
    // Back to empty: size 0 by 0, buffers cleared, textures deleted.
    void release();

    int width() const { return m_width; }
    int height() const { return m_height; }
    bool isEmpty() const { return m_width == 0 && m_height == 0; }
    const QList<cTexture*>& tiles() const { return m_tiles; }

    // The smallest power of two that is at least n (1 for n below 2).
    static int pot(int n);
    // The tiles of a width by height image, row by row from the top left.
    static std::vector<tileRect> tileLayout(std::size_t width, std::size_t height);

    void cutImagesAndLoadToGL(const _bitmap_image_rgb32* bitmap);
    void cutTextureFromImage(int x, int y, int w, int h, const _bitmap_image_rgb32* bitmap,
                             unsigned name);
    // Uploads the tile's pixels from data, whose rows lie GL_UNPACK_ROW_LENGTH
    // pixels apart (packed when that is 0).
    void loadImage(cTexture* texture, const unsigned char* data, unsigned name);

    void drawTexture(cTexture* tile, float scale, float offsetX, float offsetY);
    using glObject::on_paint;
    void on_paint(const QPoint& origin, const QPoint& offset, const QSize& viewSize,
                  float scale) override;

    void deleteTextures();
    // Traces the one pending GL error, if any; nothing else happens.
    static void traceGlLastError(const QString& context);

private:
    // The bitmap's pixels into the textures of the tiles, which have its size.
    void reloadTiles(const _bitmap_image_rgb32& bitmap);
    // The first pixel of the tile at (x, y): its rows are read in place, GL
    // stepping a whole bitmap row between them, so no tile is copied out.
    static const unsigned char* tileSource(const _bitmap_image_rgb32& bitmap, int x, int y);

    QList<cTexture*> m_tiles;
    std::unique_ptr<unsigned[]> m_names;
    // The context the tiles' textures belong to; null once it is gone.
    QPointer<QOpenGLContext> m_context;
    std::unique_ptr<_bitmap_image_rgb32> m_pending;  // waiting for a context
    int m_width = 0;
    int m_height = 0;
};
