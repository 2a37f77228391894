#pragma once
// One tile of an uploaded image: its place and size in image pixels (the
// cQuad part), its texture name and the share of the power-of-two texture
// that the tile fills across and down.

#include "ui/view/c_quad.h"

class cTexture : public cQuad {
    Q_OBJECT
public:
    explicit cTexture(QObject* parent = nullptr);

    unsigned texID() const { return m_name; }
    void setTexID(unsigned name) { m_name = name; }
    float horKoef() const { return m_horKoef; }
    void setHorKoef(float k) { m_horKoef = k; }
    float verKoef() const { return m_verKoef; }
    void setVerKoef(float k) { m_verKoef = k; }

private:
    unsigned m_name = 0;
    float m_horKoef = 1.0f;
    float m_verKoef = 1.0f;
};
