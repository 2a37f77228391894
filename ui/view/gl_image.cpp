/*
 * Cuts a bitmap into the tiles from tileLayout, uploads each as a texture named by one
 * glGenTextures batch, and draws them as quads scaled and offset into view space. setImage chooses
 * between refilling the existing textures, a fresh upload, or a pending copy that on_paint uploads
 * first. m_tiles and m_names stay index-matched, and deleteTextures frees both together.
 */
#include "ui/view/gl_image.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <QOpenGLContext>

#include "core/facade/ipctrace.h"

namespace {
// Bytes per pixel of a display image: red, green, blue and an unused byte.
constexpr std::size_t kPixelBytes = 4;
// The texture limit that the trace reports; the tile size does not depend on it.
constexpr int kTracedMaxTexture = 1024;

// Rounds up: with 256-pixel tiles, length 600 gives 2 + 1 = 3, length 512 gives 2, and 0 gives 0.
std::size_t tileCount(std::size_t length) {
    return length / glImage::kTileSize + (length % glImage::kTileSize ? 1 : 0);
}

// Whether this platform gives OpenGL contexts at all. Without them (Qt's
// offscreen platform) the view never draws, so a display image given without
// a context leaves only its size: a copy kept for a first frame that never
// comes would be tens of megabytes copied for nothing.
bool platformHasOpenGL() {
    // Probed once per process by creating a throwaway context; later calls reuse the cached
    // answer.
    static const bool has = [] {
        QOpenGLContext probe;
        return probe.create();
    }();
    return has;
}
}  // namespace

glImage::glImage() = default;

glImage::~glImage() {
    // The view releases the image with its context current before this runs;
    // only the tile objects can be left.
    qDeleteAll(m_tiles);
}

int glImage::pot(int n) {
    // Doubles from 1: n 200 gives 256, n 256 stays 256, and n 0 or negative gives 1.
    int p = 1;
    while (p < n) p <<= 1;
    return p;
}

std::vector<glImage::tileRect> glImage::tileLayout(std::size_t width, std::size_t height) {
    const std::size_t cols = tileCount(width);
    const std::size_t rows = tileCount(height);
    std::vector<tileRect> tiles;
    tiles.reserve(cols * rows);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < cols; ++c) {
            const std::size_t x = kTileSize * c;
            const std::size_t y = kTileSize * r;
            // The last column takes the remainder: width 600 gives columns 256, 256 and 88 wide,
            // starting at 0, 256 and 512.
            const std::size_t w = c + 1 == cols ? width - kTileSize * (cols - 1) : kTileSize;
            const std::size_t h = r + 1 == rows ? height - y : kTileSize;
            tiles.push_back({x, y, w, h});
        }
    }
    return tiles;
}

void glImage::setImage(const _bitmap_image_rgb32& bitmap) {
    m_pending.reset();
    QOpenGLContext* const context = QOpenGLContext::currentContext();
    const bool current = context != nullptr;
    // A picture of the size on show (an edit's result, a step of the
    // history) goes into the textures it has, in the context that made
    // them: making them again would give up and clear all their storage.
    if (current && context == m_context && !m_tiles.isEmpty() && bitmap.width() == m_width &&
        bitmap.height() == m_height) {
        reloadTiles(bitmap);
        return;
    }
    // Different size, different context or no tiles: the old tiles and names go before the new
    // size is recorded.
    deleteTextures();
    m_width = bitmap.width();
    m_height = bitmap.height();
    // Without a current context the copy waits for on_paint; on a platform with no OpenGL only the
    // size is kept.
    if (current)
        cutImagesAndLoadToGL(&bitmap);
    else if (platformHasOpenGL())
        m_pending = std::make_unique<_bitmap_image_rgb32>(bitmap);
}

void glImage::release() {
    m_pending.reset();
    m_width = 0;
    m_height = 0;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    deleteTextures();
}

void glImage::cutImagesAndLoadToGL(const _bitmap_image_rgb32* bitmap) {
    IPCTRACE("GLMaxTex > %s ", QByteArray::number(kTracedMaxTexture).constData());
    const int w = bitmap->width();
    const int h = bitmap->height();
    if (w <= 0 || h <= 0) return;
    const auto layout = tileLayout(std::size_t(w), std::size_t(h));

    glEnable(GL_TEXTURE_2D);
    m_context = QOpenGLContext::currentContext();
    // One name per tile in layout order, so m_names[i] belongs to the i-th appended tile and
    // deleteTextures can free all of them in one call.
    m_names = std::make_unique<unsigned[]>(layout.size());
    glGenTextures(GLsizei(layout.size()), m_names.get());
    traceGlLastError("glGenTextures ");
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const auto& t = layout[i];
        cutTextureFromImage(int(t.x), int(t.y), int(t.width), int(t.height), bitmap,
                            m_names[i]);
    }
    glFinish();
}

void glImage::cutTextureFromImage(int x, int y, int w, int h,
                                  const _bitmap_image_rgb32* bitmap, unsigned name) {
    IPCTRACE("CUT x > %s ", QByteArray::number(x).constData());
    IPCTRACE("CUT y > %s ", QByteArray::number(y).constData());
    IPCTRACE("CUT width > %s ", QByteArray::number(w).constData());
    IPCTRACE("CUT height > %s ", QByteArray::number(h).constData());
    IPCTRACE("CUT texId > %s ", QByteArray::number(name).constData());

    auto* texture = new cTexture(nullptr);
    texture->setX(x);
    texture->setY(y);
    texture->setWidth(w);
    texture->setHeight(h);

    // Setting the row length to the full bitmap width lets GL read the tile's rows in place from
    // the shared pixel buffer. Resetting it to 0 afterwards restores packed reads for other
    // uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, bitmap->width());
    loadImage(texture, tileSource(*bitmap, x, y), name);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void glImage::reloadTiles(const _bitmap_image_rgb32& bitmap) {
    glEnable(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, bitmap.width());
    // Each texture keeps its power-of-two storage and only its top-left width-by-height area is
    // rewritten, so horKoef and verKoef stay valid.
    for (const cTexture* tile : m_tiles) {
        glBindTexture(GL_TEXTURE_2D, tile->texID());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tile->width(), tile->height(), GL_RGBA,
                        GL_UNSIGNED_BYTE, tileSource(bitmap, tile->x(), tile->y()));
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    traceGlLastError("glTexSubImage2D");
    glFinish();
}

const unsigned char* glImage::tileSource(const _bitmap_image_rgb32& bitmap, int x, int y) {
    // Byte offset: in a 600-pixel-wide bitmap, the tile at (256, 256) starts at (600*256 + 256)*4
    // = 615424.
    return bitmap.rgba() +
           (std::size_t(bitmap.width()) * std::size_t(y) + std::size_t(x)) * kPixelBytes;
}

void glImage::loadImage(cTexture* texture, const unsigned char* data, unsigned name) {
    glEnable(GL_TEXTURE_2D);
    m_tiles.append(texture);
    glBindTexture(GL_TEXTURE_2D, name);
    texture->setTexID(name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    const int tw = texture->width();
    const int th = texture->height();
    const int pw = pot(tw);
    const int ph = pot(th);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A full 256 tile uploads directly. An 88 by 256 edge tile first allocates a 128 by 256
    // texture with no data, then fills its left 88 columns.
    if (pw == tw && ph == th) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, pw, ph, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tw, th, GL_RGBA, GL_UNSIGNED_BYTE, data);
    }
    traceGlLastError("glTexImage2D");
    // The share of the texture the tile fills, here 88 over 128 = 0.6875, becomes the far texture
    // coordinate when drawing.
    texture->setHorKoef(1.0f / (float(pw) / float(tw)));
    texture->setVerKoef(1.0f / (float(ph) / float(th)));
}

void glImage::drawTexture(cTexture* tile, float s, float dx, float dy) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tile->texID());
    traceGlLastError("glBindTexture ");
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);

    const float x = float(tile->x()), y = float(tile->y());
    const float w = float(tile->width()), h = float(tile->height());
    const float ih = float(m_height);
    // Corners are truncated to whole screen pixels after scaling and offsetting; since x + w
    // equals the next tile's x, neighbouring tiles meet on the same pixel edge.
    const float x0 = float(int(x * s + dx));
    const float x1 = float(int((x + w) * s + dx));
    // Y flips from image rows, which run top down, to GL space, which runs up: with image height
    // 600, the top tile (y 0, height 256) spans 344 to 600 before scaling.
    const float y0 = float(int((ih - y - h) * s + dy));
    const float y1 = float(int((ih - y) * s + dy));
    const float hk = tile->horKoef(), vk = tile->verKoef();

    glBegin(GL_POLYGON);
    glTexCoord2f(0.0f, vk);
    glVertex2f(x0, y0);
    glTexCoord2f(hk, vk);
    glVertex2f(x1, y0);
    glTexCoord2f(hk, 0.0f);
    glVertex2f(x1, y1);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(x0, y1);
    glEnd();

    traceGlLastError("After draw TEXTURE");
    glDisable(GL_TEXTURE_2D);
}

void glImage::on_paint(const QPoint&, const QPoint& offset, const QSize&, float s) {
    // The deferred bitmap is uploaded here, on the first paint that has a context, and then
    // dropped.
    if (m_pending) {
        cutImagesAndLoadToGL(m_pending.get());
        m_pending.reset();
    }
    glColor3ub(255, 255, 255);
    for (cTexture* tile : m_tiles) drawTexture(tile, s, float(offset.x()), float(offset.y()));
    glFinish();
}

void glImage::deleteTextures() {
    // Names are deleted only when tiles exist, because m_names holds one per tile; then the tiles
    // and names are freed together.
    if (!m_tiles.isEmpty()) glDeleteTextures(GLsizei(m_tiles.size()), m_names.get());
    qDeleteAll(m_tiles);
    m_tiles.clear();
    m_names.reset();
}

void glImage::traceGlLastError(const QString& context) {
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR) return;
    if (const GLubyte* text = gluErrorString(code))
        IPCTRACE("OpenGL error > %s > %s (code: %d)", context.toLocal8Bit().constData(),
                 reinterpret_cast<const char*>(text), int(code));
}
