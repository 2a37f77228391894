#pragma once
// The OpenGL widget under the image view: GL state, viewport and background
// colour. It draws with fixed-function OpenGL 1.x, so it asks for a
// compatibility context.

#include <QColor>
#include <QOpenGLWidget>

class glContext : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit glContext(QWidget* parent);
    ~glContext() override;

    void setupViewport(int w, int h);
    int viewWidth() const { return m_viewWidth; }
    int viewHeight() const { return m_viewHeight; }
    const QColor& backgroundColor() const { return m_background; }
    void setBackground(const QColor& colour) { m_background = colour; }
    // The GL_VERSION text, null until the context is initialised.
    const char* glVersion() const { return m_glVersion; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

    virtual void on_paint() = 0;
    virtual void on_resize() {}

private:
    int m_viewWidth = 0;
    int m_viewHeight = 0;
    QColor m_background{0, 0, 0, 255};
    const char* m_glVersion = nullptr;
};
