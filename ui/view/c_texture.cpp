/*
 * Constructs a tile whose texture name starts at 0 and whose fill shares start at 1.
 */
#include "ui/view/c_texture.h"

cTexture::cTexture(QObject* parent) : cQuad(parent) {}
