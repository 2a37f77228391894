#pragma once
// A colour with alpha for the immediate-mode primitives, (0, 0, 0, 1) at first.

class glColor {
public:
    virtual ~glColor() = default;

    void setColor(float r, float g, float b, float a);
    float r() const { return m_r; }
    float g() const { return m_g; }
    float b() const { return m_b; }
    float a() const { return m_a; }

private:
    float m_r = 0.0f;
    float m_g = 0.0f;
    float m_b = 0.0f;
    float m_a = 1.0f;
};
