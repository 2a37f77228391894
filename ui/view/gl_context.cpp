#include "ui/view/gl_context.h"

#include <GL/gl.h>
#include <QOpenGLContext>
#include <QResizeEvent>
#include <QSurfaceFormat>

#include "core/facade/ipctrace.h"

glContext::glContext(QWidget* parent) : QOpenGLWidget(parent) {
    if (parent) {
        m_viewWidth = parent->width();
        m_viewHeight = parent->height();
    }
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    setFormat(format);
    setAutoFillBackground(false);
}

glContext::~glContext() {
    makeCurrent();
}

void glContext::initializeGL() {
    m_glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    IPCTRACE("OpenGL ver. %s", m_glVersion ? m_glVersion : "");
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
}

void glContext::paintGL() {
    glClearColor(m_background.redF(), m_background.greenF(), m_background.blueF(),
                 m_background.alphaF());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    on_paint();
}

void glContext::resizeGL(int w, int h) {
    setupViewport(w, h);
}

void glContext::setupViewport(int w, int h) {
    // Without the context current there is nothing to set; the widget sets
    // the whole viewport itself before every paint.
    if (context() && QOpenGLContext::currentContext() == context()) glViewport(0, 0, w, h);
    m_viewWidth = w;
    m_viewHeight = h;
}

void glContext::resizeEvent(QResizeEvent* event) {
    QOpenGLWidget::resizeEvent(event);
    // Before the context exists no resizeGL runs; the view still needs its
    // size for the scroll-bar layout.
    if (!isValid()) {
        m_viewWidth = event->size().width();
        m_viewHeight = event->size().height();
    }
    on_resize();
}
