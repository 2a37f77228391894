#pragma once
// The main window's central widget: hosts the image view and its two scroll
// bars, and keeps a 15-pixel strip free for each bar that is shown.

#include <QWidget>

class glScrollImage;

class cSceneWidget : public QWidget {
    Q_OBJECT
public:
    cSceneWidget(QWidget* parent, Qt::WindowFlags flags);

    void setScene(glScrollImage* scene);
    glScrollImage* getScene() const { return m_scene; }

    virtual void setScenePosition();
    void initPos();
    void updateScrollVisible();

public slots:
    void scrollVisibleChange(bool visible, Qt::Orientation orientation);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Places the scene without a re-layout or a new fit factor.
    void placeSceneQuietly();

    glScrollImage* m_scene = nullptr;
    bool m_verticalShown = false;
    bool m_horizontalShown = false;
};
